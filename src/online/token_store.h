#pragma once
// Where the account token lives between runs: the desktop's secret store (the Secret Service of
// GNOME Keyring or KWallet, through QtKeychain) wherever one answers, else the preferences file,
// readable by the user alone. The token never goes to the log.
#include <QString>

class QSettings;

#include <chrono>
#include <functional>

namespace orvelle {

class TokenStore {
public:
    // The token stored by an earlier run, for the account `accountId` (0: none signed in, so
    // whatever is stored is stale and goes). A token in the preferences file is the newest (a
    // store that reached the secret store removes it): it is returned and moved into the secret
    // store. Otherwise the secret store is asked and nothing waits for it here: the empty text is
    // returned and the answer handed to `late` on the UI thread, unless the token was written or
    // cleared meanwhile.
    static QString read(int accountId, std::function<void(const QString&)> late = {});
    // Runs `then` (on the UI thread) once the secret store's read under way has answered, or
    // after wait() without an answer; at once when no read is under way.
    static void afterRead(std::function<void()> then);
    // Asynchronous; an empty token clears.
    static void write(const QString& token);
    // Removes the token from the preferences file at once and from the secret store
    // asynchronously.
    static void clear();

    // No secret-store request is under way.
    static bool idle();

    // The longest afterRead waits on the secret store (5 s by default).
    static std::chrono::milliseconds wait();
    static void setWait(std::chrono::milliseconds wait);

    // Makes the preferences file readable and writable by the user alone (after writing it out).
    static void ownerOnly(QSettings& file);

    // The preferences key of the file copy, and the secret store's entry.
    static const QString fileKey;
    static QString service();
    static const QString entryKey;
};

} // namespace orvelle
