#pragma once

#include <chrono>
#include <optional>

namespace platform {

// Whether the user's input (keys, mouse) is handled while a long loop lets events through, or
// held back until the program returns to its message loop.
enum class UserInput { kHandled, kHeldBack };

// Lets the message loop handle what is pending once, so long loops keep the window alive.
void process_pending_events(UserInput input = UserInput::kHandled);

// Lets the message loop handle what is pending once per step of a long loop of short steps.
// The events the program posted itself are handled at every step; asking the system for new
// input costs a system call that would outweigh a short step many times, so that full pass
// runs at the first step and then once kFullPassInterval has passed, far below what a user
// can notice.
class PendingEventsPump {
public:
    static constexpr std::chrono::milliseconds kFullPassInterval{1};

    explicit PendingEventsPump(UserInput input = UserInput::kHandled) : input_(input) {}
    void operator()();

private:
    UserInput input_;
    std::optional<std::chrono::steady_clock::time_point> last_full_pass_;
};

} // namespace platform
