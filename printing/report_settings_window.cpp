/*
 * Builds the report settings window from a loaded form. It fills its column lists from the source
 * list's header, keeps the chosen settings in the current user's registry, and turns the controls
 * into a checked ReportRequest that it hands to build_report_preview.
 * open_report_settings_for_list keeps at most one window in report_state(). It records the source
 * list there before construction, because on_report_settings_window_created reads it. The four
 * colour check boxes are kept mutually exclusive by their click handlers. The statistics list is
 * rebuilt from the checked print columns and custom columns each time its tab is shown.
 */
#include "printing/report_settings_window.h"

#include "common/form_loader.h"
#include "common/number_text.h"
#include "platform/registry.h"
#include "printing/line_style_pictures.h"
#include "printing/report_engine_window.h"
#include "printing/report_page_text.h"
#include "printing/report_state.h"

#include <QApplication>
#include <QHeaderView>

#include <algorithm>
#include <cmath>

namespace printing {
namespace {

// Every registry read and write below goes to this one key under the current user.
constexpr std::string_view kSettingsKey = "software\\打印设置";
// Converts points to grid units, truncated by the int casts that use it. A 9-point list font
// becomes 29.7, stored as 29, and a 16-point title font becomes 52.8, stored as 52.
constexpr double kGridUnitsPerPoint = 3.3;
// Scheme 1 always uses this title colour and kBuiltinRowColour for odd rows, with the even colour
// left 0.
constexpr common::Colour kBuiltinTitleColour = common::make_colour(222, 223, 206);
constexpr common::Colour kBuiltinRowColour = common::make_colour(239, 239, 222);

// QString::fromStdString reads the bytes as UTF-8, and toStdString writes UTF-8, so registry texts
// and list titles keep their Chinese characters.
QString q(const std::string& text) {
    return QString::fromStdString(text);
}
std::string s(const QString& text) {
    return text.toStdString();
}

// The settings as the registry keeps them.
std::string read_text(std::string_view name) {
    return platform::registry_read_text(platform::RegistryHive::kCurrentUser, kSettingsKey, name);
}
long long read_number(std::string_view name) {
    return platform::registry_read_number(platform::RegistryHive::kCurrentUser, kSettingsKey, name);
}
// Flags are stored as the texts "真" and "假"; any text other than "真" reads as false.
bool read_flag(std::string_view name) {
    return read_text(name) == "真";
}
void write_text(std::string_view name, const QString& value) {
    platform::registry_write_text(platform::RegistryHive::kCurrentUser, kSettingsKey, name,
                                  s(value));
}
void write_number(std::string_view name, long long value) {
    platform::registry_write_number(platform::RegistryHive::kCurrentUser, kSettingsKey, name,
                                    value);
}
void write_flag(std::string_view name, bool value) {
    write_text(name, value ? "真" : "假");
}

// A decimals box: a number that is not one reads 0; the count is truncated toward zero.
std::optional<int> decimals_of(const QLineEdit* box) {
    // The range is -3 to 3, widened by kNumberTolerance so a value a hair past 3 still passes and
    // truncates to 3. For example, "2.7" gives 2, "-2.9" gives -2, and "4" or "-3.5" give nullopt.
    const double value = common::leading_number(s(box->text()));
    if (value > 3 + common::kNumberTolerance || value < -3 - common::kNumberTolerance)
        return std::nullopt;
    return static_cast<int>(value);
}

// Returns the texts of the checked items in list order; an empty vector when none are checked.
std::vector<std::string> checked_texts(const QListWidget* list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            texts.push_back(s(list->item(i)->text()));
    return texts;
}

void add_unchecked(QListWidget* list, const QString& text) {
    // Passing the list to the constructor inserts the item at its end, and the list owns it.
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
}

void check_all(QListWidget* list, bool checked) {
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

} // namespace

// c_ is found through form_, and both actions are added to context_menu_. Members initialize in
// declaration order, so form_ must be declared before c_, and context_menu_ before both actions.
ReportSettingsWindow::ReportSettingsWindow()
    : QWidget(nullptr, Qt::Window), form_(common::load_form("report_settings_window", this)),
      c_(find_report_settings_controls(form_)), context_menu_(QStringLiteral("右键菜单"), this),
      modify_action_(context_menu_.addAction(QStringLiteral("修改"))),
      delete_action_(context_menu_.addAction(QStringLiteral("删除"))) {
    setObjectName("ReportSettingsWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(form_->windowTitle());
    setFixedSize(form_->size());
    // Every picker starts white; restore_settings may overwrite these colours afterwards.
    for (auto* picker : c_.row_colours)
        picker->set_colour(common::kWhite);
    for (auto* picker : c_.column_colours)
        picker->set_colour(common::kWhite);
    // Without CustomContextMenu the list never emits customContextMenuRequested, which the
    // modify/delete menu hangs on.
    c_.custom_columns->setContextMenuPolicy(Qt::CustomContextMenu);
    draw_line_style_pictures();
    connect_handlers();
}

// Each lambda is connected with this as context, so Qt drops the connections when the window is
// destroyed.
void ReportSettingsWindow::connect_handlers() {
    connect(c_.preview, &QPushButton::clicked, this,
            [this] { on_report_settings_preview_clicked(); });
    connect(c_.cancel, &QPushButton::clicked, this,
            [this] { on_report_settings_cancel_clicked(); });
    connect(c_.title_font, &QPushButton::clicked, this,
            [this] { on_report_settings_title_font_clicked(); });
    connect(c_.tabs, &QTabWidget::currentChanged, this,
            [this](int page) { on_report_settings_tab_changed(page); });
    connect(c_.default_colours, &QCheckBox::clicked, this,
            [this] { on_report_settings_default_colours_clicked(); });
    connect(c_.builtin_colours, &QCheckBox::clicked, this,
            [this] { on_report_settings_builtin_colours_clicked(); });
    connect(c_.custom_row_colours, &QCheckBox::clicked, this,
            [this] { on_report_settings_custom_row_colours_clicked(); });
    connect(c_.custom_column_colours, &QCheckBox::clicked, this,
            [this] { on_report_settings_custom_column_colours_clicked(); });
    connect(c_.no_totals, &QRadioButton::clicked, this,
            [this] { on_report_settings_no_totals_clicked(); });
    connect(c_.totals, &QRadioButton::clicked, this,
            [this] { on_report_settings_totals_clicked(); });
    connect(c_.statistics, &QRadioButton::clicked, this,
            [this] { on_report_settings_statistics_clicked(); });
    connect(c_.print_select_all, &QCheckBox::clicked, this,
            [this] { on_report_settings_print_select_all_clicked(); });
    connect(c_.statistics_select_all, &QCheckBox::clicked, this,
            [this] { on_report_settings_statistics_select_all_clicked(); });
    connect(c_.add_formula, &QPushButton::clicked, this,
            [this] { on_report_settings_add_formula_clicked(); });
    connect(c_.custom_columns, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { on_report_settings_custom_list_right_clicked(at); });
    connect(modify_action_, &QAction::triggered, this,
            [this] { on_report_settings_modify_formula_selected(); });
    connect(delete_action_, &QAction::triggered, this,
            [this] { on_report_settings_delete_column_selected(); });
}

void ReportSettingsWindow::draw_line_style_pictures() {
    // Styles are 1-based, and the buttons are indexed style - 1; the icon size is taken from the
    // picture so it shows unscaled.
    for (int style = 1; style <= 4; ++style) {
        const QImage picture = line_style_picture(style);
        c_.line_styles[style - 1]->setIcon(QIcon(QPixmap::fromImage(picture)));
        c_.line_styles[style - 1]->setIconSize(picture.size());
    }
}

void ReportSettingsWindow::on_report_settings_window_created() {
    const QWidget* active = QApplication::activeWindow();
    // When the print preview is the active window, the method returns at once. Both column lists
    // then stay empty and no saved settings are restored.
    if (active != nullptr && active->windowTitle() == QString::fromUtf8(kPrintPreviewTitle))
        return;
    const QAbstractItemView* list = report_state().source_list;
    if (list != nullptr && list->model() != nullptr) {
        const QAbstractItemModel& model = *list->model();
        // Adds one checked item per model column, in column order, with its header text trimmed.
        // Because of this order, a row index in print_columns equals the model column index that
        // read_report_request sends.
        for (int c = 0; c < model.columnCount(); ++c) {
            auto* item = new QListWidgetItem(
                model.headerData(c, Qt::Horizontal).toString().trimmed(), c_.print_columns);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
    }
    // The statistics list starts with every checked print column, each one unchecked.
    fill_checked_print_columns_into_statistics();
    custom_columns_.clear();
    // Settings are restored only when the last save_settings ran with the save box checked and
    // wrote "ID" as 1.
    if (read_number("ID") == 1)
        restore_settings();
    c_.title->setFocus();
}

void ReportSettingsWindow::fill_checked_print_columns_into_statistics() {
    // Clearing first replaces the whole list, so any statistics checks made earlier are lost.
    c_.statistics_columns->clear();
    for (const std::string& text : checked_print_columns())
        add_unchecked(c_.statistics_columns, q(text));
}

std::vector<std::string> ReportSettingsWindow::checked_print_columns() const {
    return checked_texts(c_.print_columns);
}

// QAbstractButton::setChecked does not emit clicked. So after each colour box is checked, its
// handler is called directly to uncheck the other boxes and set which pickers are enabled. The
// picker colours are restored last, after those handlers run.
void ReportSettingsWindow::restore_settings() {
    c_.title->setText(q(read_text("标题")));
    c_.header->setText(q(read_text("页眉")));
    c_.footer->setText(q(read_text("页脚")));
    c_.remark->setText(q(read_text("备注")));
    c_.page_number->setCurrentIndex(static_cast<int>(read_number("页号位置")));
    c_.paper->setCurrentIndex(static_cast<int>(read_number("纸张")));
    c_.font_size->setText(q(read_text("字体大小")));
    c_.rows_per_page->setText(q(read_text("每页行数")));
    c_.serial_column->setChecked(read_flag("增加序号"));
    (read_number("纸张方向") != 0 ? c_.landscape : c_.portrait)->setChecked(true);
    c_.centred->setChecked(read_flag("居中打印"));
    if (read_flag("默认色")) {
        c_.default_colours->setChecked(true);
        on_report_settings_default_colours_clicked();
    } else if (read_flag("自配色")) {
        c_.builtin_colours->setChecked(true);
        on_report_settings_builtin_colours_clicked();
    }
    if (read_flag("自定义行")) {
        c_.custom_row_colours->setChecked(true);
        on_report_settings_custom_row_colours_clicked();
    } else if (read_flag("自定义列")) {
        c_.custom_column_colours->setChecked(true);
        on_report_settings_custom_column_colours_clicked();
    }
    // Registry names for the pickers by index: title, odd, even, for rows and for columns.
    const std::array<const char*, 3> row_names{"行标", "奇行", "偶行"};
    const std::array<const char*, 3> column_names{"列标", "奇列", "偶列"};
    for (std::size_t i = 0; i < 3; ++i) {
        c_.row_colours[i]->set_colour(static_cast<common::Colour>(read_number(row_names[i])));
        c_.column_colours[i]->set_colour(static_cast<common::Colour>(read_number(column_names[i])));
    }
}

void ReportSettingsWindow::save_settings() {
    // With the box unchecked only "ID" is set to 0; the older values stay in the registry but are
    // no longer restored.
    if (!c_.save_settings->isChecked()) {
        write_number("ID", 0);
        return;
    }
    write_number("ID", 1);
    write_text("标题", c_.title->text());
    write_text("页眉", c_.header->text());
    write_text("页脚", c_.footer->text());
    write_text("备注", c_.remark->text());
    write_number("页号位置", c_.page_number->currentIndex());
    write_number("纸张", c_.paper->currentIndex());
    write_text("字体大小", c_.font_size->text());
    write_text("每页行数", c_.rows_per_page->text());
    write_flag("增加序号", c_.serial_column->isChecked());
    write_flag("居中打印", c_.centred->isChecked());
    write_number("纸张方向", c_.portrait->isChecked() ? 0 : 1);
    write_flag("默认色", c_.default_colours->isChecked());
    write_flag("自配色", c_.builtin_colours->isChecked());
    write_flag("自定义行", c_.custom_row_colours->isChecked());
    write_flag("自定义列", c_.custom_column_colours->isChecked());
    write_number("行标", c_.row_colours[0]->colour());
    write_number("奇行", c_.row_colours[1]->colour());
    write_number("偶行", c_.row_colours[2]->colour());
    write_number("列标", c_.column_colours[0]->colour());
    write_number("奇列", c_.column_colours[1]->colour());
    write_number("偶列", c_.column_colours[2]->colour());
}

// Shows the message, switches to the tab page that holds the faulty control (0 basic, 1 rows and
// columns, 2 statistics and colours) and focuses that control when one is given. It always returns
// false.
bool ReportSettingsWindow::refuse(const char* text, int style, const char* caption, int page,
                                  QWidget* focus) {
    platform::dialogs().message_box(text, caption, style);
    c_.tabs->setCurrentIndex(page);
    if (focus != nullptr)
        focus->setFocus();
    return false;
}

void ReportSettingsWindow::on_report_settings_preview_clicked() {
    if (std::optional<ReportRequest> request = read_report_request())
        build_report_preview(*request);
}

// Checks run in a fixed order: both decimals boxes, then the "|" counts, then the settings are
// saved, then print columns and statistics columns are checked. So a refusal for missing columns
// still leaves the settings saved.
std::optional<ReportRequest> ReportSettingsWindow::read_report_request() {
    using platform::kError;
    using platform::kInformation;
    ReportRequest request;
    request.header_parts = split_header_parts(s(c_.header->text()));
    request.footer_parts = split_header_parts(s(c_.footer->text()));
    const std::optional<int> statistics_decimals = decimals_of(c_.statistics_decimals);
    if (!statistics_decimals) {
        refuse("统计行保留位数的设置范围为-3到3之间！", kInformation, "提示", 2,
               c_.statistics_decimals);
        return std::nullopt;
    }
    const std::optional<int> formula_decimals = decimals_of(c_.formula_decimals);
    if (!formula_decimals) {
        refuse("新增列保留位数的设置范围为-3到3之间！", kInformation, "提示", 1,
               c_.formula_decimals);
        return std::nullopt;
    }
    // More than three "|" would make more than four parts; for example "a|b|c|d|e" has four bars
    // and is refused.
    if (c_.header->text().count('|') > 3) {
        refuse("页眉中设置的“|”不能多于3个！", kInformation, "提示", 0, c_.header);
        return std::nullopt;
    }
    if (c_.footer->text().count('|') > 3) {
        refuse("页脚中设置的“|”不能多于3个！", kInformation, "提示", 0, c_.footer);
        return std::nullopt;
    }
    save_settings();
    for (int i = 0; i < c_.print_columns->count(); ++i)
        if (c_.print_columns->item(i)->checkState() == Qt::Checked)
            request.print_columns.push_back(i);
    if (request.print_columns.empty()) {
        refuse("没有选择要进行打印的列！", kError, "错误", 1, nullptr);
        return std::nullopt;
    }
    // The last checked button wins; with none checked the style stays at the default 1.
    for (int style = 1; style <= 4; ++style)
        if (c_.line_styles[style - 1]->isChecked())
            request.line_style = style;
    // Rows per page below 0 and font sizes below 1 count as empty.
    const int rows = static_cast<int>(common::leading_number(s(c_.rows_per_page->text())));
    // A leading number below 0 becomes 0, meaning automatic. For example, "-5" gives 0 and "25.9"
    // gives 25.
    request.rows_per_page = std::max(rows, 0);
    // With no colour box checked, request.colours keeps its defaults, which is scheme 0 with all
    // colours 0.
    if (c_.default_colours->isChecked())
        request.colours = {0, 0, 0, 0};
    else if (c_.builtin_colours->isChecked())
        request.colours = {1, kBuiltinTitleColour, kBuiltinRowColour, 0};
    else if (c_.custom_row_colours->isChecked())
        request.colours = {2, c_.row_colours[0]->colour(), c_.row_colours[1]->colour(),
                           c_.row_colours[2]->colour()};
    else if (c_.custom_column_colours->isChecked())
        request.colours = {3, c_.column_colours[0]->colour(), c_.column_colours[1]->colour(),
                           c_.column_colours[2]->colour()};
    // Statistics takes precedence over the record count when both buttons report checked.
    request.totals_mode = c_.statistics->isChecked() ? TotalsMode::kStatistics
                          : c_.totals->isChecked()   ? TotalsMode::kRecordCount
                                                     : TotalsMode::kNone;
    if (request.totals_mode == TotalsMode::kStatistics) {
        // Statistics columns are sent by their texts, which are print column titles and custom
        // column names, not by index.
        request.statistics_columns = checked_texts(c_.statistics_columns);
        if (request.statistics_columns.empty()) {
            refuse("没有选择要进行统计的列！", kError, "错误", 2, nullptr);
            return std::nullopt;
        }
    }
    const double typed_size = common::leading_number(s(c_.font_size->text()));
    const QAbstractItemView* list = report_state().source_list;
    const double list_points = list != nullptr ? list->font().pointSizeF() : 9;
    // An empty box or a value below 1 falls back to the source list's font. For example, a 9-point
    // list gives int(29.7) = 29, and "12.8" typed gives 12.
    request.font_size = static_cast<int>(c_.font_size->text().isEmpty() || typed_size < 1
                                             ? list_points * kGridUnitsPerPoint
                                             : typed_size);
    request.page_number_position = c_.page_number->currentIndex();
    // The chosen title font's point size is converted to grid units here; a 16-point font gives
    // 52.
    request.title_font = {title_font_.face, title_font_.colour, title_font_.bold,
                          static_cast<int>(title_font_.size * kGridUnitsPerPoint)};
    request.report_title = s(c_.title->text());
    request.serial_column = c_.serial_column->isChecked();
    request.landscape = !c_.portrait->isChecked();
    request.paper = c_.paper->currentIndex();
    request.statistics_decimals = *statistics_decimals;
    request.formula_decimals = *formula_decimals;
    request.statistics_thousands = c_.statistics_thousands->isChecked();
    request.formula_thousands = c_.formula_thousands->isChecked();
    request.centred = c_.centred->isChecked();
    request.remark = s(c_.remark->text());
    request.custom_columns = custom_columns_;
    return request;
}

void ReportSettingsWindow::on_report_settings_title_font_clicked() {
    // The title font changes only when the dialog returns a choice; cancelling keeps the old one.
    if (std::optional<platform::FontChoice> chosen = platform::dialogs().choose_font(title_font_))
        title_font_ = *chosen;
}

void ReportSettingsWindow::on_report_settings_tab_changed(int page) {
    // Only the statistics tab (index 2) triggers a rebuild, so that list follows the print columns
    // and custom columns as they are when the tab is shown.
    if (page == 2)
        rebuild_statistics_columns();
}

void ReportSettingsWindow::rebuild_statistics_columns() {
    fill_checked_print_columns_into_statistics();
    // Custom columns are added by the text in their first tree column, unchecked, after the print
    // columns.
    for (int i = 0; i < c_.custom_columns->topLevelItemCount(); ++i)
        add_unchecked(c_.statistics_columns, c_.custom_columns->topLevelItem(i)->text(0));
    // Select-all applies to the new list, because the rebuild dropped any earlier checks.
    if (c_.statistics_select_all->isChecked())
        check_all(c_.statistics_columns, true);
}

void ReportSettingsWindow::enable_pickers(const std::array<common::ColourPicker*, 3>& pickers,
                                          bool enabled) {
    for (auto* picker : pickers)
        picker->setEnabled(enabled);
}

void ReportSettingsWindow::on_report_settings_default_colours_clicked() {
    // Unchecking this box does nothing, so all four colour boxes can end up unchecked.
    // read_report_request then sends scheme 0, the same as default colours.
    if (!c_.default_colours->isChecked())
        return;
    c_.builtin_colours->setChecked(false);
    c_.custom_row_colours->setChecked(false);
    c_.custom_column_colours->setChecked(false);
    enable_pickers(c_.row_colours, false);
    enable_pickers(c_.column_colours, false);
}

void ReportSettingsWindow::on_report_settings_builtin_colours_clicked() {
    if (!c_.builtin_colours->isChecked())
        return;
    enable_pickers(c_.row_colours, false);
    enable_pickers(c_.column_colours, false);
    c_.custom_row_colours->setChecked(false);
    c_.custom_column_colours->setChecked(false);
    c_.default_colours->setChecked(false);
}

void ReportSettingsWindow::on_report_settings_custom_row_colours_clicked() {
    const bool checked = c_.custom_row_colours->isChecked();
    // The row pickers follow this box's state in both directions; the column pickers are only
    // disabled, never enabled, here.
    if (checked) {
        c_.custom_column_colours->setChecked(false);
        enable_pickers(c_.column_colours, false);
        c_.default_colours->setChecked(false);
        c_.builtin_colours->setChecked(false);
    }
    enable_pickers(c_.row_colours, checked);
}

void ReportSettingsWindow::on_report_settings_custom_column_colours_clicked() {
    const bool checked = c_.custom_column_colours->isChecked();
    if (checked) {
        c_.custom_row_colours->setChecked(false);
        enable_pickers(c_.row_colours, false);
        c_.default_colours->setChecked(false);
        c_.builtin_colours->setChecked(false);
    }
    enable_pickers(c_.column_colours, checked);
}

void ReportSettingsWindow::enable_statistics(bool enabled) {
    c_.statistics_columns->setEnabled(enabled);
    c_.statistics_select_all->setEnabled(enabled);
    c_.statistics_decimals->setEnabled(enabled);
}

void ReportSettingsWindow::on_report_settings_print_select_all_clicked() {
    // When checked, every print column becomes checked, and the statistics list is refilled with
    // all of them, unchecked. When unchecked, the statistics list is left empty. Custom columns
    // are not added here; they come back on the next switch to tab 2.
    const bool checked = c_.print_select_all->isChecked();
    check_all(c_.print_columns, checked);
    c_.statistics_columns->clear();
    if (checked)
        for (int i = 0; i < c_.print_columns->count(); ++i)
            add_unchecked(c_.statistics_columns, c_.print_columns->item(i)->text());
}

void ReportSettingsWindow::on_report_settings_statistics_select_all_clicked() {
    check_all(c_.statistics_columns, c_.statistics_select_all->isChecked());
}

void ReportSettingsWindow::show_again() {
    // The window always reopens on the first tab.
    c_.tabs->setCurrentIndex(0);
    show();
}

// Keeps one settings window through report_state().settings. When one is already open it is
// brought forward, and the new window, list and texts are ignored.
ReportSettingsWindow* open_report_settings_for_list(QWidget* window, QAbstractItemView* list,
                                                    const std::string& title,
                                                    const std::string& header,
                                                    const std::string& footer,
                                                    const std::string& remark) {
    ReportState& state = report_state();
    if (ReportSettingsWindow* open = state.settings) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    // The window and list are stored before construction, because
    // on_report_settings_window_created reads source_list to fill the print columns.
    state.source_window = window;
    state.source_list = list;
    auto* settings = new ReportSettingsWindow();
    state.settings = settings;
    // Closing the list's window closes its settings: no setup outlives its list.
    if (window != nullptr)
        QObject::connect(window, &QObject::destroyed, settings, &QWidget::close);
    // The texts are set after this call so the caller's title, header, footer and remark replace
    // any values restored from the registry.
    settings->on_report_settings_window_created();
    ReportSettingsControls& c = settings->controls();
    c.title->setText(q(title));
    c.header->setText(q(header));
    c.footer->setText(q(footer));
    c.remark->setText(q(remark));
    settings->show();
    return settings;
}

} // namespace printing
