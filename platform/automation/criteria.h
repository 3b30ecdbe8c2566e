#pragma once

#include "platform/automation/provider.h"

#include <memory>
#include <string>
#include <vector>

namespace automation {

// A Find criterion or Filter text ("名称 = 'x' AND (数量 >= 3 OR 备注 LIKE 'a*')"), parsed
// by the layer and evaluated over rows; it never reaches a data source. Fields are names or
// [bracketed names]; literals are 'texts' (a doubled quote stands for one), numbers or
// #dates#; comparisons =, <>, <, >, <=, >= and LIKE with * or % wildcards. Texts compare
// without regard to ASCII case.
class Criteria {
public:
    // Throws automation::Error for text that is not a criterion over these columns.
    Criteria(const std::string& text, const std::vector<Column>& columns);
    ~Criteria();
    Criteria(Criteria&&) noexcept;
    Criteria& operator=(Criteria&&) noexcept;

    bool matches(const std::vector<Variant>& row) const;

    struct Node; // of the parsed expression

private:
    std::vector<Node> nodes_;
    int root_ = 0;
};

} // namespace automation
