/*
 * Gives Object its default property write, which rejects every member, and the helpers that
 * members use to match names, read optional arguments and report a member they do not know.
 */
#include "platform/automation/object.h"

#include "platform/automation/error.h"

#include <algorithm>

namespace automation {

void Object::put(std::string_view member, const Arguments&, const Variant&) {
    unknown_member(member);
}

bool same_name(std::string_view a, std::string_view b) {
    // ASCII only, without the locale: member names are matched on every call.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    // Texts of different lengths never match, because the four-iterator std::equal compares the
    // lengths first.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

const Variant& argument(const Arguments& args, std::size_t n) {
    static const Variant kMissing;
    return n < args.size() ? args[n] : kMissing;
}

void unknown_member(std::string_view member) {
    throw Error("Object doesn't support this property or method: " + std::string(member));
}

} // namespace automation
