#pragma once

#include "printing/report_request.h"

#include <QAbstractItemView>

#include <optional>

namespace printing {

// A snapshot of a report-style list: a tree view that shows its header. Anything else has no
// report to give ("非报表型列表框，不能预览").
std::optional<ReportSource> read_report_source(const QAbstractItemView& view);

} // namespace printing
