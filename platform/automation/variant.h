#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// The value of the automation layer: what a property holds, a method takes and returns.

namespace automation {

class Object;
using ObjectRef = std::shared_ptr<Object>;

enum class VariantKind {
    kEmpty,
    kNull,
    kText,
    kInteger,
    kReal,
    kSingle,
    kLogic,
    kDate,
    kBytes,
    kObject
};

// A date and time as days since 1899-12-30, the fraction being the time of day.
struct Date {
    double serial = 0;
    bool operator==(const Date&) const = default;
};

using Bytes = std::vector<std::uint8_t>;

struct Null {
    bool operator==(const Null&) const = default;
};

class Variant {
public:
    Variant() = default;
    Variant(Null) : value_(Null{}) {}
    Variant(std::string text) : value_(std::move(text)) {}
    Variant(const char* text) : value_(std::string(text)) {}
    Variant(int number) : value_(std::int64_t{number}) {}
    Variant(std::int64_t number) : value_(number) {}
    Variant(double number) : value_(number) {}
    Variant(float number) : value_(number) {}
    Variant(bool logic) : value_(logic) {}
    Variant(Date date) : value_(date) {}
    Variant(Bytes bytes) : value_(std::move(bytes)) {}
    Variant(ObjectRef object) : value_(std::move(object)) {}

    VariantKind kind() const { return static_cast<VariantKind>(value_.index()); }
    bool is_empty() const { return kind() == VariantKind::kEmpty; }
    bool is_null() const { return kind() == VariantKind::kNull; }
    bool is_number() const;

    // Conversions; each throws automation::Error when the value has no such form (Null,
    // a text that is no number, ...), as the automation conversions do.
    std::string to_text() const;
    double to_real() const;
    // Whole numbers round half to even; out-of-range values fail.
    std::int64_t to_integer() const;
    bool to_logic() const;
    Date to_date() const;
    Bytes to_bytes() const;
    ObjectRef to_object() const;

    bool operator==(const Variant& other) const = default;

private:
    std::variant<std::monostate, Null, std::string, std::int64_t, double, float, bool, Date, Bytes,
                 ObjectRef>
        value_;
};

// ISO 8601 texts ("2026-12-16" or "2026-12-16 08:30:00") to dates and back.
bool parse_iso_date(const std::string& text, Date& date);
std::string iso_date_text(Date date);

// A number's text with up to 15 significant digits, in fixed form below 1e15.
std::string number_text(double value);

} // namespace automation
