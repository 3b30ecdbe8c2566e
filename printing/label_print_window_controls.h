#pragma once

#include "common/controls/canvas.h"
#include "common/controls/part_status_bar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeView>

namespace printing {

// The named controls of the label print window, looked up once when the window is built.
struct LabelPrintControls {
    QMenuBar* menu_bar;               // "菜单栏"
    QAction* print_all_action;        // "打印(&P)"
    QAction* print_page_action;       // "打印当前页"
    QAction* exit_action;             // "退出(&Q)"
    QAction* help_action;             // "获取帮助(&H)"
    QMenu* popup_menu;                // "右键"
    QAction* popup_print_page_action; // "右键" "打印当前页"
    QPushButton* start_button;        // "开始打印" "打印"
    QPushButton* exit_button;         // "退出"
    QComboBox* zoom_combo;            // "缩放组合框"
    QFrame* button_line;              // "外形框1"
    QTabWidget* panel;                // "新选择夹"

    // Page "打印设置"
    QCheckBox* border_check;              // "打印边框选择框"
    QCheckBox* cut_lines_check;           // "打印裁切选择框"
    QCheckBox* cut_points_check;          // "打印裁切点选择框"
    QLineEdit* count_edit;                // "标签数量编辑框"
    QCheckBox* tile_single_check;         // "单个平铺选择框"
    QComboBox* paper_combo;               // "纸张组合框"
    QLineEdit* paper_width_edit;          // "纸张宽度编辑框"
    QLineEdit* paper_height_edit;         // "纸张高度编辑框"
    QRadioButton* portrait_radio;         // "纵向单选框"
    QRadioButton* landscape_radio;        // "横向单选框"
    QLineEdit* gap_horizontal_edit;       // "水平间距编辑框"
    QLineEdit* gap_vertical_edit;         // "垂直间距编辑框"
    QLineEdit* margin_top_edit;           // "顶边位置编辑框"
    QLineEdit* margin_left_edit;          // "左边位置编辑框"
    QLineEdit* start_edit;                // "打印起始位置编辑框"
    QRadioButton* horizontal_order_radio; // "水平排列单选框"
    QRadioButton* vertical_order_radio;   // "垂直排列单选框"
    QCheckBox* mirror_check;              // "打印镜像选择框"

    // Page "数据信息"
    QTreeView* page_tree; // "树型框1"

    // Preview
    QLabel* background_label;          // "背景标签"
    QWidget* preview_area;             // "图片框2"
    QLabel* page_holder;               // "图片框1"
    QScrollBar* hscroll;               // "横向滚动条"
    QScrollBar* vscroll;               // "纵向滚动条"
    common::Canvas* page_canvas;       // "预览画板", hidden
    common::PartStatusBar* status_bar; // "状态条1"
};

LabelPrintControls find_label_print_controls(QWidget* form);

} // namespace printing
