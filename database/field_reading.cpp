/*
 * Reads typed fields of the engine's current record by position counted from 1. It goes to
 * platform::internal_failure when there is no current record, the position is out of range or the
 * stored value has another type.
 */
#include "database/field_reading.h"

#include "platform/internal_failure.h"

namespace database {
namespace {

template <typename Value>
const Value& value_at(const std::vector<FieldValue>* values, int position) {
    if (values == nullptr || position < 1 || position > static_cast<int>(values->size()))
        platform::internal_failure(platform::kIndexOutOfRange,
                                   "没有当前记录或字段 " + std::to_string(position));
    // Position 1 is element 0: with three values, positions 1 to 3 are valid and 0 or 4 fail.
    const Value* typed = std::get_if<Value>(&(*values)[static_cast<std::size_t>(position) - 1]);
    if (typed == nullptr)
        platform::internal_failure(platform::kFieldTypeMismatch,
                                   "字段 " + std::to_string(position) + " 的类型不符");
    return *typed;
}

} // namespace

std::string read_text_field(RecordFileEngine& engine, int position) {
    // The view into the record is copied into a string, so the result stays valid after the engine
    // moves.
    return std::string(CurrentRecord(engine).text(position));
}

bool read_logic_field(RecordFileEngine& engine, int position) {
    return CurrentRecord(engine).logic(position);
}

std::string_view CurrentRecord::text(int position) const {
    return value_at<std::string>(values_, position);
}

bool CurrentRecord::logic(int position) const {
    return value_at<bool>(values_, position);
}

} // namespace database
