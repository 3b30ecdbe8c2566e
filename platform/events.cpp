#include "platform/events.h"

#include <QCoreApplication>

namespace platform {

void process_pending_events() {
    QCoreApplication::processEvents();
}

} // namespace platform
