/*
 * Keeps the signed-in account in static fields and moves it between the service, the preferences
 * file and the secret store. init fills the fields at start-up, though the token may arrive later.
 * authenticate fills them from a reply but neither stores them nor bumps the generation, which is
 * left to its caller. signOut clears the fields and the stored copy, then sets the chart database
 * aside.
 */
#include "online/user.h"

#include "core/app.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/json.h"
#include "online/orvel_api_provider.h"
#include "online/token_store.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "storage/horoscopes.h"

#include <QNetworkAccessManager>
#include <QSettings>
#include <QUuid>

namespace orvelle {

namespace {

const QString kId = QStringLiteral("user.id");
const QString kName = QStringLiteral("user.name");
const QString kEmail = QStringLiteral("user.email");

int g_generation = 0;

} // namespace

QString User::uuid()
{
    static const QString value = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return value;
}

void User::init()
{
    // The program's own preferences file, read before or after the run's store opens.
    QSettings store;
    id = store.value(kId, 0).toInt();
    name = store.value(kName).toString();
    email = store.value(kEmail).toString();
    const int account = id;
    // The answer may come after the user has signed out or into another account. It is taken only
    // if the account is still the one read here and no token has been set since.
    token = TokenStore::read(id, [account](const QString& late) {
        if (id == account && token.isEmpty())
            token = late;
    });
}

void User::store()
{
    QSettings& store = App::keyStorage();
    TokenStore::ownerOnly(store);
    store.setValue(kId, id);
    store.setValue(kName, name);
    store.setValue(kEmail, email);
    // The first call tightens a file that already exists before the values go in; this one writes
    // them out and covers a file created by that very write.
    TokenStore::ownerOnly(store);
    TokenStore::write(token);
}

void User::authenticate(const QString& mail, const QString& password, std::function<void(bool)> done,
                        std::function<void(const ReplyFailure&)> failed, std::chrono::milliseconds timeout)
{
    auto* client = new QNetworkAccessManager();
    auto* api = new OrvelApiProvider(client, OrvelApiConfig::fromPreferences(App::keyStorage()), client, timeout);
    auto finished = [client] { client->deleteLater(); };
    api->authenticate(
        mail, password,
        [mail, done, failed, finished](const Json& reply) {
            finished();
            bool known = false;
            try {
                if (const Json& sent = json::member(reply, "id"); !sent.is_null()) {
                    if (!sent.is_number_integer())
                        throw Error(QStringLiteral("The account id is not an integer"));
                    const int newId = sent.get<int>();
                    const QString newName = json::textOrEmpty(reply, "name");
                    const QString newToken = json::textOrEmpty(reply, "token");
                    // Set only after every part of the reply has been read: a throw above leaves
                    // the old account whole, never a new id with an old token.
                    id = newId;
                    email = mail;
                    name = newName;
                    token = newToken;
                    known = true;
                }
            } catch (const std::exception& e) {
                if (failed)
                    failed({QString::fromUtf8(e.what()), QString()});
                return;
            }
            if (done)
                done(known);
        },
        [failed, finished](const ReplyFailure& failure) {
            finished();
            if (failed)
                failed(failure);
        });
}

QString User::signOut(const QList<qint64>& keep)
{
    bumpGeneration();
    id = 0;
    token.clear();
    name.clear();
    email.clear();
    QSettings& store = App::keyStorage();
    store.remove(kId);
    TokenStore::clear();
    store.remove(kName);
    store.remove(kEmail);
    App::setTitle(QStringLiteral("Orvelle"));
    // The same text as Sync::lastKey; the two must stay equal, or this account's sync time would
    // outlive the sign-out.
    store.remove(QStringLiteral("sync.horoscopes.last"));
    store.sync();
    // Charts that exist nowhere else must survive a sign-out: the file is kept aside, not deleted.
    const QString aside = Horoscopes::setAside(QStringLiteral("signed-out"), keep);
    // Reached only once the database is set aside: if that throws, the account is already cleared,
    // but the charts stay open and no event is raised.
    HoroscopeManager::closeStoredExcept(keep);
    Events::trigger(QStringLiteral("user.signed_out"));
    return aside;
}

int User::generation() { return g_generation; }

void User::bumpGeneration() { ++g_generation; }

} // namespace orvelle
