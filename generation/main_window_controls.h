#pragma once

#include "common/controls/canvas.h"
#include "common/controls/clickable_label.h"
#include "common/controls/colour_picker.h"
#include "common/controls/part_status_bar.h"
#include "common/controls/row_list_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace generation {

// The named controls of the main window, looked up once when the window is built.
struct MainControls {
    // Frame
    common::TransparentLabel* title_label;  // "透明标签3"
    common::TransparentLabel* notice_label; // "透明标签2"
    QToolButton* help_button;               // "图形按钮1"
    QToolButton* minimise_button;           // "图形按钮2"
    QToolButton* close_button;              // "图形按钮3"
    common::TransparentLabel* about_label;  // "状版权框"
    common::HyperlinkLabel* web_link;       // "超级链接框1"
    common::PartStatusBar* status_bar;      // "状态条1"
    QTabWidget* pages;                      // "新选择夹1"

    // Single-code page "单个编制"
    QComboBox* type_combo;               // "条码类型组合框1"
    QGroupBox* digits_group;             // "分组框2"
    QLineEdit* digits_edit;              // "条码字符编辑框"
    QLabel* check_digit_label;           // "校验码标签"
    QPushButton* preview_button;         // "超级按钮1" "预览条码"
    QPushButton* add_to_database_button; // "超级按钮11" "加入条码库"
    QCheckBox* show_digits_check;        // "显示字符选择框"
    QCheckBox* quiet_zone_marks_check;   // "显示静区标志选择框"
    QCheckBox* show_border_check;        // "显示边框选择框"
    QComboBox* magnification_combo;      // "放大系数组合框"
    QLineEdit* bar_height_edit;          // "条码高编辑框"
    QPushButton* apply_height_button;    // "按钮1" "应用"
    QComboBox* digit_font_combo;         // "字体组合框"
    common::ColourPicker* colour_picker; // "颜色选择器1"
    QLineEdit* top_text_edit;            // "顶部文字编辑框"
    QLineEdit* bottom_text_edit;         // "底部文字编辑框"
    QComboBox* text_font_combo;          // "字体组合框1"

    // Batch page "批量编制"
    QComboBox* batch_type_combo;     // "条码类型组合框2"
    QGroupBox* start_group;          // "分组框3"
    QLineEdit* start_edit;           // "起始编辑框"
    QLabel* start_check_digit_label; // "校验码标签1"
    QRadioButton* increasing_radio;  // "递增单选框"
    QRadioButton* decreasing_radio;  // "递减单选框"
    QRadioButton* copy_radio;        // "复制单选框"
    QCheckBox* shuffle_check;        // "打乱选择框"
    QLineEdit* count_edit;           // "数量编辑框"
    QPushButton* generate_button;    // "生成"
    QPushButton* clear_button;       // "按钮5" "清空"
    common::RowListView* batch_list; // "超级列表框1"
    QPushButton* batch_add_button;   // "超级按钮8" "加入条码库"
    QPushButton* batch_print_button; // "超级按钮6" "打印选择"
    QPushButton* save_text_button;   // "超级按钮2" "保存为文本 "
    QPushButton* load_text_button;   // "超级按钮3" "从文本文件读"

    // Preview and the buttons below it
    common::Canvas* preview_canvas;      // "画板1"
    common::Canvas* drawing_canvas;      // "画板4"
    common::Canvas* picture_canvas;      // "画板2"
    common::Canvas* spare_canvas;        // "画板3"
    QLabel* size_label;                  // "尺寸标签"
    QPushButton* manage_database_button; // "条码库管理"
    QPushButton* query_database_button;  // "查询条码库"
    QPushButton* save_picture_button;    // "保存图片"
    QPushButton* print_button;           // "打印条码"
};

MainControls find_main_controls(QWidget* form);

} // namespace generation
