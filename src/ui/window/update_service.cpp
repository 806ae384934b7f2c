/*
 * Finds out whether a newer release exists, downloads its installer and hands the saved file to a
 * launcher. check() posts the lookup to a worker thread, and onLookupFinished() turns the answer
 * into a status. From there startUpdate() acts on m_status: it downloads when a version is
 * available and launches when the installer is ready. Results such as m_latest and m_installer are
 * stored before the status that announces them, because listeners read them, or call
 * startUpdate(), from within statusChanged. Failures after the configuration is made go through
 * fail(), which logs the reason and sets the error status.
 */
#include "ui/window/update_service.h"

#include "calc/threads.h"
#include "core/app.h"
#include "core/json.h"
#include "core/log.h"
#include "core/whole_file.h"
#include "online/orvel_api_provider.h"

#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QVersionNumber>

#ifndef ORVELLE_VERSION
// With this fallback every release above 0.0.0 counts as newer.
#define ORVELLE_VERSION "0.0.0"
#endif

namespace orvelle {

namespace {

const QString kServerKey = OrvelApiConfig::hostKey;
constexpr int kTimeoutMs = 30000;

// Used for the lookup and the download alike. A redirect to another scheme, host or port ends in
// an error, so the address that allowed() passed still decides where the data comes from. The
// timeout counts time without any transfer, so a slow download that keeps moving is not cut off.
QNetworkRequest requestFor(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(kTimeoutMs);
    return request;
}

// What may be logged of an address: no query, no user information.
QString shown(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString();
}

} // namespace

UpdateService::UpdateService(UpdateConfig config, QObject* parent)
    : QObject(parent), m_config(std::move(config))
{
}

QNetworkAccessManager* UpdateService::net()
{
    if (!m_net)
        m_net = new QNetworkAccessManager(this);
    return m_net;
}

// abort() emits finished while the members still exist, so the handler in download() runs here and
// drops the file itself. The second check covers a file that is still open afterwards. Without a
// commit, QSaveFile leaves the target name untouched.
UpdateService::~UpdateService()
{
    if (m_download)
        m_download->abort();
    if (m_file)
        m_file->cancelWriting();
}

QString UpdateService::defaultServer()
{
    return QStringLiteral("https://orvelle.app");
}

UpdateConfig UpdateService::defaultConfig()
{
    UpdateConfig c;
    QString server = defaultServer();
    try {
        server = App::keyStorage().value(kServerKey, server).toString();
    } catch (const std::exception& e) {
        qCInfo(lcUi).noquote() << QStringLiteral("Update server setting not read: ") + QString::fromUtf8(e.what());
    }
    c.server = QUrl(server);
    c.currentVersion = QStringLiteral(ORVELLE_VERSION);
    // An empty support path stays an empty folder, which download() refuses, instead of becoming
    // "/updates" at the root.
    c.downloadFolder = App::supportPath().isEmpty() ? QString() : App::supportPath() + QStringLiteral("/updates");
    return c;
}

bool UpdateService::isValidVersion(const QString& text)
{
    // "1.10.0" matches; "1.2" and "01.2.3" do not. Six digits at most keep each number well within
    // an int.
    static const QRegularExpression pattern(QStringLiteral("^(0|[1-9][0-9]{0,5})\\.(0|[1-9][0-9]{0,5})\\.(0|[1-9][0-9]{0,5})$"));
    return pattern.match(text).hasMatch();
}

QString UpdateService::installerFileName(const QString& version)
{
    return QStringLiteral("Orvelle-") + version + QStringLiteral(".msi");
}

void UpdateService::setInstallerLauncher(std::function<void(const QString&)> launcher)
{
    m_launcher = std::move(launcher);
}

void UpdateService::setStatus(UpdateStatus status)
{
    if (m_status == status)
        return;
    // Stored before the signal, since a listener may call startUpdate() at once and that reads
    // m_status. An unchanged status is not signalled again.
    m_status = status;
    emit statusChanged(status);
}

bool UpdateService::allowed(const QUrl& url) const
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QStringLiteral("https"))
        return true;
    // The host is compared as text, so "localhost" is refused even with loopbackHttp set.
    return m_config.loopbackHttp && url.scheme() == QStringLiteral("http") && url.host() == QStringLiteral("127.0.0.1");
}

