#pragma once

#include <QElapsedTimer>

namespace platform {

// Lets the message loop handle what is pending once, so long loops keep the window alive.
void process_pending_events();

// The same for a loop that does it once per item, where asking the message loop costs more
// than a small item: it asks on the first call and then whenever a millisecond has passed
// since it last did, so nothing pending waits longer than that.
class PacedEvents {
public:
    void process();

private:
    static constexpr qint64 kNanoseconds = 1000000;
    QElapsedTimer since_processed_;
};

} // namespace platform
