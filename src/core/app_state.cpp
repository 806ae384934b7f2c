// The application state of App: title, animation durations, the support folder and the
// per-thread preferences store.
#include "core/app.h"

#include "core/errors.h"
#include "core/settings/settings.h"

#include <QDir>
#include <QReadWriteLock>
#include <QSettings>
#include <atomic>
#include <memory>

namespace orvelle {

namespace {
const QString kSuffix = QStringLiteral(" :: Orvelle");

QString g_title = QStringLiteral("Orvelle");
std::function<void(const QString&)> g_titleListener;
std::function<void(double)> g_progressListener;

// Read by worker threads (their ephemeris folder), written once by start-up.
QReadWriteLock g_pathLock;
QString g_supportPath;

std::atomic<int> g_desktop{-1}; // -1 not set, else 0/1
// Each thread owns its store, which is destroyed when the thread ends, so a reference from
// keyStorage must not be kept beyond that or handed to another thread.
thread_local std::unique_ptr<QSettings> t_keyStorage;
} // namespace

QString App::title()
{
    return g_title;
}

void App::setTitle(const QString& title)
{
    g_title = title;
    // The listener runs inside this call, after the new title is stored, and gets the text with
    // the suffix.
    if (g_titleListener)
        g_titleListener(windowTitle());
}

QString App::windowTitle()
{
    return g_title + kSuffix;
}

void App::setWindowTitleListener(std::function<void(const QString&)> listener)
{
    // Stored before the first call, so a listener that reads the title state sees itself
    // installed; an empty function detaches the old one.
    g_titleListener = std::move(listener);
    if (g_titleListener)
        g_titleListener(windowTitle());
}

void App::showProgress(double value)
{
    if (g_progressListener)
        g_progressListener(value);
}

void App::setProgressListener(std::function<void(double)> listener)
{
    g_progressListener = std::move(listener);
}

std::chrono::milliseconds App::animationDuration(std::chrono::milliseconds duration)
{
    return settings().animationsEnabled ? duration : std::chrono::milliseconds(0);
}

bool App::isDesktop()
{
    // The unset value -1 also reads as false, so an answer before setDesktop does not mean the
    // platform is known.
    return g_desktop.load() == 1;
}

void App::setDesktop(bool desktop)
{
    int expected = -1;
    // Test and store are one atomic step: of two threads racing here one succeeds and the other
    // throws, even when both pass the same value.
    if (!g_desktop.compare_exchange_strong(expected, desktop ? 1 : 0))
        throw Error(QStringLiteral("isDesktop is already set"));
}

QString App::supportPath()
{
    QReadLocker lock(&g_pathLock);
    return g_supportPath;
}

void App::setSupportPath(const QString& path)
{
    QWriteLocker lock(&g_pathLock);
    g_supportPath = path;
}

void App::openKeyStorage()
{
    if (t_keyStorage)
        throw Error(QStringLiteral("keyStorage is already set in this thread"));
    // A default-constructed QSettings takes its location from the application's organization and
    // application names, so those must be set before this call.
    t_keyStorage = std::make_unique<QSettings>();
}

QSettings& App::keyStorage()
{
    if (!t_keyStorage)
        throw Error(QStringLiteral("keyStorage has not been opened in this thread"));
    return *t_keyStorage;
}

QString App::getEpheFilesPath()
{
    // supportPath returns a copy and releases its lock, so the folder is created below without
    // holding up other threads.
    const QString base = supportPath();
    if (base.isEmpty())
        throw Error(QStringLiteral("The application-support folder is not known yet"));
    const QString folder = base + QStringLiteral("/ephe_files");
    // mkpath also succeeds when the folder already exists, so repeated calls are harmless.
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Cannot create the folder %1").arg(folder));
    return folder;
}

} // namespace orvelle
