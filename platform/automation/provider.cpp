/*
 * Chooses the provider for a connection string by asking each opener in turn until one returns a
 * provider. Openers added through ScopedProvider go first, newest first, then the SQLite provider,
 * then the workbook provider. When none accepts the string, the error names the Provider value,
 * else the Driver value.
 */
#include "platform/automation/provider.h"

#include "platform/automation/error.h"
#include "platform/automation/sqlite_provider.h"
#include "platform/automation/workbook_provider.h"

namespace automation {
namespace {

// A function-local static, so the list exists before any ScopedProvider pushes to it.
std::vector<ProviderOpener>& injected() {
    static std::vector<ProviderOpener> openers;
    return openers;
}

} // namespace

std::unique_ptr<Provider> open_provider(const std::string& connection_string) {
    for (auto it = injected().rbegin(); it != injected().rend(); ++it)
        if (std::unique_ptr<Provider> provider = (*it)(connection_string))
            return provider;
    if (auto provider = open_sqlite_provider(connection_string))
        return provider;
    if (auto provider = open_workbook_provider(connection_string))
        return provider;
    const ConnectionString parsed(connection_string);
    const std::string name = parsed.value("Provider").value_or(parsed.value_or_empty("Driver"));
    throw Error("The provider is not available on this system: " +
                (name.empty() ? std::string("(none named)") : name));
}

ScopedProvider::ScopedProvider(ProviderOpener opener) {
    injected().push_back(std::move(opener));
}

// Removes the last opener, whichever it is, so scopes must end in the reverse order they began.
ScopedProvider::~ScopedProvider() {
    injected().pop_back();
}

RowSet table_schema(const std::vector<std::pair<std::string, std::string>>& name_and_type) {
    RowSet set;
    set.columns = {{"TABLE_CATALOG"}, {"TABLE_SCHEMA"}, {"TABLE_NAME"}, {"TABLE_TYPE"}};
    for (const auto& [name, type] : name_and_type)
        set.rows.push_back({Null{}, Null{}, name, type});
    return set;
}

} // namespace automation
