#pragma once

#include "common/controls/colour_picker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <array>

namespace printing {

// The named controls of the report settings window, looked up once when it is built.
struct ReportSettingsControls {
    QTabWidget* tabs;         // "选择夹1"
    QCheckBox* save_settings; // "保存配置"
    QPushButton* preview;     // "打印预览"
    QPushButton* cancel;      // "取消"

    // Page 0 "基本设置"
    QLineEdit* title;                         // "标题"
    QLineEdit* header;                        // "页眉"
    QLineEdit* footer;                        // "页脚"
    QLineEdit* remark;                        // "备注"
    QPushButton* title_font;                  // "字体"
    QComboBox* paper;                         // "纸张"
    QRadioButton* portrait;                   // "纸张方向0"
    QRadioButton* landscape;                  // "纸张方向1"
    std::array<QRadioButton*, 4> line_styles; // "线型1", "类别2", "线型3", "线型4"
    QComboBox* page_number;                   // "页号位置"
    QLineEdit* rows_per_page;                 // "行数"
    QLineEdit* font_size;                     // "字体大小"
    QCheckBox* centred;                       // "居中打印"

    // Page 1 "行列设置"
    QCheckBox* print_select_all;  // "打印列全选"
    QListWidget* print_columns;   // "显示列表框"
    QCheckBox* serial_column;     // "序号"
    QLineEdit* formula_decimals;  // "新增列保留位数"
    QCheckBox* formula_thousands; // "列千分符选择框"
    QTreeWidget* custom_columns;  // "自定义列表框"
    QPushButton* add_formula;     // "添加"

    // Page 2 "统计/颜色"
    QRadioButton* no_totals;                             // "不打合计"
    QRadioButton* totals;                                // "打合计"
    QRadioButton* statistics;                            // "打统计"
    QListWidget* statistics_columns;                     // "统计列表框"
    QCheckBox* statistics_select_all;                    // "统计列全选"
    QLineEdit* statistics_decimals;                      // "统计行保留位数"
    QCheckBox* statistics_thousands;                     // "统计千分符选择框"
    QCheckBox* default_colours;                          // "默认色"
    QCheckBox* builtin_colours;                          // "自配色"
    QCheckBox* custom_row_colours;                       // "自定义行"
    QCheckBox* custom_column_colours;                    // "自定义列"
    std::array<common::ColourPicker*, 3> row_colours;    // "标题颜色", "奇行色", "偶行色"
    std::array<common::ColourPicker*, 3> column_colours; // "标题颜色1", "奇列色", "偶列色"
};

ReportSettingsControls find_report_settings_controls(QWidget* form);

} // namespace printing
