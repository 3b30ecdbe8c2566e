/*
 * Tests that a PendingEventsPump call delivers queued posted events every time, while a full pass
 * of the message loop, which also fires due timers, runs on the first call and again only once
 * kFullPassInterval has passed. DueTimer is a zero-delay single-shot timer that posted-event
 * delivery alone leaves unfired, so its flag shows whether a full pass ran.
 */
#include "platform/events.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

namespace platform {
namespace {

// A timer due at once is handled by a full pass of the message loop only, not by the
// delivery of posted events.
class DueTimer {
public:
    DueTimer() {
        timer_.setSingleShot(true);
        // The lambda captures this; a QTimer member makes the object impossible to copy or move,
        // so the capture stays valid.
        QObject::connect(&timer_, &QTimer::timeout, [this] { fired_ = true; });
        timer_.start(0);
    }
    bool fired() const { return fired_; }

private:
    QTimer timer_;
    bool fired_ = false;
};

TEST(PendingEventsPump, FirstCallRunsAFullPass) {
    const DueTimer timer;
    // Delivering posted events first proves they alone do not fire the timer, so the later fire
    // comes from the pump's full pass.
    QCoreApplication::sendPostedEvents();
    ASSERT_FALSE(timer.fired());
    PendingEventsPump pump;
    pump();
    EXPECT_TRUE(timer.fired());
}

TEST(PendingEventsPump, PostedEventsAreHandledAtEveryCall) {
    PendingEventsPump pump;
    // This first call uses up the full pass, so the calls in the loop exercise only the
    // posted-event path.
    pump();
    QObject receiver;
    for (int call = 0; call < 100; ++call) {
        bool handled = false;
        QMetaObject::invokeMethod(
            &receiver, [&] { handled = true; }, Qt::QueuedConnection);
        pump();
        ASSERT_TRUE(handled) << "call " << call;
    }
}

TEST(PendingEventsPump, FullPassRunsAgainOnceTheIntervalHasPassed) {
    PendingEventsPump pump;
    pump();
    const DueTimer timer;
    // Twice the interval leaves a margin, so the next call is surely past it.
    std::this_thread::sleep_for(2 * PendingEventsPump::kFullPassInterval);
    pump();
    EXPECT_TRUE(timer.fired());
}

} // namespace
} // namespace platform
