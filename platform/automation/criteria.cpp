/*
 * Parses a Find or Filter criterion into a flat vector of nodes and evaluates it against rows. AND
 * and OR nodes refer to their operands by index into that vector. Comparison nodes hold a column
 * position and a literal. A recursive-descent `Parser` appends nodes as it reads, with OR binding
 * looser than AND and parentheses grouping. Column names are resolved to positions once, at parse
 * time, so rows passed to `matches` must follow the same column order. A Null or Empty field makes
 * every comparison, including <>, false.
 */
#include "platform/automation/criteria.h"

#include "platform/automation/error.h"
#include "platform/automation/object.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace automation {

enum class Op { kEqual, kNotEqual, kLess, kGreater, kLessEqual, kGreaterEqual, kLike, kAnd, kOr };

// `column` indexes the row, and `left`/`right` index `nodes_`; a value of -1 marks the fields a
// node kind does not use.
struct Criteria::Node {
    Op op;
    int column = -1; // comparisons
    Variant literal;
    int left = -1, right = -1; // AND, OR
};

namespace {

[[noreturn]] void bad(const std::string& text) {
    throw Error("Arguments are of the wrong type, are out of acceptable range, or are in "
                "conflict with one another: " +
                text);
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// `*` or `%` stand for any run of characters; other characters match themselves.
bool like(const std::string& text, const std::string& pattern) {
    // Backtracking match: `star` is the last wildcard seen and `mark` the text position it
    // currently covers up to. For "abc" against "a*c": 'a' matches, '*' sets star=1 and mark=1,
    // 'b' fails against 'c', so p returns to 2 and t to 2, and 'c' matches.
    std::size_t t = 0, p = 0, star = std::string::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '%')) {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // Wildcards left over at the end of the pattern match the empty rest of the text, so "ab"
    // matches "ab*".
    while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '%'))
        ++p;
    return p == pattern.size();
}

class Parser {
public:
    Parser(const std::string& text, const std::vector<Column>& columns,
           std::vector<Criteria::Node>& nodes)
        : text_(text), columns_(columns), nodes_(nodes) {}

    int parse() {
        const int root = expression();
        skip_blanks();
        if (at_ != text_.size())
            bad(text_);
        return root;
    }

private:
    // Because `term` consumes AND chains first, "a=1 or b=2 and c=3" parses as OR(a=1, AND(b=2,
    // c=3)).
    int expression() {
        int left = term();
        while (keyword("or"))
            left = add({Op::kOr, -1, {}, left, term()});
        return left;
    }
    int term() {
        int left = condition();
        while (keyword("and"))
            left = add({Op::kAnd, -1, {}, left, condition()});
        return left;
    }
    int condition() {
        skip_blanks();
        if (peek() == '(') {
            ++at_;
            const int inner = expression();
            skip_blanks();
            if (peek() != ')')
                bad(text_);
            ++at_;
            return inner;
        }
        const int column = field();
        const Op op = comparison();
        // By this point the column and operator are already read; `literal` consumes the rest of
        // the condition.
        return add({op, column, literal(), -1, -1});
    }

