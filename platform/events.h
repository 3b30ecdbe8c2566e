#pragma once

namespace platform {

// Lets the message loop handle what is pending once, so long loops keep the window alive.
void process_pending_events();

} // namespace platform
