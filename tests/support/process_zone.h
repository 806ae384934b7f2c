#pragma once
// Sets the process's own time zone (TZ) for a scope and puts the previous one back, so that a
// test can show that a result does not hang on the computer's zone.
#include <QByteArray>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace orvelle::test {

class ProcessZone {
public:
    explicit ProcessZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_previous = QByteArray(old);
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ProcessZone()
    {
        if (m_previous)
            ::setenv("TZ", m_previous->constData(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ProcessZone(const ProcessZone&) = delete;
    ProcessZone& operator=(const ProcessZone&) = delete;

private:
    std::optional<QByteArray> m_previous;
};

// The zones a present moment is tried in: the program's default place's and two others.
inline const char* const kProcessZones[] = {"UTC", "America/New_York", "Europe/Budapest"};

} // namespace orvelle::test