QUrl UpdateService::endpoint(const QString& path) const
{
    QUrl url = m_config.server;
    QString base = url.path();
    // A server path of "/base/" would otherwise give "/base//app/..." because the paths passed in
    // begin with a slash.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

void UpdateService::fail(const QString& why)
{
    qCInfo(lcUi).noquote() << QStringLiteral("Update check: ") + why;
    setStatus(UpdateStatus::error);
}

void UpdateService::check()
{
    if (m_checked)
        return;
    // Set before the lookup starts, so a failed check is not repeated in this run either.
    m_checked = true;
    m_status = UpdateStatus::checking;
    const QUrl url = endpoint(QStringLiteral("/app/releases/latest"));
    if (!allowed(url)) {
        fail(QStringLiteral("the update server must be an https address: ") + shown(m_config.server));
        return;
    }
    // The lookup runs on a worker with its own network access: setting up the network and
    // loading the system's certificates would hold the window up at start.
    if (!m_worker) {
        m_worker = new WorkerThread(this);
        connect(m_worker, &WorkerThread::message, this, [this](const WorkerMessage& message) {
            try {
                onLookupFinished(message);
            } catch (const std::exception& e) {
                fail(QString::fromUtf8(e.what()));
            }
        });
    }
    // The job captures the address by value and not the service, so the worker thread touches none
    // of the members.
    m_worker->post([url](const WorkerThread::Job& job) {
        QNetworkAccessManager net;
        QNetworkReply* reply = net.get(requestFor(url));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // If the reply has already finished, its signal is past and nothing would end the loop.
        if (!reply->isFinished())
            loop.exec();
        const bool ok = reply->error() == QNetworkReply::NoError;
        // Copied into plain values because the reply and its network manager are gone when the job
        // ends.
        QVariantMap answer{{QStringLiteral("status"), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()},
                           {QStringLiteral("ok"), ok},
                           {QStringLiteral("url"), reply->url()},
                           {QStringLiteral("body"), ok ? reply->readAll() : QByteArray()}};
        delete reply;
        job.send({QStringLiteral("lookup"), answer});
    });
}

void UpdateService::onLookupFinished(const WorkerMessage& message)
{
    // Any other id counts as a failed job, with its value logged as the reason.
    if (message.id != QStringLiteral("lookup")) {
        fail(QStringLiteral("lookup failed: ") + message.value.toString());
        return;
    }
    const QVariantMap answer = message.value.toMap();
    const int httpStatus = answer.value(QStringLiteral("status")).toInt();
    // Both tests are needed: a reply such as 204 carries no network error but has no release to
    // read either.
    if (!answer.value(QStringLiteral("ok")).toBool() || httpStatus != 200) {
        fail(QStringLiteral("lookup failed (%1) at %2").arg(httpStatus).arg(shown(answer.value(QStringLiteral("url")).toUrl())));
        return;
    }
    const QByteArray body = answer.value(QStringLiteral("body")).toByteArray();
    Json map;
    try {
        map = parseJson(QString::fromUtf8(body));
    } catch (const std::exception&) {
        fail(QStringLiteral("the reply is not JSON"));
        return;
    }
    if (!map.is_object()) {
        fail(QStringLiteral("the reply is not a JSON object"));
        return;
    }
    const auto version = map.find("version");
    if (version == map.end() || version->is_null())
        return; // no answer: the check stays without a result
    if (!version->is_string() || !isValidVersion(fromStd(version->get<std::string>()))) {
        fail(QStringLiteral("the reply names no usable version"));
        return;
    }
    m_latest = fromStd(version->get<std::string>());
    const QVersionNumber latest = QVersionNumber::fromString(m_latest);
    const QVersionNumber current = QVersionNumber::fromString(m_config.currentVersion);
    // Compared number by number, so 1.10.0 is newer than 1.9.0, which a text comparison would get
    // wrong. An equal or older release counts as up to date.
    if (QVersionNumber::compare(latest, current) <= 0) {
        setStatus(UpdateStatus::upToDate);
        return;
    }
    const auto changeLog = map.find("changeLog");
    if (changeLog != map.end() && changeLog->is_string()) {
        m_changeLog = fromStd(changeLog->get<std::string>());
        setStatus(UpdateStatus::availableWithChangeLog);
    } else {
        setStatus(UpdateStatus::available);
    }
}

// Statuses without a case are ignored, so a repeated call during the download does nothing.
// Launching leaves the status at readyToInstall, so it can be asked for again.
void UpdateService::startUpdate()
{
    switch (m_status) {
    case UpdateStatus::available:
    case UpdateStatus::availableWithChangeLog:
        download();
        break;
    case UpdateStatus::readyToInstall:
        if (m_launcher && !m_installer.isEmpty())
            m_launcher(m_installer);
        break;
    default:
        break;
    }
}

void UpdateService::dismiss()
{
    // Only the status changes: a saved installer stays on disk, but startUpdate() no longer acts
    // on it.
    setStatus(UpdateStatus::dismissed);
}

void UpdateService::download()
{
    if (m_download)
        return;
    // Only a version that passed the pattern reaches here; the address and the file name
    // are built from it, not taken from the server.
    const QUrl url = endpoint(QStringLiteral("/app/releases/windows/") + m_latest + QStringLiteral(".msi"));
    if (!allowed(url) || !isValidVersion(m_latest)) {
        fail(QStringLiteral("the installer address is not https: ") + shown(url));
        return;
    }
    if (m_config.downloadFolder.isEmpty() || !QDir().mkpath(m_config.downloadFolder)) {
        fail(QStringLiteral("no folder for the installer"));
        return;
    }
    const QString path = QDir(m_config.downloadFolder).filePath(installerFileName(m_latest));
    // QSaveFile writes to a temporary file and takes the final name on commit, so a broken
    // download does not appear under the installer's name.
    m_file = std::make_unique<QSaveFile>(path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_file.reset();
        fail(QStringLiteral("the installer cannot be written: ") + path);
        return;
    }
    // From here startUpdate() ignores further calls, even those a listener makes before m_download
    // is set.
    setStatus(UpdateStatus::downloading);
    m_download = net()->get(requestFor(url));
    connect(m_download, &QNetworkReply::readyRead, this, [this] {
        // Written as it arrives, so the whole installer is not held in memory. The 200 test keeps
        // the body of an error page out of the file.
        if (m_download && m_file && m_download->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
            m_file->write(m_download->readAll());
    });
    connect(m_download, &QNetworkReply::finished, this, [this, path] {
        QNetworkReply* reply = m_download;
        m_download = nullptr;
        // The reply is still emitting its signal, so it is deleted later and remains readable
        // below.
        reply->deleteLater();
        const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || httpStatus != 200 || !m_file) {
            if (m_file)
                m_file->cancelWriting();
            m_file.reset();
            fail(QStringLiteral("download failed (%1) at %2").arg(httpStatus).arg(shown(reply->url())));
            return;
        }
        // Takes whatever is left in the reply since the last readyRead.
        m_file->write(reply->readAll());
        const bool committed = commitWhole(*m_file);
        // Releases the file before readyToInstall is announced, as a listener may launch the
        // installer straight away.
        m_file.reset();
        if (!committed) {
            fail(QStringLiteral("the installer was not saved: ") + path);
            return;
        }
        m_installer = path;
        setStatus(UpdateStatus::readyToInstall);
    });
}

} // namespace orvelle
