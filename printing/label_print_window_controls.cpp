/*
 * Looks up every control the print window uses in the loaded form by its object name and returns
 * them together as one struct. The window's handlers then reach each widget, menu action and popup
 * menu through c_ instead of searching the form again.
 */
#include "printing/label_print_window_controls.h"

#include "common/form_loader.h"

namespace printing {

// The form must already be loaded, because each control is found under it. The window calls this
// right after load_form, and every name here has to match an object name in that form exactly.
LabelPrintControls find_label_print_controls(QWidget* form) {
    using common::find_control;
    // Designated initializers must follow the declaration order of the LabelPrintControls members,
    // so a new control goes here at the same place it has in the struct. Actions and the popup
    // menu are found by name in the same way as widgets.
    return {
        .menu_bar = find_control<QMenuBar>(form, "菜单栏"),
        .print_all_action = find_control<QAction>(form, "打印菜单"),
        .print_page_action = find_control<QAction>(form, "打印当前页菜单"),
        .exit_action = find_control<QAction>(form, "退出菜单"),
        .help_action = find_control<QAction>(form, "获取帮助菜单"),
        .popup_menu = find_control<QMenu>(form, "右键"),
        .popup_print_page_action = find_control<QAction>(form, "右键打印当前页菜单"),
        .start_button = find_control<QPushButton>(form, "开始打印"),
        .exit_button = find_control<QPushButton>(form, "退出"),
        .zoom_combo = find_control<QComboBox>(form, "缩放组合框"),
        .button_line = find_control<QFrame>(form, "外形框1"),
        .panel = find_control<QTabWidget>(form, "新选择夹"),
        .border_check = find_control<QCheckBox>(form, "打印边框选择框"),
        .cut_lines_check = find_control<QCheckBox>(form, "打印裁切选择框"),
        .cut_points_check = find_control<QCheckBox>(form, "打印裁切点选择框"),
        .count_edit = find_control<QLineEdit>(form, "标签数量编辑框"),
        .tile_single_check = find_control<QCheckBox>(form, "单个平铺选择框"),
        .paper_combo = find_control<QComboBox>(form, "纸张组合框"),
        .paper_width_edit = find_control<QLineEdit>(form, "纸张宽度编辑框"),
        .paper_height_edit = find_control<QLineEdit>(form, "纸张高度编辑框"),
        .portrait_radio = find_control<QRadioButton>(form, "纵向单选框"),
        .landscape_radio = find_control<QRadioButton>(form, "横向单选框"),
        .gap_horizontal_edit = find_control<QLineEdit>(form, "水平间距编辑框"),
        .gap_vertical_edit = find_control<QLineEdit>(form, "垂直间距编辑框"),
        .margin_top_edit = find_control<QLineEdit>(form, "顶边位置编辑框"),
        .margin_left_edit = find_control<QLineEdit>(form, "左边位置编辑框"),
        .start_edit = find_control<QLineEdit>(form, "打印起始位置编辑框"),
        .horizontal_order_radio = find_control<QRadioButton>(form, "水平排列单选框"),
        .vertical_order_radio = find_control<QRadioButton>(form, "垂直排列单选框"),
        .mirror_check = find_control<QCheckBox>(form, "打印镜像选择框"),
        .page_tree = find_control<QTreeView>(form, "树型框1"),
        .background_label = find_control<QLabel>(form, "背景标签"),
        .preview_area = find_control<QWidget>(form, "图片框2"),
        .page_holder = find_control<QLabel>(form, "图片框1"),
        .hscroll = find_control<QScrollBar>(form, "横向滚动条"),
        .vscroll = find_control<QScrollBar>(form, "纵向滚动条"),
        .page_canvas = find_control<common::Canvas>(form, "预览画板"),
        .status_bar = find_control<common::PartStatusBar>(form, "状态条1"),
    };
}

} // namespace printing
