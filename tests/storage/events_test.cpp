/*
 * Exercises queued delivery for the global event channel and for a typed stream. Raising an event
 * or adding a value only queues it; the listeners run when the test calls drain, so checks on what
 * was received follow that call. Subscriptions decide who hears what: one must exist when the
 * event is raised and still be active when it is delivered.
 */
#include "storage/events.h"
#include "storage_support.h"
#include "support/log_capture.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

using namespace orvelle;
using orvelle::test::drain;

TEST(Events, DeliveryComesAfterTheCallInRaiseOrder)
{
    QStringList seen;
    ScopedSubscription sub = Events::on([&](const Event& e) { seen << e.name; });

    Events::trigger(QStringLiteral("horoscope.opened"));
    Events::trigger(QStringLiteral("horoscope.switched"), 7);
    EXPECT_TRUE(seen.isEmpty()) << "no listener may run inside trigger";

    drain();
    EXPECT_EQ(seen, (QStringList{"horoscope.opened", "horoscope.switched"}));
}

TEST(Events, LateSubscriberMissesEarlierEventAndPayloadsArriveIntact)
{
    QStringList early, late;
    ScopedSubscription a = Events::on([&](const Event& e) { early << e.name; });
    Events::trigger(QStringLiteral("settings.changed"));
    // Subscribed after settings.changed is raised but before anything is delivered, so b would
    // wrongly see that event if listeners were looked up at delivery.
    ScopedSubscription b = Events::on([&](const Event& e) {
        late << e.name;
        if (e.name == QLatin1String("year.changed")) {
            ASSERT_NE(e.as<int>(), nullptr);
            EXPECT_EQ(*e.as<int>(), 2024);
            // Asking for a type other than the one raised gives null, not a conversion.
            EXPECT_EQ(e.as<QString>(), nullptr);
        }
    });
    Events::trigger(QStringLiteral("year.changed"), 2024);
    drain();
    EXPECT_EQ(early, (QStringList{"settings.changed", "year.changed"}));
    EXPECT_EQ(late, (QStringList{"year.changed"}));
}

TEST(Events, ThrowingListenerIsLoggedAndOthersStillReceive)
{
    QStringList log;
    std::optional<test::LogCapture> capture(std::in_place, log);
    int received = 0;
    ScopedSubscription a = Events::on([](const Event&) { throw std::runtime_error("boom"); });
    ScopedSubscription b = Events::on([&](const Event&) { ++received; });
    Events::trigger(QStringLiteral("sync.ready"));
    drain();
    // Ends the capture before the log is examined; the optional exists to allow this mid-test.
    capture.reset();
    EXPECT_EQ(received, 1);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QLatin1String("boom")));
}

TEST(Events, CancelledSubscriptionReceivesNothingMoreEvenIfAlreadyQueued)
{
    QStringList seen;
    // Declared before it is assigned because the listener captures it by reference to cancel
    // itself. Both events are already queued when the first delivery cancels, so the second must
    // be dropped.
    Subscription sub;
    sub = Events::on([&](const Event& e) {
        seen << e.name;
        sub.cancel();
    });
    Events::trigger(QStringLiteral("first"));
    Events::trigger(QStringLiteral("second"));
    drain();
    EXPECT_EQ(seen, (QStringList{"first"}));

    // Cancelled between raise and delivery.
    int count = 0;
    Subscription other = Events::on([&](const Event&) { ++count; });
    Events::trigger(QStringLiteral("third"));
    other.cancel();
    drain();
    EXPECT_EQ(count, 0);
}

TEST(Stream, EachListenerGetsValuesInOrderAndScopedSubscriptionStopsOnDestruction)
{
    Stream<int> stream;
    QList<int> a, b;
    Subscription sa = stream.listen([&](const int& v) { a << v; });
    {
        ScopedSubscription sb = stream.listen([&](const int& v) { b << v; });
        stream.add(1);
        stream.add(2);
        // Drains inside the scope, since sb must still be alive to receive 1 and 2.
        drain();
    }
    stream.add(3);
    drain();
    EXPECT_EQ(a, (QList<int>{1, 2, 3}));
    EXPECT_EQ(b, (QList<int>{1, 2}));
    sa.cancel();
    EXPECT_FALSE(stream.hasListener());
}
