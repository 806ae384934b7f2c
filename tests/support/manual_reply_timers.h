#pragma once
// Timers of a request's bounds that fire only when the test says so, instead of on the clock.
#include "online/http_reply.h"

#include <QList>
#include <QPointer>
#include <chrono>

namespace orvelle::test {

class ManualReplyTimers {
public:
    class Timer : public ReplyTimer {
    public:
        using ReplyTimer::ReplyTimer;
        void start(std::chrono::milliseconds interval) override
        {
            m_interval = interval;
            m_started = true;
        }
        std::chrono::milliseconds interval() const { return m_interval; }
        bool started() const { return m_started; }

    private:
        std::chrono::milliseconds m_interval{0};
        bool m_started = false;
    };

    // The factory to hand to the code; this object must outlive what it made.
    ReplyTimers factory()
    {
        return [this](QObject* parent) {
            auto* timer = new Timer(parent);
            m_timers.append(timer);
            return timer;
        };
    }
    // Fires every live timer started with this interval; how many fired.
    int fire(std::chrono::milliseconds interval)
    {
        int fired = 0;
        for (const QPointer<Timer>& timer : QList<QPointer<Timer>>(m_timers))
            if (timer && timer->started() && timer->interval() == interval) {
                emit timer->fired();
                ++fired;
            }
        return fired;
    }

private:
    QList<QPointer<Timer>> m_timers;
};

} // namespace orvelle::test
