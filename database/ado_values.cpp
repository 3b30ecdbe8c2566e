/*
 * Converts automation results into plain ints, reals, text and objects with fixed fallbacks, for
 * both ADO wrappers.
 */
#include "database/ado_values.h"

#include "platform/automation/error.h"

#include <cmath>
#include <limits>

namespace database {

int saturating_int(double value) {
    // NaN has no int value and maps to 0; otherwise 3.9 becomes 3, -3.9 becomes -3, and 3e10
    // clamps to the int maximum.
    if (std::isnan(value))
        return 0;
    const double whole = std::trunc(value);
    if (whole >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (whole <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(whole);
}

double real_of(const automation::Variant& value) {
    try {
        return value.to_real();
    } catch (const automation::Error&) {
        return 0;
    }
}

std::string text_of(const automation::Variant& value) {
    try {
        return value.to_text();
    } catch (const automation::Error&) {
        return "";
    }
}

automation::ObjectRef object_of(const automation::Variant& value) {
    return value.kind() == automation::VariantKind::kObject ? value.to_object() : nullptr;
}

double read_real(const automation::ObjectRef& object, const char* property) {
    return real_of(automation::call(object, property));
}

bool state_is_open(const automation::ObjectRef& object) {
    // Any State above 1e-7 in magnitude counts as open; an unreadable State reads as 0 and so as
    // closed.
    return std::fabs(read_real(object, "State")) > 1e-7;
}

} // namespace database
