#include "database/field_reading.h"

#include "platform/internal_failure.h"

namespace database {
namespace {

template <typename Value> Value read_as(RecordFileEngine& engine, int position) {
    const auto value = engine.read_field(position);
    if (!value)
        platform::internal_failure(platform::kIndexOutOfRange,
                                   "没有当前记录或字段 " + std::to_string(position));
    const Value* typed = std::get_if<Value>(&*value);
    if (typed == nullptr)
        platform::internal_failure(platform::kFieldTypeMismatch,
                                   "字段 " + std::to_string(position) + " 的类型不符");
    return *typed;
}

} // namespace

std::string read_text_field(RecordFileEngine& engine, int position) {
    return read_as<std::string>(engine, position);
}

bool read_logic_field(RecordFileEngine& engine, int position) {
    return read_as<bool>(engine, position);
}

} // namespace database
