/*
 * Builds a Jet SQL SELECT text from the parts of a SelectQuery, joining the parts as given without
 * quoting or checking them. Without paging it strings together fields, tables, where, group and
 * order. With paging it offsets by ID: it takes TOP page_size rows whose ID is above the largest
 * ID among the first (page-1)*page_size rows in the same order. Joined tables are either nested in
 * pairs with the keyword of join_type, or listed with commas and their conditions added to the
 * where clause.
 */
#include "database/select_builder.h"

#include <algorithm>
#include <vector>

namespace database {
namespace {

// Empty text counts as blank, since all_of is true over no characters. Only spaces are blank; a
// tab is not.
bool blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// Empty parts are kept: "a||b" gives three parts and "" gives one empty part. The count of join
// conditions relies on this.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (std::size_t next; (next = text.find(separator, at)) != std::string::npos; at = next + 1)
        parts.push_back(text.substr(at, next - at));
    parts.push_back(text.substr(at));
    return parts;
}

// The search resumes after each inserted text, so a replacement that contains `from` is not
// replaced again.
std::string replaced(std::string text, char from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, 1, to);
    return text;
}

std::string when(bool condition, const std::string& text) {
    return condition ? text : "";
}

// The alias (or name) of the first joined table: the text after its last space.
std::string first_table_alias(const std::string& table) {
    const std::size_t begin = table.find_first_not_of(' ');
    const std::size_t end = table.find_last_not_of(' ');
    const std::string trimmed =
        begin == std::string::npos ? "" : table.substr(begin, end - begin + 1);
    const std::size_t space = trimmed.rfind(' ');
    // For "goods g" the alias is "g"; for "goods" it is "goods" itself.
    return space == std::string::npos ? trimmed : trimmed.substr(space + 1);
}

// Indexed by join types 0 to 3. Type 4 (kCommaJoin) lists the tables with commas instead.
constexpr const char* kJoinKeywords[] = {" INNER JOIN ", " LEFT JOIN ", " RIGHT JOIN ",
                                         " FULL JOIN "};
constexpr int kCommaJoin = 4;

struct Parts {
    std::string fields, tables, where, order, group;
    bool has_where, has_order, has_group;
};

std::string single_table(const Parts& p, int page, int size) {
    const std::string n = std::to_string(size);
    // Paging needs rows ordered by ID first. Only then is the largest ID among the first `skip`
    // rows the last row of the earlier pages.
    const std::string order_tail = " order by ID" + when(p.has_order, "," + p.order);
    const std::string where = when(p.has_where, " where " + p.where);
    const std::string group = when(p.has_group, " group by " + p.group);
    if (page == 1)
        return "select TOP " + n + " " + p.fields + " from " + p.tables + where + group +
               order_tail;
    // Example: page 3 with size 20 gives skip 40, and the statement takes the top 20 rows whose ID
    // is above the largest of the first 40. Computing in long long keeps the product from
    // overflowing int.
    const std::string skip = std::to_string(static_cast<long long>(page - 1) * size);
    return "select TOP " + n + " " + p.fields + " from " + p.tables +
           " Where ID >(select max(ID) from (select top " + skip + " ID from " + p.tables + where +
           order_tail + " ) as temp) " + when(p.has_where, " and " + p.where) + group + order_tail;
}

} // namespace

std::string build_select(const SelectQuery& q) {
    Parts p{blank(q.fields.value_or("")) ? "*" : *q.fields,
            q.tables,
            q.where.value_or(""),
            q.order.value_or(""),
            q.group.value_or(""),
            false,
            false,
            false};
    p.has_where = !blank(p.where);
    p.has_order = !blank(p.order);
    p.has_group = !blank(p.group);
    const int page = q.page.value_or(0);
    const int size = q.page_size.value_or(0);
    // A missing page or page 0 means no paging, whatever the size. A negative page, or a paged
    // request with a size below 1, gives an empty statement.
    if (page != 0 && (page < 1 || size < 1))
        return "";
    const std::string group = when(p.has_group, " group by " + p.group);
    const std::string order = when(p.has_order, " order by " + p.order);

    const bool joined = p.tables.find('|') != std::string::npos;
    if (!joined) {
        // A comma in a single-table list is refused. Comma joins must come as "a|b" with join type
        // 4.
        if (p.tables.find(',') != std::string::npos)
            return "";
        if (page == 0)
            return "select " + p.fields + " from " + p.tables +
                   when(p.has_where, " where " + p.where) + group + order;
        return single_table(p, page, size);
    }

    const std::vector<std::string> tables = split(p.tables, '|');
    const std::vector<std::string> conditions = split(q.join_conditions.value_or(""), '|');
    const int type = q.join_type.value_or(0);
    // Example: "a|b|c" needs exactly two conditions, such as "x|y". Any join type outside 0 to 4
    // is refused.
    if (conditions.size() + 1 != tables.size() || type < 0 || type > kCommaJoin)
        return "";
    std::string from;
    std::string inner_condition; // the condition part of the paging subquery
    std::string condition;       // V: what the outer statement adds after " where " or " and "
    if (type == kCommaJoin) {
        from = replaced(p.tables, '|', ",");
        const std::string c = replaced(q.join_conditions.value_or(""), '|', " and ");
        // The conditions become one and-list, parenthesised ahead of the caller's where when there
        // is one. The same list goes into both the outer statement and the paging subquery.
        condition = p.has_where ? " (" + c + ") and " + p.where : c;
        inner_condition = p.has_where ? " where (" + c + ") and " + p.where : " where " + c;
        if (page == 0)
            return "select " + p.fields + " from " + from + inner_condition + group + order;
    } else {
        from = tables[0];
        // Each join wraps what came before in parentheses. Example: "a|b|c" with an inner join
        // gives ((a INNER JOIN b ON c1) INNER JOIN c ON c2).
        for (std::size_t i = 1; i < tables.size(); ++i)
            from = "(" + from + kJoinKeywords[type] + tables[i] + " ON " + conditions[i - 1] + ")";
        condition = p.has_where ? p.where : "";
        inner_condition = when(p.has_where, " where " + p.where);
        if (page == 0)
            return "select " + p.fields + " from " + from + inner_condition + group + order;
    }
    const std::string n = std::to_string(size);
    // IDs are qualified with the first table's alias, because joined tables may each have an ID
    // column.
    const std::string alias = first_table_alias(tables[0]);
    const std::string order_tail = " order by " + alias + ".ID" + when(p.has_order, "," + p.order);
    if (page == 1)
        return "select TOP " + n + " " + p.fields + " from " + from +
               when(!condition.empty(), " where " + condition) + group + order_tail;
    const std::string skip = std::to_string(static_cast<long long>(page - 1) * size);
    return "select TOP " + n + " " + p.fields + " from " + from + " where " + alias +
           ".ID>(select max(ID) from (select Top " + skip + " " + alias + ".ID from " + from +
           inner_condition + order_tail + ") as temp)" +
           when(!condition.empty(), " and " + condition) + group + order_tail;
}

} // namespace database
