/*
 * Implements the ADO Connection automation object. Each script member name is matched with
 * same_name and dispatched to open, execute, transaction and property handlers, and all of them
 * reach the data through the Provider that open_provider builds from the connection string. A null
 * provider_ means the connection is closed, and every operation that needs the provider goes
 * through provider(), which throws the closed error in that case. Any Error raised by a call
 * replaces errors_ before it is rethrown, and the Errors collection reads that vector in place.
 * Recordsets it produces keep a reference to the connection through shared_from_this, so the
 * connection must be owned by a shared_ptr, as make_ado_connection makes it.
 */
#include "platform/automation/ado_objects.h"

#include "platform/automation/automation.h"
#include "platform/automation/error.h"

namespace automation {
namespace {

// The only schema argument that OpenSchema accepts.
constexpr int kSchemaTables = 20;

// A single error item of the collection. Only Description varies; Number and Source give the same
// fixed values for every failure.
class ErrorObject : public Object {
public:
    explicit ErrorObject(std::string description) : description_(std::move(description)) {}
    Variant call(std::string_view member, Arguments&) override {
        if (same_name(member, "Description"))
            return description_;
        if (same_name(member, "Number"))
            return static_cast<std::int64_t>(0x80004005);
        if (same_name(member, "Source"))
            return "ADODB.Connection";
        unknown_member(member);
    }

private:
    std::string description_;
};

// The provider errors of the connection's last failed operation.
class ErrorsObject : public Object {
public:
    // Keeps a reference to the connection's vector, not a copy, so Count and Item see errors as
    // they are replaced. It must not outlive the connection.
    explicit ErrorsObject(const std::vector<std::string>& errors) : errors_(errors) {}
    Variant call(std::string_view member, Arguments& args) override {
        if (same_name(member, "Count"))
            return static_cast<std::int64_t>(errors_.size());
        if (same_name(member, "Item")) {
            const std::int64_t i = argument(args, 0).to_integer();
            // Item is zero-based: with one recorded error, Item(0) is valid and Item(1) throws.
            if (i < 0 || i >= static_cast<std::int64_t>(errors_.size()))
                throw Error("Item cannot be found in the collection");
            // Each Item call builds a new error object holding a copy of the text.
            return ObjectRef(std::make_shared<ErrorObject>(errors_[i]));
        }
        unknown_member(member);
    }

private:
    const std::vector<std::string>& errors_;
};

class ConnectionObject : public Object, public std::enable_shared_from_this<ConnectionObject> {
public:
    // Closes a provider that is still open when the last reference goes. The catch keeps an Error
    // from escaping the destructor.
    ~ConnectionObject() override {
        if (provider_) {
            try {
                provider_->close();
            } catch (const Error& e) {
                set_last_error(e.what()); // the last reference went: no caller to tell
            }
        }
    }

    // A null provider_ is the closed state, so this is the single gate for operations that need an
    // open connection.
    Provider& provider() {
        if (!provider_)
            throw Error("Operation is not allowed when the object is closed");
        return *provider_;
    }

    // A failing call leaves errors_ holding just that one message, and rethrowing keeps the
    // original error for the script. A successful call leaves errors_ unchanged; only Open clears
    // it.
    Variant call(std::string_view member, Arguments& args) override {
        try {
            return dispatch(member, args);
        } catch (const Error& e) {
            errors_ = {e.what()};
            throw;
        }
    }

