/*
 * Runs the batch page. Choosing a type resets the start digits and brings the single-code page to
 * the same type, and typing start digits shows their check digit. Generation checks the start,
 * runs generate_code_run into the shared global code vector, then moves those codes into the list
 * and empties the vector. The checked rows feed printing, and clicking a row loads its code into
 * the single-code editor and redraws the preview. batch_.generation_running stops a second run
 * from starting while the first one pumps window events.
 */
#include "generation/main_window.h"

#include "common/number_text.h"
#include "generation/program_globals.h"
#include "generation/refusal_texts.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "printing/label_print_window.h"
#include "printing/print_records.h"
#include "printing/printable_codes.h"
#include "symbols/check_digit_text.h"
#include "symbols/symbol_type.h"

#include <QApplication>
#include <QHeaderView>
#include <QScopedValueRollback>

#include <algorithm>
#include <array>
#include <string_view>

namespace generation {
namespace {

// Counts beyond what a run can hold still convert to a whole number.
constexpr double kLargestCount = 1e18;

// at() checks the index against kSymbolTypes before the name is read. The name is a string_view,
// so its size is passed explicitly to fromUtf8.
QString type_name_of(int type) {
    const std::string_view name = symbols::kSymbolTypes.at(type).name;
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// Messages of the generation carry the program's message title.
void tell(const std::string& text, int style) {
    platform::dialogs().message_box(text, globals().g_message_title, style);
}

} // namespace

// The single-code combo is set by the program, and such a change fires no activated signal, so
// on_main_type_selected is called by hand. The caption and the edit's max length both come from
// data_digits, so a type with 12 data digits limits the start box to 12 characters.
void MainWindow::on_main_batch_type_selected() {
    c_.start_edit->clear();
    c_.start_check_digit_label->clear();
    const int type = c_.batch_type_combo->currentIndex();
    preview_.g_symbol_type_name = type_name_of(type).toStdString();
    c_.type_combo->setCurrentIndex(type);
    on_main_type_selected();
    const int data_digits = symbols::kSymbolTypes.at(type).data_digits;
    c_.start_group->setTitle(QString("请输入%1个起始条码数字:").arg(data_digits));
    c_.start_edit->setMaxLength(data_digits);
}

// This runs on every text change, including the clear() in on_main_batch_type_selected, so the
// check digit label always matches the box.
void MainWindow::on_main_batch_start_changed() {
    const int type = c_.batch_type_combo->currentIndex();
    preview_.g_symbol_type_name = type_name_of(type).toStdString();
    c_.start_check_digit_label->setText(QString::fromStdString(
        symbols::check_digit_text(type, c_.start_edit->text().toStdString())));
}

// A start is refused if it is empty once spaces are removed, if its trimmed length differs from
// data_digits, or if code_fit with its computed check digit gives kNonStandard. Each refusal that
// comes after the wait cursor is set restores the cursor first.
void MainWindow::on_main_batch_generate_clicked() {
    if (batch_.generation_running)
        return;
    const QString start = c_.start_edit->text();
    if (QString(start).remove(' ').isEmpty()) {
        tell("请输入起始条码数字！", platform::kWarning);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The type is stored in batch_.g_batch_type so that generate_batch_codes and
    // list_generated_codes read this value, not the combo, which events pumped during the run
    // could change.
    batch_.g_batch_type = c_.batch_type_combo->currentIndex();
    const int data_digits = symbols::kSymbolTypes.at(batch_.g_batch_type).data_digits;
    if (start.trimmed().size() != data_digits) {
        QApplication::restoreOverrideCursor();
        tell("长度不对！应为" + std::to_string(data_digits) + "个数字。", platform::kWarning);
        return;
    }
    const std::string start_digits = QString(start).remove(' ').toStdString();
    if (symbols::code_fit(batch_.g_batch_type, start_digits,
                          symbols::check_digit_text(batch_.g_batch_type, start_digits)) ==
        symbols::CodeFit::kNonStandard) {
        QApplication::restoreOverrideCursor();
        tell(kNonStandardCodeText, platform::kWarning);
        return;
    }
    {
        // Keeps one run whole: a second "生成" while the first processes window events does
        // nothing.
        const QScopedValueRollback running(batch_.generation_running, true);
        // The rollback puts generation_running back to its earlier value when the block ends, even
        // if generate_batch_codes throws.
        generate_batch_codes();
    }
    QApplication::restoreOverrideCursor();
    list_generated_codes();
    // The completion message also shows after report_serial_limit has warned that fewer codes were
    // made.
    tell("生成完毕！", platform::kInformation);
}

// Increasing is tested first, then decreasing; if neither radio is checked the run copies. The
// count is whatever leading_number reads from the count box, capped at kLargestCount before the
// cast to long long.
void MainWindow::generate_batch_codes() {
    const BatchMode mode = c_.increasing_radio->isChecked()   ? BatchMode::kIncreasing
                           : c_.decreasing_radio->isChecked() ? BatchMode::kDecreasing
                                                              : BatchMode::kCopy;
    const BatchRequest request{
        .type = static_cast<symbols::SymbolType>(batch_.g_batch_type),
        .start_digits = QString(c_.start_edit->text()).remove(' ').toStdString(),
        .count = static_cast<long long>(
            std::min(common::leading_number(c_.count_edit->text().toStdString()), kLargestCount)),
        .mode = mode,
    };
    // The pump is handed to generate_code_run as a callback, so window events are processed during
    // a long run.
    platform::PendingEventsPump pump;
    if (generate_code_run(request, globals().g_generated_codes, [&pump] { pump(); }) ==
        RunEnd::kSerialLimit)
        report_serial_limit(mode);
}

// The count box is set to the number actually produced, so the user sees what the rules allowed.
// For an increasing run, pending events are processed first.
void MainWindow::report_serial_limit(BatchMode mode) {
    if (mode == BatchMode::kIncreasing)
        platform::process_pending_events();
    const std::size_t generated = globals().g_generated_codes.size();
    c_.count_edit->setText(QString::number(generated));
    tell("根据编码规则只能生成" + std::to_string(generated) + "个条码，请核对！",
         platform::kWarning);
}

// The shuffle works in place with batch_.shuffle_draw. The global vector is cleared after the list
// is filled, so the next run starts from an empty vector.
void MainWindow::list_generated_codes() {
    std::vector<std::string>& codes = globals().g_generated_codes;
    if (c_.shuffle_check->isChecked())
        shuffle_generated_codes(codes, batch_.shuffle_draw);
    fill_batch_list(codes, type_name_of(batch_.g_batch_type));
    codes.clear();
}

// Replaces every row.
void MainWindow::fill_batch_list(const std::vector<std::string>& codes, const QString& type_name) {
    common::RowListView* list = c_.batch_list;
    list->clear_rows();
    const std::string type = type_name.toStdString();
    const common::RowListView::HeldAppends held(*list);
    for (const std::string& code : codes) {
        // Column 0 holds the code and column 1 the type name, the layout that checked_batch_codes
        // and batch_rows read back.
        const std::array<std::string_view, 2> cells{code, type};
        list->append_row(cells, true);
    }
    fit_batch_code_column();
}

// The code column, 100 pixels in the window definition, shows a whole code, and every row that
// a code list brought, on one line.
void MainWindow::fit_batch_code_column() {
    c_.batch_list->header()->resizeSection(0, c_.batch_list->width_for_rows(0, 100));
}

// Collects column 0 of each checked row in list order. An empty list, or one with no checked row,
// gives an empty vector.
std::vector<std::string> MainWindow::checked_batch_codes() const {
    std::vector<std::string> codes;
    const common::RowListView* list = c_.batch_list;
    for (int row = 0; row < list->row_count(); ++row)
        if (list->is_checked(row))
            codes.push_back(list->cell_text(row, 0).toStdString());
    return codes;
}

void MainWindow::on_main_batch_clear_clicked() {
    c_.batch_list->clear_rows();
}

// The batch type is the one "条码类型组合框2" shows, which reading a list sets, too. A code
// longer than the type allows stays whole in the digit box, so that it shows as incomplete
// instead of being cut to a different code.
void MainWindow::show_batch_code_in_editor(const QString& code) {
    c_.type_combo->setCurrentIndex(c_.batch_type_combo->currentIndex());
    on_main_type_selected();
    QString digits = code;
    // chop(1) drops the last character as the check digit, so the editor recomputes it; a
    // 13-character code leaves 12 digits. The max length here only ever grows.
    digits.chop(1);
    if (digits.size() > c_.digits_edit->maxLength())
        c_.digits_edit->setMaxLength(static_cast<int>(digits.size()));
    c_.digits_edit->setText(digits);
}

void MainWindow::on_main_batch_list_clicked() {
    const int row = c_.batch_list->current_row();
    // current_row is negative when no row is current, and then nothing changes.
    if (row < 0)
        return;
    show_batch_code_in_editor(c_.batch_list->cell_text(row, 0));
    compose_preview();
}

void MainWindow::on_main_batch_print_clicked() {
    if (c_.batch_list->row_count() == 0) {
        platform::dialogs().message_box("没有要打印的条码！", "Zorvik:", platform::kWarning);
        return;
    }
    std::vector<std::string>& queue = printing::print_records().g_print_codes;
    // The print queue is replaced by the checked codes. The same warning covers both an empty list
    // and a list with no checked row.
    queue = checked_batch_codes();
    if (queue.empty()) {
        platform::dialogs().message_box("没有要打印的条码！", "Zorvik:", platform::kWarning);
        return;
    }
    // The labels carry the queued codes under the batch type.
    if (!printing::queued_codes_print_or_tell(
            queue, symbols::kSymbolTypes.at(c_.batch_type_combo->currentIndex()).name)) {
        // A refused print empties the queue, so no old codes stay queued.
        queue.clear();
        return;
    }
    // The first queued code goes into the editor and the preview is composed before
    // build_label_template runs, because the template uses the last composition.
    show_batch_code_in_editor(QString::fromStdString(queue.front()));
    compose_preview();
    build_label_template();
    printing::open_label_print_window();
}

} // namespace generation
