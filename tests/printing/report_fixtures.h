#pragma once

#include "printing/report_request.h"

#include <string>
#include <vector>

namespace printing {

// A small priced list as the database window shows it: titles with their blanks, 100-pixel
// columns, prices with their currency sign.
inline ReportSource priced_list() {
    ReportSource source;
    source.columns = {
        {"   条码号码", 100, 0}, {"  产品名称", 80, 0}, {"零售价格", 60, 2}, {"数 量", 40, 1}};
    source.rows = {{"6901234567892", "苹果", "￥12.50", "3"},
                   {"6901234567893", "梨", "$2.25", "10"},
                   {"6901234567894", "桃", "1,234.50", "x"}};
    return source;
}

inline ReportRequest all_columns_of(const ReportSource& source) {
    ReportRequest request;
    for (std::size_t c = 0; c < source.columns.size(); ++c)
        request.print_columns.push_back(static_cast<int>(c));
    return request;
}

} // namespace printing
