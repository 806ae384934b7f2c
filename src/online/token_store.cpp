#include "online/token_store.h"

#include "core/log.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orvelle {

const QString TokenStore::fileKey = QStringLiteral("user.token");
const QString TokenStore::entryKey = QStringLiteral("account-token");

namespace {

// Bumped by every write and clear: the answer to an older request then changes nothing.
int g_writes = 0;
int g_pending = 0;
std::chrono::milliseconds g_wait{5000};
bool g_fallbackSaid = false;

// The token's read from the secret store under way, and what waits for its answer.
struct Reading {
    bool settled = false;
    std::vector<std::function<void()>> waiting;
};
std::shared_ptr<Reading> g_reading;

// The answer came, or the wait for it ended: whatever waited goes on.
void settle(const std::shared_ptr<Reading>& reading)
{
    if (std::exchange(reading->settled, true))
        return;
    if (g_reading == reading)
        g_reading.reset();
    for (std::function<void()>& then : std::exchange(reading->waiting, {}))
        then();
}

bool refused(const QKeychain::Job& job)
{
    return job.error() == QKeychain::AccessDenied || job.error() == QKeychain::AccessDeniedByUser;
}

void sayNoService(const QKeychain::Job& job)
{
    if (std::exchange(g_fallbackSaid, true))
        return;
    qCWarning(lcOnline).noquote()
        << QStringLiteral("No secret service answered (%1): the account token is kept in the preferences file, "
                          "readable by the user alone")
               .arg(job.errorString());
}

void removeFileCopy()
{
    QSettings file;
    if (!file.contains(TokenStore::fileKey))
        return;
    file.remove(TokenStore::fileKey);
    file.sync();
}

void writeFileCopy(const QString& token)
{
    QSettings file;
    TokenStore::ownerOnly(file);
    file.setValue(TokenStore::fileKey, token);
    TokenStore::ownerOnly(file);
}

template <class J>
J* makeJob()
{
    auto* job = new J(TokenStore::service());
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(TokenStore::entryKey);
    return job;
}

void startKeychainJob(QKeychain::Job* job, std::function<void(QKeychain::Job&)> done)
{
    ++g_pending;
    QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* finished) {
        --g_pending;
        const QKeychain::Error error = finished->error();
        if ((error == QKeychain::NoError || error == QKeychain::EntryNotFound) && std::exchange(g_fallbackSaid, false))
            qCInfo(lcOnline) << "A secret service answers again";
        done(*finished);
    });
    job->start();
}

} // namespace

QString TokenStore::service()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Orvelle") : name;
}

void TokenStore::ownerOnly(QSettings& file)
{
    file.sync();
    const QString path = file.fileName();
    if (QFile::exists(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString TokenStore::read(int accountId, std::function<void(const QString&)> late)
{
    if (accountId == 0) {
        // Nothing is asked of the secret store here: a locked one would prompt at every start.
        removeFileCopy();
        return {};
    }
    {
        QSettings file;
        if (file.contains(fileKey)) {
            const QString token = file.value(fileKey).toString();
            ownerOnly(file);
            write(token);
            return token;
        }
    }

    // Not waited on: a secret store that is locked or slow held the start for up to wait(). The
    // answer comes on the UI thread; whatever needs the token asks afterRead.
    auto reading = std::make_shared<Reading>();
    g_reading = reading;
    const int writes = g_writes;
    auto* job = makeJob<QKeychain::ReadPasswordJob>();
    startKeychainJob(job, [reading, writes, late = std::move(late)](QKeychain::Job& finished) {
        QString token;
        if (finished.error() == QKeychain::NoError)
            token = static_cast<QKeychain::ReadPasswordJob&>(finished).textData();
        else if (finished.error() != QKeychain::EntryNotFound)
            sayNoService(finished);
        if (writes == g_writes && late && !token.isEmpty())
            late(token);
        settle(reading);
    });
    if (QCoreApplication* app = QCoreApplication::instance())
        QTimer::singleShot(g_wait, app, [reading] {
            if (reading->settled)
                return;
            qCWarning(lcOnline).noquote()
                << QStringLiteral("The secret store did not answer within %1 ms; the account token is taken when it does")
                       .arg(g_wait.count());
            settle(reading);
        });
    return {};
}

void TokenStore::afterRead(std::function<void()> then)
{
    if (g_reading && !g_reading->settled)
        g_reading->waiting.push_back(std::move(then));
    else
        then();
}

void TokenStore::write(const QString& token)
{
    if (token.isEmpty()) {
        clear();
        return;
    }
    const int writes = ++g_writes;
    auto* job = makeJob<QKeychain::WritePasswordJob>();
    job->setTextData(token);
    startKeychainJob(job, [writes, token](QKeychain::Job& finished) {
        if (writes != g_writes)
            return;
        if (finished.error() == QKeychain::NoError) {
            removeFileCopy();
        } else if (refused(finished)) {
            // The user keeps the secret store closed to us: the token is not put in the clear
            // either, and lasts for this run only.
            qCWarning(lcOnline).noquote()
                << QStringLiteral("The secret store refused the account token (%1); it is kept for this run only")
                       .arg(finished.errorString());
        } else {
            sayNoService(finished);
            writeFileCopy(token);
        }
    });
}

void TokenStore::clear()
{
    ++g_writes;
    removeFileCopy();
    startKeychainJob(makeJob<QKeychain::DeletePasswordJob>(), [](QKeychain::Job& finished) {
        if (finished.error() != QKeychain::NoError && finished.error() != QKeychain::EntryNotFound)
            sayNoService(finished);
    });
}

bool TokenStore::idle() { return g_pending == 0; }

std::chrono::milliseconds TokenStore::wait() { return g_wait; }

void TokenStore::setWait(std::chrono::milliseconds wait) { g_wait = wait; }

} // namespace orvelle
