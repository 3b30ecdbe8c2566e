#include "printing/label_print_window.h"

#include "printing/print_records.h"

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
    page_tree_model_.set_run({.layout = layout_,
                              .pages = layout_.g_page_count_result >= 1 ? layout_.g_pages : 0,
                              .queued_codes = &records.g_print_codes,
                              .own_code = own_code(records.g_label_elements)});
}

// Opens the nodes down to the first page node.
void LabelPrintWindow::expand_first_page_node() {
    QModelIndex node = page_tree_model_.index(0, 0);
    while (node.isValid()) {
        c_.page_tree->expand(node);
        if (page_tree_model_.page_of(node) != 0)
            return;
        node = page_tree_model_.index(0, 0, node);
    }
}

void LabelPrintWindow::on_label_print_page_tree_clicked() {
    const int page = page_tree_model_.page_of(c_.page_tree->currentIndex());
    if (page == 0 || page == layout_.g_current_page)
        return;
    layout_.g_current_page = page;
    redraw_label_preview_page(page);
    c_.page_holder->setFocus();
}

void LabelPrintWindow::on_label_print_page_tree_right_clicked(const QPoint& at) {
    c_.popup_menu->popup(c_.page_tree->viewport()->mapToGlobal(at));
}

} // namespace printing
