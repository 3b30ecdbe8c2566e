#pragma once

#include "common/controls/clickable_label.h"
#include "database/database_context.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <array>

namespace database {

// The named controls of the query window, looked up once when the window is built.
struct QueryControls {
    QLineEdit* number_edit;                     // "编辑框1"
    QComboBox* mode_combo;                      // "组合框2" "标准查询" / "高级查询"
    QComboBox* type_combo;                      // "组合框1"
    QLabel* manufacturer_label;                 // "厂商识别代码"
    QLabel* product_number_label;               // "产品编号"
    QLabel* product_name_label;                 // "产品名称"
    QLabel* origin_label;                       // "产品产地"
    QLabel* grade_label;                        // "等级"
    QLabel* quantity_label;                     // "数量"
    QDateEdit* entry_date_edit;                 // "进库日期"
    QLabel* retail_price_label;                 // "零售价格"
    QLabel* wholesale_price_label;              // "批发价格"
    QLabel* remark_label;                       // "备注"
    common::PictureBox* picture_box;            // "图片框1"
    common::TransparentLabel* no_picture_label; // "预览" "没有图片"
    QPushButton* zoom_button;                   // "载入图片" "放大图片"
    QPushButton* close_button;                  // "超级按钮1" "退出查询"
    QLabel* background;                         // "背景"

    // The nine result labels.
    std::array<QLabel*, 9> results() const {
        return {product_number_label, product_name_label,    origin_label,
                manufacturer_label,   grade_label,           quantity_label,
                retail_price_label,   wholesale_price_label, remark_label};
    }
};

// The read-only look-up of the barcode database by a typed or scanned code. While it exists
// the barcode database is open as "data".
class QueryWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEnter = 13;

    // `main_window` is restored when this window goes; it may be null.
    QueryWindow(DatabaseContext& context, QWidget* main_window);
    ~QueryWindow() override;

    const QueryControls& controls() const { return c_; }

    void on_query_window_created();
    void on_query_mode_selected();
    // Both run before the character reaches the control.
    void on_query_number_char_input(int character);
    // A key that edits the number box without typing a character (Backspace, Delete, ...).
    void on_query_number_edit_key();
    void redirect_char_to_query_number(int character);
    void on_query_zoom_clicked();
    void on_query_close_clicked();
    void on_query_window_destroyed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void clear_results();
    void clear_shown_record();
    void look_up_number();
    void show_found_record();
    void show_found_picture(const std::string& code);
    void fall_back_to_standard_mode();
    bool query_password_accepted();

    DatabaseContext& context_;
    QPointer<QWidget> main_window_;
    QWidget* form_;
    QueryControls c_;
    // Where the number box stands: a code looked up restarts at the next character, and the
    // code typed after it may be of any length; without a look-up before, a complete code of
    // the selected type restarts.
    enum class NumberEntry { kTyping, kLookedUp, kAfterLookUp };
    NumberEntry entry_ = NumberEntry::kTyping;
};

// Builds the window and runs its created handler; null when the barcode database could not
// be opened (the user was told, and the window is gone).
QueryWindow* load_query_window(DatabaseContext& context, QWidget* main_window);

} // namespace database
