#pragma once

#include "common/controls/clickable_label.h"
#include "common/controls/part_status_bar.h"
#include "common/controls/row_list_view.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace database {

// The named controls of the database window, looked up once when the window is built.
struct DatabaseControls {
    // Record form "条码资料填写："
    QComboBox* type_combo;                      // "组合框1"
    QLineEdit* code_edit;                       // "条码号码"
    QPushButton* find_number_button;            // "号码查询" "查找"
    QLineEdit* manufacturer_edit;               // "厂商识别代码"
    common::PictureBox* picture_box;            // "图片框11"
    common::TransparentLabel* no_picture_label; // "透明标签6" "没有图片"
    QPushButton* set_picture_button;            // "载入图片" "设置图片"
    QLineEdit* product_number_edit;             // "产品编号"
    QLineEdit* product_name_edit;               // "产品名称"
    QLineEdit* origin_edit;                     // "产品产地"
    QLineEdit* grade_edit;                      // "等级"
    QLineEdit* quantity_edit;                   // "数量"
    QDateEdit* entry_date_edit;                 // "进库日期"
    QLineEdit* retail_price_edit;               // "零售价格"
    QLineEdit* wholesale_price_edit;            // "批发价格"
    QRadioButton* renminbi_radio;               // "人民币"
    QRadioButton* dollar_radio;                 // "美元"
    QLineEdit* remark_edit;                     // "备注"
    QCheckBox* fuzzy_search_check;              // "模糊查找"

    // Field searches
    QPushButton* search_product_number_button; // "产品编号查询"
    QPushButton* search_product_name_button;   // "产品名称查询"
    QPushButton* search_origin_button;         // "产品产地查询"
    QPushButton* search_grade_button;          // "等级查询"
    QPushButton* search_quantity_button;       // "数量查询"
    QPushButton* search_entry_date_button;     // "日期查询"
    QPushButton* search_retail_price_button;   // "价格查询"
    QPushButton* search_missing_price_button;  // "没价格查询" "查找没价格记录"

    // Record buttons, printing and export
    QPushButton* add_button;          // "添加"
    QPushButton* modify_button;       // "修改"
    QPushButton* delete_button;       // "删除"
    QPushButton* print_code_button;   // "打印5" "打印条码"
    QPushButton* print_report_button; // "打印1" "打印报表"
    QPushButton* export_button;       // "导出报表"

    // Advanced tools "高级工具："
    QLineEdit* old_password_edit;     // "旧密码"
    QLineEdit* new_password_edit;     // "新密码"
    QLineEdit* repeat_password_edit;  // "重复"
    QPushButton* change_login_button; // "按钮1" "修改"
    QLineEdit* query_password_edit;   // "查询密码"
    QPushButton* change_query_button; // "按钮2" "修改"
    QPushButton* backup_button;       // "按钮3" "备份数据库"
    QPushButton* restore_button;      // "按钮4" "恢复数据库"
    QPushButton* sort_button;         // "按钮5" "排序数据库"

    // List, status bar, frame and the list's context menu
    common::RowListView* list;         // "超级列表框1"
    common::PartStatusBar* status_bar; // "状态条1"
    QToolButton* minimise_button;      // "图形按钮1"
    QToolButton* close_button;         // "图形按钮2"
    QAction* reload_action;            // "重新载入菜单" "重新载入条码库"
    QAction* clear_action;             // "清空菜单" "清空条码库"
};

DatabaseControls find_database_controls(QWidget* form);

} // namespace database
