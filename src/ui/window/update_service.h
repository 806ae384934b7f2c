#pragma once
// The update check: once per run, the vendor's latest release is looked up; a newer version's
// installer is downloaded at once and only then offered. The server is a setting; only HTTPS
// is spoken to it. The version it names must be a plain "major.minor.patch", and the
// installer goes into the program's own folder under a name built here, never one taken from
// the server.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

namespace orvelle {

class WorkerThread;
struct WorkerMessage;

enum class UpdateStatus { checking, upToDate, available, availableWithChangeLog, downloading, readyToInstall, dismissed, error };

struct UpdateConfig {
    QUrl server;             // the vendor's update server, https
    QString currentVersion;  // the program's own version
    QString downloadFolder;  // where the installer is saved
    // Plain HTTP to 127.0.0.1 as well (a test's own server); the program never sets it.
    bool loopbackHttp = false;
};

class UpdateService : public QObject {
    Q_OBJECT
public:
    explicit UpdateService(UpdateConfig config, QObject* parent = nullptr);
    ~UpdateService() override;

    // The server from the preferences key "vendorHost" (the vendor's host by default), this
    // build's version, and "updates" under the application-support folder.
    static UpdateConfig defaultConfig();
    static QString defaultServer();
    // A plain "major.minor.patch" of decimal numbers without leading zeros.
    static bool isValidVersion(const QString& text);

    UpdateStatus status() const { return m_status; }
    QString currentVersion() const { return m_config.currentVersion; }
    QString latestVersion() const { return m_latest; }
    QString changeLog() const { return m_changeLog; }
    // The downloaded installer (ready to install), else empty.
    QString installerPath() const { return m_installer; }
    // The file name the installer of a version is saved under.
    static QString installerFileName(const QString& version);

    // Looks the latest version up (once per run; later calls do nothing).
    void check();
    // Available: downloads the installer. Ready to install: hands it to the installer launcher.
    void startUpdate();
    void dismiss();

    // What starting the installer does; the root view sends it through the window's close path.
    void setInstallerLauncher(std::function<void(const QString& path)> launcher);

signals:
    void statusChanged(UpdateStatus status);

private:
    void setStatus(UpdateStatus status);
    bool allowed(const QUrl& url) const;
    QUrl endpoint(const QString& path) const;
    void onLookupFinished(const WorkerMessage& message);
    QNetworkAccessManager* net();
    void download();
    void fail(const QString& why);

    UpdateConfig m_config;
    QNetworkAccessManager* m_net = nullptr; // for the download, made when first needed
    WorkerThread* m_worker = nullptr;       // the lookup's
    UpdateStatus m_status = UpdateStatus::checking;
    bool m_checked = false;
    QString m_latest;
    QString m_changeLog;
    QString m_installer;
    QPointer<QNetworkReply> m_download;
    std::unique_ptr<QSaveFile> m_file;
    std::function<void(const QString&)> m_launcher;
};

} // namespace orvelle
