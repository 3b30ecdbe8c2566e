/*
 * Builds RecordPredicate values that compare a record's field with a text, either byte for byte or
 * after uppercasing both sides through QString.
 */
#include "database/record_search.h"

#include "database/barcode_database.h"
#include "platform/internal_failure.h"

#include <QString>

namespace database {
namespace {

// A missing field or a value that is not text is reported through internal_failure; otherwise the
// text is moved out of the local copy.
std::string text_of(const Record& record, const std::string& field_name) {
    auto value = record.field(field_name);
    if (!value)
        platform::internal_failure(platform::kIndexOutOfRange, "没有字段 " + field_name);
    auto* text = std::get_if<std::string>(&*value);
    if (text == nullptr)
        platform::internal_failure(platform::kFieldTypeMismatch,
                                   "字段 " + field_name + " 的类型不符");
    return std::move(*text);
}

QString upper(const std::string& text) {
    return QString::fromStdString(text).toUpper();
}

} // namespace

RecordPredicate field_equals_search_text(const std::string& field_name,
                                         const std::string& search_text, bool ignore_case) {
    if (!ignore_case)
        return [field_name, search_text](const Record& record) {
            return text_of(record, field_name) == search_text;
        };
    // The search text is uppercased once, when the predicate is built; each record's field is
    // uppercased on every call.
    return [field_name, upper_text = upper(search_text)](const Record& record) {
        return upper(text_of(record, field_name)) == upper_text;
    };
}

RecordPredicate record_number_equals_box(const std::string& box_text) {
    // Unlike text_of, a record without kCode simply does not match, and whole FieldValues are
    // compared, so a kCode value that is not text never equals box_text.
    return [box_text](const Record& record) {
        const auto code = record.field(kCode);
        return code && *code == FieldValue(box_text);
    };
}

} // namespace database
