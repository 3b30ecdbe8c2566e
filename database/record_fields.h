#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The field list of a record file and the values its records hold.

namespace database {

enum class FieldType : int { kText = 0, kLogic = 1 };

struct FieldSpec {
    std::string name;
    FieldType type = FieldType::kText;
    int size = 0;
};

using FieldList = std::vector<FieldSpec>;

// A text field holds a std::string (UTF-8), a logic field a bool.
using FieldValue = std::variant<std::string, bool>;

// The value an untouched field of that type holds.
FieldValue empty_value(FieldType type);
bool has_type(const FieldValue& value, FieldType type);

// 1-based position of the field with exactly this name, or nullopt.
std::optional<int> field_position(const FieldList& fields, std::string_view name);

// One record as a predicate sees it: its fields are read from the file only when asked for,
// so that a search over many records reads no more than the fields it tests.
class Record {
public:
    // The value of field `position`, which lies within the field list.
    using FieldReader = std::function<FieldValue(int position)>;
    Record(const FieldList* fields, FieldReader read) : fields_(fields), read_(std::move(read)) {}

    // nullopt for a position or name that the record does not have.
    std::optional<FieldValue> field(int position) const;
    std::optional<FieldValue> field(std::string_view name) const;

private:
    const FieldList* fields_;
    FieldReader read_;
};

} // namespace database
