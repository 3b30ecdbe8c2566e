/*
 * Supplies each field type's empty value and type check, finds a field's 1-based position by name,
 * and lets a Record answer by position or by name. A name is first turned into a position, and a
 * value is read through the reader only after that position is checked against the field list.
 */
#include "database/record_fields.h"

namespace database {

FieldValue empty_value(FieldType type) {
    if (type == FieldType::kLogic)
        return false;
    return std::string();
}

bool has_type(const FieldValue& value, FieldType type) {
    return type == FieldType::kLogic ? std::holds_alternative<bool>(value)
                                     : std::holds_alternative<std::string>(value);
}

std::optional<int> field_position(const FieldList& fields, std::string_view name) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == name)
            return static_cast<int>(i) + 1;
    return std::nullopt;
}

std::optional<FieldValue> Record::field(int position) const {
    // This check means the reader is only ever called with a position inside the field list.
    if (position < 1 || position > static_cast<int>(fields_->size()))
        return std::nullopt;
    return read_(position);
}

std::optional<FieldValue> Record::field(std::string_view name) const {
    const auto position = field_position(*fields_, name);
    if (!position)
        return std::nullopt;
    return field(*position);
}

} // namespace database
