#pragma once
// Broadcast streams that deliver after the publishing call has returned, on the UI thread.
//
// Every publication snapshots the subscriptions that exist at that moment and posts one
// queued task to the application object; Qt runs posted tasks in posting order, so each
// listener sees one stream's values in the order they were published. A listener that
// throws is logged and the others still run. Cancelled subscriptions receive nothing more,
// also values published before the cancel but not yet delivered.
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

namespace orvelle {

namespace stream_detail {
struct SlotState {
    bool cancelled = false;
};
// Runs `task` in a later turn of the UI thread's event loop.
void post(std::function<void()> task);
// Calls one listener, turning an escaping exception into a log line.
void guarded(const std::function<void()>& call);
} // namespace stream_detail

// Runs the task once every value published so far, on any stream, has been delivered: it is
// queued behind their deliveries.
inline void afterDeliveries(std::function<void()> task)
{
    stream_detail::post(std::move(task));
}

// A handle to one listener; copies share the same subscription. Cancelling is idempotent.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::shared_ptr<stream_detail::SlotState> state) : m_state(std::move(state)) {}
    void cancel()
    {
        if (m_state)
            m_state->cancelled = true;
    }
    bool isActive() const { return m_state && !m_state->cancelled; }

private:
    std::shared_ptr<stream_detail::SlotState> m_state;
};

// Cancels its subscription when it goes away, so an object that listens cannot be called
// after its destruction. Move-only.
class ScopedSubscription {
public:
    ScopedSubscription() = default;
    ScopedSubscription(Subscription s) : m_sub(std::move(s)) {}
    ScopedSubscription(ScopedSubscription&& o) noexcept : m_sub(std::exchange(o.m_sub, Subscription())) {}
    ScopedSubscription& operator=(ScopedSubscription&& o) noexcept
    {
        if (this != &o) {
            m_sub.cancel();
            m_sub = std::exchange(o.m_sub, Subscription());
        }
        return *this;
    }
    ScopedSubscription(const ScopedSubscription&) = delete;
    ScopedSubscription& operator=(const ScopedSubscription&) = delete;
    ~ScopedSubscription() { m_sub.cancel(); }
    void cancel() { m_sub.cancel(); }
    bool isActive() const { return m_sub.isActive(); }

private:
    Subscription m_sub;
};

template <class T>
class Stream {
public:
    using Listener = std::function<void(const T&)>;

    // Subscribes to every value published from now on.
    Subscription listen(Listener listener)
    {
        prune();
        auto slot = std::make_shared<Slot>();
        slot->listener = std::move(listener);
        m_slots.append(slot);
        return Subscription(std::shared_ptr<stream_detail::SlotState>(slot, &slot->state));
    }

    // Publishes a value; no listener runs inside this call. A value published while nobody
    // listens is dropped.
    void add(T value)
    {
        prune();
        if (m_slots.isEmpty())
            return;
        stream_detail::post([targets = m_slots, value = std::move(value)]() {
            for (const auto& slot : targets) {
                if (slot->state.cancelled)
                    continue;
                stream_detail::guarded([&] { slot->listener(value); });
            }
        });
    }

    bool hasListener() const
    {
        for (const auto& s : m_slots)
            if (!s->state.cancelled)
                return true;
        return false;
    }

private:
    struct Slot {
        stream_detail::SlotState state;
        Listener listener;
    };
    void prune()
    {
        m_slots.removeIf([](const std::shared_ptr<Slot>& s) { return s->state.cancelled; });
    }
    QList<std::shared_ptr<Slot>> m_slots;
};

} // namespace orvelle
