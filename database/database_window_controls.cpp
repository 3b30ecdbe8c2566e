/*
 * Builds the DatabaseControls table for the database window's form by looking up each control by
 * its object name and its expected type through find_control, one call per field. The names are
 * the form's own, so renaming a control in the form needs the same name here.
 */
#include "database/database_window_controls.h"

#include "common/form_loader.h"

namespace database {

DatabaseControls find_database_controls(QWidget* form) {
    using common::find_control;
    // Value-initialised, so every pointer starts null before its lookup.
    DatabaseControls c{};
    c.type_combo = find_control<QComboBox>(form, "组合框1");
    c.code_edit = find_control<QLineEdit>(form, "条码号码");
    c.find_number_button = find_control<QPushButton>(form, "号码查询");
    c.manufacturer_edit = find_control<QLineEdit>(form, "厂商识别代码");
    c.picture_box = find_control<common::PictureBox>(form, "图片框11");
    c.no_picture_label = find_control<common::TransparentLabel>(form, "透明标签6");
    c.set_picture_button = find_control<QPushButton>(form, "载入图片");
    c.product_number_edit = find_control<QLineEdit>(form, "产品编号");
    c.product_name_edit = find_control<QLineEdit>(form, "产品名称");
    c.origin_edit = find_control<QLineEdit>(form, "产品产地");
    c.grade_edit = find_control<QLineEdit>(form, "等级");
    c.quantity_edit = find_control<QLineEdit>(form, "数量");
    c.entry_date_edit = find_control<QDateEdit>(form, "进库日期");
    c.retail_price_edit = find_control<QLineEdit>(form, "零售价格");
    c.wholesale_price_edit = find_control<QLineEdit>(form, "批发价格");
    c.renminbi_radio = find_control<QRadioButton>(form, "人民币");
    c.dollar_radio = find_control<QRadioButton>(form, "美元");
    c.remark_edit = find_control<QLineEdit>(form, "备注");
    c.fuzzy_search_check = find_control<QCheckBox>(form, "模糊查找");
    c.search_product_number_button = find_control<QPushButton>(form, "产品编号查询");
    c.search_product_name_button = find_control<QPushButton>(form, "产品名称查询");
    c.search_origin_button = find_control<QPushButton>(form, "产品产地查询");
    c.search_grade_button = find_control<QPushButton>(form, "等级查询");
    c.search_quantity_button = find_control<QPushButton>(form, "数量查询");
    c.search_entry_date_button = find_control<QPushButton>(form, "日期查询");
    c.search_retail_price_button = find_control<QPushButton>(form, "价格查询");
    c.search_missing_price_button = find_control<QPushButton>(form, "没价格查询");
    c.add_button = find_control<QPushButton>(form, "添加");
    c.modify_button = find_control<QPushButton>(form, "修改");
    c.delete_button = find_control<QPushButton>(form, "删除");
    c.print_code_button = find_control<QPushButton>(form, "打印5");
    c.print_report_button = find_control<QPushButton>(form, "打印1");
    c.export_button = find_control<QPushButton>(form, "导出报表");
    c.old_password_edit = find_control<QLineEdit>(form, "旧密码");
    c.new_password_edit = find_control<QLineEdit>(form, "新密码");
    c.repeat_password_edit = find_control<QLineEdit>(form, "重复");
    // The numbered generic names from here to the sort button are told apart only by their number;
    // which control is which comes from the form.
    c.change_login_button = find_control<QPushButton>(form, "按钮1");
    c.query_password_edit = find_control<QLineEdit>(form, "查询密码");
    c.change_query_button = find_control<QPushButton>(form, "按钮2");
    c.backup_button = find_control<QPushButton>(form, "按钮3");
    c.restore_button = find_control<QPushButton>(form, "按钮4");
    c.sort_button = find_control<QPushButton>(form, "按钮5");
    // Looked up as the program's own common list and status bar classes rather than plain Qt
    // widgets.
    c.list = find_control<common::RowListView>(form, "超级列表框1");
    c.status_bar = find_control<common::PartStatusBar>(form, "状态条1");
    c.minimise_button = find_control<QToolButton>(form, "图形按钮1");
    c.close_button = find_control<QToolButton>(form, "图形按钮2");
    // The context menu's actions are found in the same form as the widgets.
    c.reload_action = find_control<QAction>(form, "重新载入菜单");
    c.clear_action = find_control<QAction>(form, "清空菜单");
    // The struct only points at the controls and owns none of them.
    return c;
}

} // namespace database
