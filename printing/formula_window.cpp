/*
 * Provides the dialog that adds or edits a formula column, and the settings window's handlers for
 * those columns. After constructing the dialog, the caller runs on_formula_window_created() to
 * fill it before showing it. On OK the entry is checked in stages, the last being a test
 * evaluation through the shared evaluator, and the column is then written both to the settings'
 * custom_columns vector and to its tree list. Deletion erases from the vector by tree row, so the
 * two must stay in the same order.
 */
#include "printing/formula_window.h"

#include "common/form_loader.h"
#include "platform/dialogs.h"
#include "printing/report_formulas.h"
#include "printing/report_settings_window.h"

#include <QCoreApplication>

#include <algorithm>

namespace printing {
namespace {

std::string s(const QString& text) {
    return text.toStdString();
}

// The window keeps painting while a formula is checked; what the user does meanwhile waits.
bool keep_painting() {
    // Returning true means nothing here ever stops an evaluation; only the evaluator's own limits
    // can cut it off.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
}

// Opens the window modally over the settings window without blocking the caller.
void show_modal(FormulaWindow* window) {
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
}

} // namespace

FormulaWindow::FormulaWindow(ReportSettingsWindow& settings, FormulaWindowMode mode)
    : QWidget(&settings, Qt::Dialog), settings_(settings), mode_(mode),
      form_(common::load_form("formula_window", this)),
      name_edit_(common::find_control<QLineEdit>(form_, "新列名编辑框")),
      column_list_(common::find_control<QComboBox>(form_, "列内容")),
      formula_edit_(common::find_control<QLineEdit>(form_, "公式编辑框")),
      ok_(common::find_control<QPushButton>(form_, "确定")),
      cancel_(common::find_control<QPushButton>(form_, "取消")) {
    setObjectName(mode == FormulaWindowMode::kAdd ? "FormulaAddWindow" : "FormulaEditWindow");
    // Every close, including the early one in on_formula_window_created, frees the window, so a
    // pointer to it must not be used after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(mode == FormulaWindowMode::kAdd ? QStringLiteral("公式设置")
                                                   : QStringLiteral("修改公式设置"));
    setFixedSize(form_->size());
    // The result is ignored here; formula_passes_test calls start() again and reports a failure
    // through start_failure().
    report_formula_evaluator().start(); // set up by the time the formula is checked
    // activated fires even when the same item is picked again, so choosing a column twice inserts
    // its reference twice.
    connect(column_list_, &QComboBox::activated, this,
            [this](int index) { on_formula_column_selected(index); });
    connect(ok_, &QPushButton::clicked, this, [this] { on_formula_ok_clicked(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { on_formula_cancel_clicked(); });
}

bool FormulaWindow::on_formula_window_created() {
    QTreeWidget* list = settings_.controls().custom_columns;
    // Without a selected row, an edit window closes itself and returns false so that the caller
    // does not show it.
    if (mode_ == FormulaWindowMode::kEdit) {
        QTreeWidgetItem* selected = list->currentItem();
        if (selected == nullptr || !selected->isSelected()) {
            close();
            return false;
        }
        // The row locates the tree item to update, and the old name locates the vector entry in
        // change_column.
        editing_row_ = list->indexOfTopLevelItem(selected);
        editing_name_ = s(selected->text(0));
        name_edit_->setText(selected->text(0));
        formula_edit_->setText(selected->text(1));
    }
    column_list_->clear();
    for (const std::string& title : settings_.checked_print_columns())
        column_list_->addItem(QString::fromStdString(title));
    name_edit_->setFocus();
    return true;
}

void FormulaWindow::on_formula_column_selected(int index) {
    // The reference always goes at the end, wherever the cursor was: "a+" with column X becomes
    // "a+[X]"; end(false) puts the cursor after it with nothing selected.
    formula_edit_->setText(formula_edit_->text() + "[" + column_list_->itemText(index) + "]");
    formula_edit_->setFocus();
    formula_edit_->end(false);
}

bool FormulaWindow::check_entry() {
    // Only the first failing check shows a box: empty fields, then the formula test, then a
    // duplicate name.
    if (name_edit_->text().isEmpty() || formula_edit_->text().isEmpty()) {
        platform::dialogs().message_box("自定义列标题或者公式填写错误！", "提示", platform::kError);
        return false;
    }
    if (!formula_passes_test()) {
        formula_edit_->setFocus();
        return false;
    }
    const std::string name = s(name_edit_->text());
    // Keeping the same name in edit mode skips the duplicate check, which would otherwise match
    // the column's own row.
    const bool renamed = mode_ == FormulaWindowMode::kAdd || name != editing_name_;
    if (renamed && settings_.column_name_exists(name)) {
        platform::dialogs().message_box("存在同名列！", "错误", platform::kError);
        return false;
    }
    return true;
}

// Evaluates the formula's test expression; a box tells why it does not pass.
bool FormulaWindow::formula_passes_test() {
    const std::optional<std::string> test = build_formula_test_expression(s(formula_edit_->text()));
    FormulaEvaluator& evaluator = report_formula_evaluator();
    // Passing needs a test expression, a running evaluator and non-empty text; a failure, a
    // non-finite number or an interruption all give empty text.
    const bool passed =
        test && evaluator.start() && !evaluator.evaluate(*test, keep_painting).text.empty();
    // A start failure gets its own box in place of the generic one; with no test expression,
    // start() is never called and only the generic box appears.
    if (test && !evaluator.start_failure().empty())
        platform::dialogs().message_box(evaluator.start_failure(), "错误", platform::kError);
    else if (!passed)
        platform::dialogs().message_box("公式设置有误！", "提示", platform::kInformation);
    return passed;
}

void FormulaWindow::on_formula_ok_clicked() {
    if (!check_entry())
        return;
    if (mode_ == FormulaWindowMode::kAdd)
        add_column();
    else
        change_column();
    close();
}

void FormulaWindow::add_column() {
    const FormulaColumn column{s(name_edit_->text()), s(formula_edit_->text())};
    // Appending to the vector and to the tree together keeps row i of the tree matching entry i of
    // the vector.
    settings_.custom_columns().push_back(column);
    new QTreeWidgetItem(settings_.controls().custom_columns,
                        {name_edit_->text(), formula_edit_->text()});
}

void FormulaWindow::change_column() {
    std::vector<FormulaColumn>& columns = settings_.custom_columns();
    const auto pair = std::find_if(columns.begin(), columns.end(),
                                   [&](const FormulaColumn& c) { return c.name == editing_name_; });
    // With no entry under the old name, only the tree row changes.
    if (pair != columns.end())
        *pair = {s(name_edit_->text()), s(formula_edit_->text())};
    if (QTreeWidgetItem* row = settings_.controls().custom_columns->topLevelItem(editing_row_)) {
        row->setText(0, name_edit_->text());
        row->setText(1, formula_edit_->text());
    }
    // Runs only after both the vector entry and the tree row hold the new name and formula.
    settings_.rebuild_statistics_columns();
}

// The settings window's side of the formula columns.

void ReportSettingsWindow::on_report_settings_add_formula_clicked() {
    auto* window = new FormulaWindow(*this, FormulaWindowMode::kAdd);
    // Add mode always returns true here, so the window is shown without checking.
    window->on_formula_window_created();
    show_modal(window);
}

void ReportSettingsWindow::on_report_settings_custom_list_right_clicked(const QPoint& at) {
    context_menu_.popup(c_.custom_columns->viewport()->mapToGlobal(at));
}

void ReportSettingsWindow::on_report_settings_modify_formula_selected() {
    auto* window = new FormulaWindow(*this, FormulaWindowMode::kEdit);
    if (window->on_formula_window_created())
        show_modal(window);
}

void ReportSettingsWindow::on_report_settings_delete_column_selected() {
    QTreeWidgetItem* selected = c_.custom_columns->currentItem();
    if (selected == nullptr || !selected->isSelected()) {
        platform::dialogs().message_box("没有选择任何要删除的列名！", "提示",
                                        platform::kInformation);
        return;
    }
    const QString name = selected->text(0);
    // Walking backwards keeps takeItem from shifting the indices that are still to be visited.
    for (int i = c_.statistics_columns->count() - 1; i >= 0; --i)
        if (c_.statistics_columns->item(i)->text() == name)
            delete c_.statistics_columns->takeItem(i);
    const int row = c_.custom_columns->indexOfTopLevelItem(selected);
    // Relies on the tree rows and the vector being in the same order.
    custom_columns_.erase(custom_columns_.begin() + row);
    delete selected;
}

bool ReportSettingsWindow::column_name_exists(const std::string& name) const {
    const QString wanted = QString::fromStdString(name);
    // Both the print columns and the custom column names count, compared as exact text.
    for (int i = 0; i < c_.print_columns->count(); ++i)
        if (c_.print_columns->item(i)->text() == wanted)
            return true;
    for (int i = 0; i < c_.custom_columns->topLevelItemCount(); ++i)
        if (c_.custom_columns->topLevelItem(i)->text(0) == wanted)
            return true;
    return false;
}

} // namespace printing
