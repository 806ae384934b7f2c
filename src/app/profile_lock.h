#pragma once
// One running program per profile (its application-support folder). The first start holds a lock
// file in the folder and listens on a local socket named after the folder and the user; a later
// start on the same folder asks it to come forward and ends. A lock left by a killed program
// names a process that no longer runs and is taken over.
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

namespace orvelle {

class ProfileLock {
public:
    enum class Claim {
        Owned,      // this program runs on the profile
        HandedOver, // the running program took the start and comes forward
        Unreachable // held by a program that did not answer in time
    };

    // `comeForward` runs on this thread's event loop each time a later start hands over.
    ProfileLock(QString folder, std::function<void()> comeForward);
    ~ProfileLock();
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

    // Takes the profile, or hands over to the program that holds it, waiting at most `wait` for
    // its answer (this thread's events run meanwhile). Writes nothing but the lock. Once.
    Claim claim(std::chrono::milliseconds wait = std::chrono::seconds(5));

    // The local socket of the profile in `folder`.
    static QString socketName(const QString& folder);

private:
    bool take();
    bool askComeForward(std::chrono::milliseconds wait);
    void listen();

    QString m_folder;
    std::function<void()> m_comeForward;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace orvelle
