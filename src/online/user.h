#pragma once
// The signed-in account of the vendor's service, and the run's own identity towards online
// services.
#include "online/orvel_api_provider.h"

#include <QList>
#include <QString>
#include <chrono>
#include <functional>

namespace orvelle {

class User {
public:
    // 0 and empty texts while no account is signed in.
    static inline int id = 0;
    static inline QString token;
    static inline QString name;
    static inline QString email;

    // A random version-4 UUID made at its first use and kept for the rest of the run; the place
    // search sends it as its session token. Without braces.
    static QString uuid();

    // Restores the account stored by an earlier run (start-up). The token comes from the
    // desktop's secret store when it answers, not waited on here (TokenStore::read).
    static void init();
    // Stores the present account: the token in the desktop's secret store (asynchronously), the
    // rest in the preferences file, made owner-only.
    static void store();

    // Asks the service (the preference "vendorHost") whether it knows the account. true: the
    // fields are set (nothing is stored); false: the reply names no account, the fields stay.
    // A failure passes its message and, where the user can act on it, its reason; the service's
    // refusal text is for the log only. The request ends after `timeout` at the latest.
    static void authenticate(const QString& email, const QString& password, std::function<void(bool)> done,
                             std::function<void(const ReplyFailure&)> failed,
                             std::chrono::milliseconds timeout = OrvelApiConfig::transferTimeout);

    // Signs out at once: fields and stored account cleared, title "Orvelle", the last sync time
    // removed, a new chart database (the old one kept aside, never deleted, with the charts of
    // `keep` carried into the new one), the open charts of the old one closed, "user.signed_out"
    // raised. Returns the kept-aside file's path (empty when the old database held nothing of the
    // user's). A failure to set the database aside reaches the caller.
    static QString signOut(const QList<qint64>& keep = {});

    // Changes at every sign-in and sign-out, so work started for one account can tell it is
    // no longer current.
    static int generation();
    static void bumpGeneration();
};

} // namespace orvelle
