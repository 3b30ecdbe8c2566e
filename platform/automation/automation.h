#pragma once

#include "platform/automation/object.h"

#include <functional>
#include <optional>
#include <string>

// The in-process object layer in place of COM automation: objects by ProgID, late-bound calls
// and the text of the last error, which is empty after a call that succeeded.

namespace automation {

using Factory = std::function<ObjectRef()>;

// Creates an object by ProgID (matched without regard to case); null when the ProgID is
// unknown or withdrawn, with the last error telling so.
ObjectRef create_object(const std::string& prog_id);

// Calls a method or reads a property; an empty variant when it fails (see last_error()).
// Every call clears the last error first. Out parameters are written back into `args`.
Variant call(const ObjectRef& object, std::string_view member, Arguments& args);
Variant call(const ObjectRef& object, std::string_view member, Arguments&& args = {});
// Writes a property; false when it fails.
bool put(const ObjectRef& object, std::string_view member, const Variant& value,
         const Arguments& args = {});

const std::string& last_error();
void clear_last_error();
void set_last_error(std::string text);

// Replaces the factory of a ProgID (none withdraws it); returns the previous one.
std::optional<Factory> set_factory(const std::string& prog_id, std::optional<Factory> factory);

// Withdraws a ProgID for the lifetime of the object, as on a machine without that program.
class ScopedWithdrawal {
public:
    explicit ScopedWithdrawal(std::string prog_id);
    ~ScopedWithdrawal();
    ScopedWithdrawal(const ScopedWithdrawal&) = delete;
    ScopedWithdrawal& operator=(const ScopedWithdrawal&) = delete;

private:
    std::string prog_id_;
    std::optional<Factory> previous_;
};

} // namespace automation
