#pragma once

#include "platform/automation/automation.h"

#include <string>

// Reading automation results the way both ADO wrappers do.

namespace database {

// A real truncated toward zero, saturating at the ends of the int range.
int saturating_int(double value);

// A value as a real or text; 0 or empty when it has no such form.
double real_of(const automation::Variant& value);
std::string text_of(const automation::Variant& value);

// The object a value holds, or null.
automation::ObjectRef object_of(const automation::Variant& value);

// The property as a real; 0 when it cannot be read.
double read_real(const automation::ObjectRef& object, const char* property);

// A State property that differs from 0: the object is open.
bool state_is_open(const automation::ObjectRef& object);

// True when the layer recorded no error for the last call.
inline bool no_error() {
    return automation::last_error().empty();
}

} // namespace database
