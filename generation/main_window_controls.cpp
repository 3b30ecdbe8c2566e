/*
 * Builds a MainControls by looking up each widget of the loaded form by its object name and
 * expected class. The lookup runs once, and every handler of the main window then reaches its
 * widgets through the returned pointers. Renaming a widget in the window definition therefore
 * means changing its string here as well.
 */
#include "generation/main_window_controls.h"

#include "common/form_loader.h"

namespace generation {

MainControls find_main_controls(QWidget* form) {
    using common::find_control;
    // Value-initialising with {} makes every pointer null before the lookups fill them.
    MainControls c{};
    c.title_label = find_control<common::TransparentLabel>(form, "透明标签3");
    c.notice_label = find_control<common::TransparentLabel>(form, "透明标签2");
    c.help_button = find_control<QToolButton>(form, "图形按钮1");
    c.minimise_button = find_control<QToolButton>(form, "图形按钮2");
    c.close_button = find_control<QToolButton>(form, "图形按钮3");
    c.about_label = find_control<common::TransparentLabel>(form, "状版权框");
    c.web_link = find_control<common::HyperlinkLabel>(form, "超级链接框1");
    c.status_bar = find_control<common::PartStatusBar>(form, "状态条1");
    c.pages = find_control<QTabWidget>(form, "新选择夹1");

    // These are the single-code page controls. The batch handlers keep type_combo in step with
    // batch_type_combo.
    c.type_combo = find_control<QComboBox>(form, "条码类型组合框1");
    c.digits_group = find_control<QGroupBox>(form, "分组框2");
    c.digits_edit = find_control<QLineEdit>(form, "条码字符编辑框");
    c.check_digit_label = find_control<QLabel>(form, "校验码标签");
    c.preview_button = find_control<QPushButton>(form, "超级按钮1");
    c.add_to_database_button = find_control<QPushButton>(form, "超级按钮11");
    c.show_digits_check = find_control<QCheckBox>(form, "显示字符选择框");
    c.quiet_zone_marks_check = find_control<QCheckBox>(form, "显示静区标志选择框");
    c.show_border_check = find_control<QCheckBox>(form, "显示边框选择框");
    c.magnification_combo = find_control<QComboBox>(form, "放大系数组合框");
    c.bar_height_edit = find_control<QLineEdit>(form, "条码高编辑框");
    c.apply_height_button = find_control<QPushButton>(form, "按钮1");
    c.digit_font_combo = find_control<QComboBox>(form, "字体组合框");
    c.colour_picker = find_control<common::ColourPicker>(form, "颜色选择器1");
    c.top_text_edit = find_control<QLineEdit>(form, "顶部文字编辑框");
    c.bottom_text_edit = find_control<QLineEdit>(form, "底部文字编辑框");
    c.text_font_combo = find_control<QComboBox>(form, "字体组合框1");

    // These are the batch page controls. The three radio buttons choose the BatchMode in
    // generate_batch_codes.
    c.batch_type_combo = find_control<QComboBox>(form, "条码类型组合框2");
    c.start_group = find_control<QGroupBox>(form, "分组框3");
    c.start_edit = find_control<QLineEdit>(form, "起始编辑框");
    c.start_check_digit_label = find_control<QLabel>(form, "校验码标签1");
    c.increasing_radio = find_control<QRadioButton>(form, "递增单选框");
    c.decreasing_radio = find_control<QRadioButton>(form, "递减单选框");
    c.copy_radio = find_control<QRadioButton>(form, "复制单选框");
    c.shuffle_check = find_control<QCheckBox>(form, "打乱选择框");
    c.count_edit = find_control<QLineEdit>(form, "数量编辑框");
    c.generate_button = find_control<QPushButton>(form, "生成");
    c.clear_button = find_control<QPushButton>(form, "按钮5");
    c.batch_list = find_control<common::RowListView>(form, "超级列表框1");
    c.batch_add_button = find_control<QPushButton>(form, "超级按钮8");
    c.batch_print_button = find_control<QPushButton>(form, "超级按钮6");
    c.save_text_button = find_control<QPushButton>(form, "超级按钮2");
    c.load_text_button = find_control<QPushButton>(form, "超级按钮3");

    // The last group holds the canvases and the database, picture and print buttons under the
    // preview.
    c.preview_canvas = find_control<common::Canvas>(form, "画板1");
    c.drawing_canvas = find_control<common::Canvas>(form, "画板4");
    c.picture_canvas = find_control<common::Canvas>(form, "画板2");
    c.spare_canvas = find_control<common::Canvas>(form, "画板3");
    c.size_label = find_control<QLabel>(form, "尺寸标签");
    c.manage_database_button = find_control<QPushButton>(form, "超级按钮4");
    c.query_database_button = find_control<QPushButton>(form, "超级按钮5");
    c.save_picture_button = find_control<QPushButton>(form, "超级按钮7");
    c.print_button = find_control<QPushButton>(form, "超级按钮9");
    return c;
}

} // namespace generation