    int field() {
        skip_blanks();
        std::string name;
        // A bracketed name may hold blanks or operator characters. An unbracketed name ends at a
        // blank or at any of = < > (.
        if (peek() == '[') {
            const std::size_t close = text_.find(']', at_);
            if (close == std::string::npos)
                bad(text_);
            name = text_.substr(at_ + 1, close - at_ - 1);
            at_ = close + 1;
        } else {
            const std::size_t start = at_;
            while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_])) &&
                   std::string_view("=<>(").find(text_[at_]) == std::string_view::npos)
                ++at_;
            name = text_.substr(start, at_ - start);
        }
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (same_name(columns_[i].name, name))
                return static_cast<int>(i);
        // A name matching no column throws, so a parsed criterion never refers to a column outside
        // the list.
        bad(text_);
    }

    Op comparison() {
        skip_blanks();
        // The two-character operators are tried first so that "<=" is not read as "<" followed by
        // a stray "=".
        static const std::pair<const char*, Op> ops[] = {
            {"<=", Op::kLessEqual}, {">=", Op::kGreaterEqual}, {"<>", Op::kNotEqual},
            {"=", Op::kEqual},      {"<", Op::kLess},          {">", Op::kGreater}};
        for (const auto& [symbol, op] : ops) {
            if (text_.compare(at_, std::strlen(symbol), symbol) == 0) {
                at_ += std::strlen(symbol);
                return op;
            }
        }
        if (keyword("like"))
            return Op::kLike;
        bad(text_);
    }

    Variant literal() {
        skip_blanks();
        const char c = peek();
        // In '...' texts a doubled quote stands for one quote. A #...# literal has no such escape,
        // and its content must parse as an ISO date.
        if (c == '\'' || c == '#') {
            std::string value;
            ++at_;
            while (true) {
                if (at_ >= text_.size())
                    bad(text_);
                if (text_[at_] == c) {
                    if (c == '\'' && at_ + 1 < text_.size() && text_[at_ + 1] == '\'') {
                        value += c;
                        at_ += 2;
                        continue;
                    }
                    ++at_;
                    break;
                }
                value += text_[at_++];
            }
            if (c == '\'')
                return value;
            Date date;
            if (!parse_iso_date(value, date))
                bad(text_);
            return date;
        }
        // Any other literal is the run of digits, ".", "-" and "+" characters, converted through
        // `to_real`. A conversion `Error` becomes the usual criterion error.
        const std::size_t start = at_;
        while (at_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[at_])) ||
                                      text_[at_] == '.' || text_[at_] == '-' || text_[at_] == '+'))
            ++at_;
        const Variant number(text_.substr(start, at_ - start));
        try {
            return number.to_real();
        } catch (const Error&) {
            bad(text_);
        }
    }

    bool keyword(const char* word) {
        skip_blanks();
        const std::size_t n = std::strlen(word);
        // The word matches without regard to case and must be followed by a blank, "(", a quote or
        // the end. A field named "order" is therefore not taken as "or".
        if (at_ + n > text_.size() || !same_name(std::string_view(text_).substr(at_, n), word))
            return false;
        if (at_ + n < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_ + n])) &&
            text_[at_ + n] != '(' && text_[at_ + n] != '\'')
            return false;
        at_ += n;
        return true;
    }
    void skip_blanks() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])))
            ++at_;
    }
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    int add(Criteria::Node node) {
        nodes_.push_back(std::move(node));
        // The returned index is the node's position, which parent nodes store in `left`/`right`.
        return static_cast<int>(nodes_.size() - 1);
    }

    const std::string& text_;
    const std::vector<Column>& columns_;
    std::vector<Criteria::Node>& nodes_;
    std::size_t at_ = 0;
};

// -1, 0 or 1; nullopt when the two cannot be compared (a Null field).
std::optional<int> compare(const Variant& field, const Variant& literal) {
    if (field.is_null() || field.is_empty())
        return std::nullopt;
    try {
        // When the literal is a number or a date, both sides compare as reals. A field that cannot
        // convert throws, and the catch turns that into "not comparable".
        if (literal.is_number() || literal.kind() == VariantKind::kDate) {
            const double a = field.to_real(), b = literal.to_real();
            return a < b ? -1 : a > b ? 1 : 0;
        }
        // Texts compare byte-wise after ASCII lowercasing, so 'abc' = 'ABC' holds.
        const std::string a = lower(field.to_text()), b = lower(literal.to_text());
        return a < b ? -1 : a > b ? 1 : 0;
    } catch (const Error&) {
        return std::nullopt;
    }
}

} // namespace

Criteria::Criteria(const std::string& text, const std::vector<Column>& columns) {
    // Parent nodes are added after their operands, so the root index is the last top-level node.
    root_ = Parser(text, columns, nodes_).parse();
}

Criteria::~Criteria() = default;
Criteria::Criteria(Criteria&&) noexcept = default;
Criteria& Criteria::operator=(Criteria&&) noexcept = default;

bool Criteria::matches(const std::vector<Variant>& row) const {
    // The generic lambda receives itself as `self` so it can recurse without `std::function`.
    const auto eval = [&](auto& self, int index) -> bool {
        const Node& n = nodes_[index];
        if (n.op == Op::kAnd)
            return self(self, n.left) && self(self, n.right);
        if (n.op == Op::kOr)
            return self(self, n.left) || self(self, n.right);
        // The row is indexed by the column position fixed at parse time.
        const Variant& value = row[n.column];
        if (n.op == Op::kLike) {
            if (value.is_null() || value.is_empty())
                return false;
            // LIKE lowercases both sides, so 'A*' matches "apple".
            return like(lower(value.to_text()), lower(n.literal.to_text()));
        }
        const std::optional<int> order = compare(value, n.literal);
        if (!order)
            return false;
        switch (n.op) {
        case Op::kEqual:
            return *order == 0;
        case Op::kNotEqual:
            return *order != 0;
        case Op::kLess:
            return *order < 0;
        case Op::kGreater:
            return *order > 0;
        case Op::kLessEqual:
            return *order <= 0;
        // Only `kGreaterEqual` reaches `default`; AND, OR and LIKE have already returned above.
        default:
            return *order >= 0;
        }
    };
    return eval(eval, root_);
}

} // namespace automation
