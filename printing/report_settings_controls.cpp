/*
 * Looks up the named controls of the report settings form by object name and widget type. It
 * gathers the pointers into one ReportSettingsControls, so the window reaches every control
 * through that struct instead of looking each one up again.
 */
#include "printing/report_settings_controls.h"

#include "common/form_loader.h"

namespace printing {

// Each field is filled by find_control from the form, a template type and an object name. The
// template type has to match the field's pointer type, so changing a control's kind in the form
// means changing both the field and the template argument here.
ReportSettingsControls find_report_settings_controls(QWidget* form) {
    using common::ColourPicker;
    using common::find_control;
    // C++ requires designated initializers to follow the declaration order of
    // ReportSettingsControls, so a new field goes in the same place here as in the struct. The
    // arrays are filled in index order: line_styles[0..3] are line styles 1 to 4, and row_colours
    // and column_colours each hold title, odd and even, the order the window relies on when it
    // reads and writes colours.
    return {
        .tabs = find_control<QTabWidget>(form, "选择夹1"),
        .save_settings = find_control<QCheckBox>(form, "保存配置"),
        .preview = find_control<QPushButton>(form, "打印预览"),
        .cancel = find_control<QPushButton>(form, "取消"),
        .title = find_control<QLineEdit>(form, "标题"),
        .header = find_control<QLineEdit>(form, "页眉"),
        .footer = find_control<QLineEdit>(form, "页脚"),
        .remark = find_control<QLineEdit>(form, "备注"),
        .title_font = find_control<QPushButton>(form, "字体"),
        .paper = find_control<QComboBox>(form, "纸张"),
        .portrait = find_control<QRadioButton>(form, "纸张方向0"),
        .landscape = find_control<QRadioButton>(form, "纸张方向1"),
        .line_styles = {find_control<QRadioButton>(form, "线型1"),
                        find_control<QRadioButton>(form, "类别2"),
                        find_control<QRadioButton>(form, "线型3"),
                        find_control<QRadioButton>(form, "线型4")},
        .page_number = find_control<QComboBox>(form, "页号位置"),
        .rows_per_page = find_control<QLineEdit>(form, "行数"),
        .font_size = find_control<QLineEdit>(form, "字体大小"),
        .centred = find_control<QCheckBox>(form, "居中打印"),
        .print_select_all = find_control<QCheckBox>(form, "打印列全选"),
        .print_columns = find_control<QListWidget>(form, "显示列表框"),
        .serial_column = find_control<QCheckBox>(form, "序号"),
        .formula_decimals = find_control<QLineEdit>(form, "新增列保留位数"),
        .formula_thousands = find_control<QCheckBox>(form, "列千分符选择框"),
        .custom_columns = find_control<QTreeWidget>(form, "自定义列表框"),
        .add_formula = find_control<QPushButton>(form, "添加"),
        .no_totals = find_control<QRadioButton>(form, "不打合计"),
        .totals = find_control<QRadioButton>(form, "打合计"),
        .statistics = find_control<QRadioButton>(form, "打统计"),
        .statistics_columns = find_control<QListWidget>(form, "统计列表框"),
        .statistics_select_all = find_control<QCheckBox>(form, "统计列全选"),
        .statistics_decimals = find_control<QLineEdit>(form, "统计行保留位数"),
        .statistics_thousands = find_control<QCheckBox>(form, "统计千分符选择框"),
        .default_colours = find_control<QCheckBox>(form, "默认色"),
        .builtin_colours = find_control<QCheckBox>(form, "自配色"),
        .custom_row_colours = find_control<QCheckBox>(form, "自定义行"),
        .custom_column_colours = find_control<QCheckBox>(form, "自定义列"),
        .row_colours = {find_control<ColourPicker>(form, "标题颜色"),
                        find_control<ColourPicker>(form, "奇行色"),
                        find_control<ColourPicker>(form, "偶行色")},
        .column_colours = {find_control<ColourPicker>(form, "标题颜色1"),
                           find_control<ColourPicker>(form, "奇列色"),
                           find_control<ColourPicker>(form, "偶列色")},
    };
}

} // namespace printing
