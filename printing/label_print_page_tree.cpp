#include "printing/label_print_window.h"

#include "printing/print_records.h"

#include <QApplication>
#include <QStyle>

namespace printing {
namespace {

// The code the barcode element of the template carries.
const std::string& own_code(const std::vector<LabelElement>& elements) {
    static const std::string none;
    for (const LabelElement& element : elements)
        if (element.body.kind == kBarcodeElement)
            return element.body.barcode.code;
    return none;
}

} // namespace

// Each page node holds the codes its page shows; with no layout there are no pages.
void LabelPrintWindow::build_page_tree() {
    const PrintRecords& records = print_records();
    const QIcon page_icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    const QIcon code_icon = QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    const QSignalBlocker blocker(c_.page_tree);
    c_.page_tree->clear();
    const int pages = layout_.g_page_count_result >= 1 ? layout_.g_pages : 0;
    const std::string& own = own_code(records.g_label_elements);
    for (int page = 1; page <= pages; ++page) {
        auto* node = new QTreeWidgetItem(c_.page_tree, {QString("第 %1 页").arg(page)});
        node->setIcon(0, page_icon);
        for (const LabelSlot& slot : labels_on_page(layout_, records.g_label_format, page)) {
            auto* code =
                new QTreeWidgetItem(node, {QString::fromStdString(code_of_label(
                                              slot.label_number, records.g_print_codes, own))});
            code->setIcon(0, code_icon);
        }
    }
}

void LabelPrintWindow::on_label_print_page_tree_clicked() {
    QTreeWidgetItem* item = c_.page_tree->currentItem();
    if (item == nullptr || item->parent() != nullptr)
        return;
    const int page = c_.page_tree->indexOfTopLevelItem(item) + 1;
    if (page == layout_.g_current_page)
        return;
    layout_.g_current_page = page;
    redraw_label_preview_page(page);
}

void LabelPrintWindow::on_label_print_page_tree_right_clicked(const QPoint& at) {
    c_.popup_menu->popup(c_.page_tree->viewport()->mapToGlobal(at));
}

} // namespace printing