    // Values are stored without range checks. A new ConnectionString only takes effect on the next
    // Open.
    void put(std::string_view member, const Arguments&, const Variant& value) override {
        if (same_name(member, "Mode"))
            mode_ = static_cast<int>(value.to_integer());
        else if (same_name(member, "CursorLocation"))
            cursor_location_ = static_cast<int>(value.to_integer());
        else if (same_name(member, "ConnectionTimeout"))
            connection_timeout_ = static_cast<int>(value.to_integer());
        else if (same_name(member, "CommandTimeout"))
            command_timeout_ = static_cast<int>(value.to_integer());
        else if (same_name(member, "ConnectionString"))
            connection_string_ = value.to_text();
        else
            unknown_member(member);
    }

private:
    Variant dispatch(std::string_view member, Arguments& args) {
        if (same_name(member, "Open"))
            return open(args);
        if (same_name(member, "Close")) {
            // A provider that fails to write stays open, so the failure can be seen and the
            // close tried again.
            provider().close();
            // From here State reads 0 and Provider falls back to its default name.
            provider_.reset();
            return {};
        }
        if (same_name(member, "Execute"))
            return execute(args);
        if (same_name(member, "BeginTrans"))
            return static_cast<std::int64_t>(provider().begin_transaction());
        if (same_name(member, "CommitTrans")) {
            provider().commit_transaction();
            return {};
        }
        if (same_name(member, "RollbackTrans")) {
            provider().rollback_transaction();
            return {};
        }
        if (same_name(member, "OpenSchema")) {
            if (argument(args, 0).to_integer() != kSchemaTables)
                throw Error("The provider does not support this schema");
            // The recordset gets a shared reference to this connection, which keeps the connection
            // alive as long as the recordset lives.
            return recordset_over(provider().tables(), shared_from_this());
        }
        if (same_name(member, "State"))
            return static_cast<std::int64_t>(provider_ ? 1 : 0);
        if (same_name(member, "Provider"))
            return provider_ ? provider_->name() : std::string("MSDASQL");
        if (same_name(member, "Version"))
            return "2.8";
        // The two-argument reference points at the member collection but shares the connection's
        // lifetime, so errors_ stays valid while a script holds the collection.
        if (same_name(member, "Errors"))
            return ObjectRef(shared_from_this(), &errors_object_);
        if (same_name(member, "Mode"))
            return mode_;
        if (same_name(member, "CursorLocation"))
            return cursor_location_;
        if (same_name(member, "ConnectionTimeout"))
            return connection_timeout_;
        if (same_name(member, "CommandTimeout"))
            return command_timeout_;
        if (same_name(member, "ConnectionString"))
            return connection_string_;
        unknown_member(member);
    }

    // Throws if the connection is already open. An empty first argument reuses the stored
    // connection string.
    Variant open(Arguments& args) {
        if (provider_)
            throw Error("Operation is not allowed when the object is open");
        if (!argument(args, 0).is_empty())
            connection_string_ = argument(args, 0).to_text();
        // Cleared first, so that after a failed open errors_ holds only the error that call()
        // records.
        errors_.clear();
        // If open_provider throws, provider_ stays null and the connection remains closed.
        provider_ = open_provider(connection_string_);
        return {};
    }

    Variant execute(Arguments& args) {
        std::int64_t affected = 0;
        RowSet rows = provider().run(argument(args, 0).to_text(), affected);
        // The optional second argument is an out-parameter: it receives the affected-row count in
        // the caller's argument list.
        if (args.size() > 1)
            args[1] = affected;
        rows.writer.reset(); // Execute gives a read-only recordset
        return recordset_over(std::move(rows), shared_from_this());
    }

    std::unique_ptr<Provider> provider_;
    std::string connection_string_;
    int mode_ = 0;
    int cursor_location_ = 2;
    int connection_timeout_ = 15;
    int command_timeout_ = 30;
    std::vector<std::string> errors_;
    // Must be declared after errors_, because it binds a reference to errors_ during construction.
    ErrorsObject errors_object_{errors_};
};

} // namespace

ObjectRef make_ado_connection() {
    return std::make_shared<ConnectionObject>();
}

// A null reference or any object that is not a connection fails the cast and throws. A closed
// connection throws from provider().
Provider& provider_of(const ObjectRef& connection) {
    auto* c = dynamic_cast<ConnectionObject*>(connection.get());
    if (c == nullptr)
        throw Error("The connection cannot be used to perform this operation");
    return c->provider();
}

} // namespace automation
