/*
 * Maps lowercase ProgIDs to factories in a lazily built static map and creates objects through
 * them. Every late-bound call or property write passes through `guarded`, which clears the shared
 * last-error text, turns a thrown `Error` or `std::exception` into that text, and returns a
 * default value. `set_factory` replaces or removes a map entry. `ScopedWithdrawal` removes an
 * entry on construction and hands the earlier factory back on destruction. All callers share one
 * last-error string.
 */
#include "platform/automation/automation.h"

#include "platform/automation/ado_objects.h"
#include "platform/automation/error.h"
#include "platform/automation/excel_objects.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace automation {
namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Keys are stored in lowercase, so looking up `lower(prog_id)` makes "ADODB.Connection" and
// "adodb.connection" the same entry.
std::map<std::string, Factory>& factories() {
    static std::map<std::string, Factory> known{
        {"adodb.connection", make_ado_connection},
        {"adodb.recordset", make_ado_recordset},
        {"excel.application", make_excel_application},
    };
    return known;
}

std::string& error_text() {
    static std::string text;
    return text;
}

// On a caught exception the result is value-initialised: an empty `Variant` for `call`, false for
// `put`. Exceptions not derived from `std::exception` are not caught and propagate.
template <typename F> auto guarded(const ObjectRef& object, F&& body) -> decltype(body()) {
    clear_last_error();
    try {
        if (!object)
            throw Error("Object variable not set");
        return body();
    } catch (const Error& e) {
        set_last_error(e.what());
    } catch (const std::exception& e) {
        set_last_error(std::string("Unexpected failure: ") + e.what());
    }
    return decltype(body())();
}

} // namespace

ObjectRef create_object(const std::string& prog_id) {
    clear_last_error();
    const auto found = factories().find(lower(prog_id));
    if (found == factories().end()) {
        set_last_error("ActiveX component can't create object: " + prog_id);
        return nullptr;
    }
    return found->second();
}

Variant call(const ObjectRef& object, std::string_view member, Arguments& args) {
    return guarded(object, [&] { return object->call(member, args); });
}

Variant call(const ObjectRef& object, std::string_view member, Arguments&& args) {
    // A temporary argument list binds here as a named lvalue, so any out-parameter write-backs
    // land in it and are lost when it ends.
    return call(object, member, args);
}

bool put(const ObjectRef& object, std::string_view member, const Variant& value,
         const Arguments& args) {
    return guarded(object, [&] {
        object->put(member, args, value);
        return true;
    });
}

const std::string& last_error() {
    return error_text();
}

void clear_last_error() {
    error_text().clear();
}

void set_last_error(std::string text) {
    error_text() = std::move(text);
}

std::optional<Factory> set_factory(const std::string& prog_id, std::optional<Factory> factory) {
    std::optional<Factory> previous;
    const std::string key = lower(prog_id);
    if (const auto found = factories().find(key); found != factories().end()) {
        // The old entry is erased before any insert, so passing `nullopt` leaves the ProgID
        // unknown to `create_object`.
        previous = std::move(found->second);
        factories().erase(found);
    }
    if (factory)
        factories()[key] = std::move(*factory);
    return previous;
}

ScopedWithdrawal::ScopedWithdrawal(std::string prog_id)
    : prog_id_(std::move(prog_id)), previous_(set_factory(prog_id_, std::nullopt)) {}

ScopedWithdrawal::~ScopedWithdrawal() {
    // When no factory existed at construction, `previous_` is empty, and this also erases any
    // factory added for the ProgID in the meantime.
    set_factory(prog_id_, std::move(previous_));
}

} // namespace automation
