#pragma once

#include "platform/internal_failure.h"
#include "platform/scripted_dialog_host.h"

namespace test_support {

// Turns internal consistency failures into platform::InternalFailure exceptions for the
// lifetime of the object; the error box goes to a scripted host instead of the screen.
class InternalFailureCapture {
public:
    InternalFailureCapture()
        : previous_(
              platform::set_internal_failure_handler([](int code, const std::string& message) {
                  throw platform::InternalFailure(code, message);
              })) {}
    ~InternalFailureCapture() { platform::set_internal_failure_handler(previous_); }
    InternalFailureCapture(const InternalFailureCapture&) = delete;
    InternalFailureCapture& operator=(const InternalFailureCapture&) = delete;

    platform::ScopedScriptedDialogs dialogs;

private:
    platform::InternalFailureHandler previous_;
};

} // namespace test_support
