#pragma once

#include "platform/automation/variant.h"

#include <string_view>
#include <vector>

namespace automation {

using Arguments = std::vector<Variant>;

// An automation object reached by member name. Names are matched without regard to case; a
// missing optional argument is an empty variant. Members throw automation::Error to fail.
// References are shared (ObjectRef): copies share the object, and the last release ends it,
// which closes what it holds open.
class Object {
public:
    virtual ~Object() = default;
    // A method call or a property read. Arguments may be written back (out parameters).
    virtual Variant call(std::string_view member, Arguments& args) = 0;
    // A property write.
    virtual void put(std::string_view member, const Arguments& args, const Variant& value);
};

// ASCII comparison without regard to case, as member names are matched.
bool same_name(std::string_view a, std::string_view b);

// The n-th argument (0-based), or an empty variant when it was not given.
const Variant& argument(const Arguments& args, std::size_t n);

[[noreturn]] void unknown_member(std::string_view member);

} // namespace automation
