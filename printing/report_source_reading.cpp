/*
 * Copies a QTreeView's header titles, column widths, alignments and the display text of every
 * top-level row into a ReportSource. The report is then built from this snapshot instead of the
 * live model. Check boxes are detected from the first row and then read for every row.
 */
#include "printing/report_source_reading.h"

#include <QHeaderView>
#include <QTreeView>

namespace printing {
namespace {

int column_alignment(const QAbstractItemModel& model, int column) {
    // The header's alignment wins. Without one, the column's cell in the first row decides, and an
    // empty model falls back to 0.
    QVariant alignment = model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole);
    if (!alignment.isValid() && model.rowCount() > 0)
        alignment = model.data(model.index(0, column), Qt::TextAlignmentRole);
    const int flags = alignment.toInt();
    // Centre is tested first, so flags carrying both centre and right give 1.
    if (flags & Qt::AlignHCenter)
        return 1;
    if (flags & Qt::AlignRight)
        return 2;
    return 0;
}

} // namespace

std::optional<ReportSource> read_report_source(const QAbstractItemView& view) {
    const auto* tree = qobject_cast<const QTreeView*>(&view);
    if (tree == nullptr || tree->isHeaderHidden() || tree->model() == nullptr)
        return std::nullopt;
    const QAbstractItemModel& model = *tree->model();
    ReportSource source;
    // This is -1 when the view's font is sized in pixels.
    source.font_points = tree->font().pointSizeF();
    const int columns = model.columnCount();
    for (int c = 0; c < columns; ++c)
        source.columns.push_back(
            {model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(),
             tree->header()->sectionSize(c), column_alignment(model, c)});
    const int rows = model.rowCount();
    // Row 0 alone decides: if its first cell has no check state, no row's box is read.
    source.check_boxes = rows > 0 && model.data(model.index(0, 0), Qt::CheckStateRole).isValid();
    source.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        std::vector<std::string> cells;
        cells.reserve(columns);
        for (int c = 0; c < columns; ++c)
            cells.push_back(model.data(model.index(r, c)).toString().toStdString());
        source.rows.push_back(std::move(cells));
        // A partially checked box counts as unchecked.
        if (source.check_boxes)
            source.checked.push_back(model.data(model.index(r, 0), Qt::CheckStateRole).toInt() ==
                                     Qt::Checked);
    }
    return source;
}

} // namespace printing
