/*
 * Saves the batch list's checked codes to a text file and loads a text file's codes into the batch
 * list. Saving first asks a SeparatorWindow for space or line-break separation, then asks for a
 * file name, and writes the bytes that code_list_bytes builds. Loading reads the pieces with
 * read_code_list, picks the symbol type from the length of the first code, and refills the list.
 */
#include "generation/main_window.h"

#include "generation/file_writing.h"
#include "generation/separator_window.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "symbols/symbol_type.h"

namespace generation {
namespace {

const platform::FileDialogRequest kTextFileDialog{
    .title = "", .filter = "文本文件(TXT)|*.txt", .initial_path = ""};

} // namespace

void MainWindow::on_main_batch_save_text_clicked() {
    // The choice is reset before the dialog opens, so closing it without a choice leaves both
    // flags unset and the save stops. If both flags are 1, space wins.
    batch_.separator = {};
    SeparatorWindow window(batch_.separator, this);
    window.exec();
    CodeSeparator mode;
    if (batch_.separator.g_separate_by_space == 1)
        mode = CodeSeparator::kSpace;
    else if (batch_.separator.g_separate_by_line == 1)
        mode = CodeSeparator::kLineBreak;
    else
        return;
    if (const std::optional<std::string> path = platform::dialogs().save_file(kTextFileDialog))
        save_checked_codes_as_text(mode, with_default_extension(*path, ".txt"));
}

void MainWindow::save_checked_codes_as_text(CodeSeparator mode, const std::string& path) {
    // Nothing is written and an error shows when no row is checked.
    const std::vector<std::string> codes = checked_batch_codes();
    if (codes.empty()) {
        platform::dialogs().message_box("没有选择要保存的条码！", "Zorvik:", platform::kError);
        return;
    }
    if (!write_file_or_report(path, code_list_bytes(codes, mode)))
        return;
    if (platform::dialogs().message_box("写出文件成功！您是否要打开查看？",
                                        "Zorvik:", platform::kYesNoQuestion) == platform::kYes)
        platform::desktop().open_file(path);
}

void MainWindow::on_main_batch_load_text_clicked() {
    if (const std::optional<std::string> path = platform::dialogs().open_file(kTextFileDialog))
        load_batch_codes_from_text(*path);
}

// The type follows the first code's length; the selection handlers do not run, so the
// captions and length limits of both pages stay as they were.
void MainWindow::load_batch_codes_from_text(const std::string& path) {
    const std::vector<std::string> pieces = read_code_list(path);
    // An empty read leaves the current list untouched.
    if (pieces.empty())
        return;
    c_.batch_list->clear_rows();
    if (const std::optional<symbols::SymbolType> type =
            symbols::symbol_type_from_full_length(platform::gbk_length(pieces.front()))) {
        preview_.g_symbol_type_name = std::string(symbols::kSymbolTypes[*type].name);
        c_.batch_type_combo->setCurrentIndex(*type);
        c_.type_combo->setCurrentIndex(*type);
    }
    fill_batch_list(pieces, c_.batch_type_combo->currentText());
}

} // namespace generation
