#include "printing/formula_window.h"
#include "report_window_fixture.h"

namespace printing {
namespace {

class FormulaWindows : public ReportWindowTest {
protected:
    FormulaWindow* open_formula_window(const char* object_name) {
        for (QWidget* widget : settings_->findChildren<FormulaWindow*>())
            if (widget->objectName() == object_name && widget->isVisible())
                return static_cast<FormulaWindow*>(widget);
        return nullptr;
    }
    FormulaWindow& add_window() {
        settings_->controls().add_formula->click();
        return *open_formula_window("FormulaAddWindow");
    }
    bool add(const char* name, const char* formula) {
        FormulaWindow& window = add_window();
        window.name_edit()->setText(name);
        window.formula_edit()->setText(formula);
        window.ok_button()->click();
        flush();
        return open_formula_window("FormulaAddWindow") == nullptr;
    }
    void select_row(int row) {
        QTreeWidget* list = settings_->controls().custom_columns;
        list->setCurrentItem(list->topLevelItem(row));
    }
    ReportSettingsWindow* settings_ = &open();
};

TEST_F(FormulaWindows, AddsAColumnAfterItsChecks) {
    FormulaWindow& window = add_window();
    EXPECT_EQ(window.windowTitle(), "公式设置");
    EXPECT_TRUE(window.isModal());
    ASSERT_EQ(window.column_list()->count(), 4);
    window.column_list()->activated(2);
    window.formula_edit()->setText(window.formula_edit()->text() + "*");
    window.column_list()->activated(3);
    EXPECT_EQ(window.formula_edit()->text(), "[零售价格]*[数 量]");

    struct Case {
        const char* name;
        const char* formula;
        const char* box;
    };
    const std::array<Case, 4> refused{{
        {"", "1+1", "自定义列标题或者公式填写错误！"},
        {"金额", "", "自定义列标题或者公式填写错误！"},
        {"金额", "[第一列]*12(52+13)/(14-3)-[第三列]", "公式设置有误！"},
        {"金额", "[零售价格", "公式设置有误！"},
    }};
    for (const Case& k : refused) {
        dialogs_->boxes.clear();
        window.name_edit()->setText(k.name);
        window.formula_edit()->setText(k.formula);
        window.ok_button()->click();
        EXPECT_EQ(box_texts(), std::vector<std::string>{k.box}) << k.formula;
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(settings_->custom_columns().empty());
    }
    window.name_edit()->setText("产品名称");
    window.formula_edit()->setText("1+1");
    dialogs_->boxes.clear();
    window.ok_button()->click();
    EXPECT_EQ(box_texts(), std::vector<std::string>{"存在同名列！"});

    window.name_edit()->setText("金额");
    window.formula_edit()->setText("[零售价格]*[数 量]");
    window.ok_button()->click();
    flush();
    EXPECT_EQ(settings_->custom_columns(),
              (std::vector<FormulaColumn>{{"金额", "[零售价格]*[数 量]"}}));
    QTreeWidget* list = settings_->controls().custom_columns;
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "[零售价格]*[数 量]");
    EXPECT_FALSE(add("金额", "1+1")); // a formula column's name is taken too
}

TEST_F(FormulaWindows, EditsTheSelectedColumn) {
    ASSERT_TRUE(add("金额", "[零售价格]*2"));
    ASSERT_TRUE(add("税", "[零售价格]*0.1"));
    settings_->on_report_settings_modify_formula_selected();
    EXPECT_EQ(open_formula_window("FormulaEditWindow"), nullptr); // no row: nothing visible
    EXPECT_TRUE(dialogs_->boxes.empty());

    select_row(0);
    settings_->on_report_settings_modify_formula_selected();
    FormulaWindow* window = open_formula_window("FormulaEditWindow");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "修改公式设置");
    EXPECT_EQ(window->name_edit()->text(), "金额");
    window->name_edit()->setText("税");
    window->ok_button()->click();
    EXPECT_EQ(box_texts(), std::vector<std::string>{"存在同名列！"});
    window->name_edit()->setText("金额"); // its own name passes
    window->formula_edit()->setText("[零售价格]*3");
    window->ok_button()->click();
    flush();
    EXPECT_EQ(settings_->custom_columns(),
              (std::vector<FormulaColumn>{{"金额", "[零售价格]*3"}, {"税", "[零售价格]*0.1"}}));
    EXPECT_EQ(settings_->controls().custom_columns->topLevelItem(0)->text(1), "[零售价格]*3");
}

TEST_F(FormulaWindows, DeletesTheSelectedColumnEverywhere) {
    ASSERT_TRUE(add("金额", "[零售价格]*2"));
    ASSERT_TRUE(add("税", "[零售价格]*0.1"));
    ReportSettingsControls& c = settings_->controls();
    c.tabs->setCurrentIndex(2);
    ASSERT_EQ(c.statistics_columns->count(), 6);
    settings_->on_report_settings_delete_column_selected();
    EXPECT_EQ(box_texts(), std::vector<std::string>{"没有选择任何要删除的列名！"});
    select_row(0);
    settings_->on_report_settings_delete_column_selected();
    EXPECT_EQ(settings_->custom_columns(), (std::vector<FormulaColumn>{{"税", "[零售价格]*0.1"}}));
    ASSERT_EQ(c.custom_columns->topLevelItemCount(), 1);
    EXPECT_EQ(c.custom_columns->topLevelItem(0)->text(0), "税");
    ASSERT_EQ(c.statistics_columns->count(), 5);
    EXPECT_EQ(c.statistics_columns->item(4)->text(), "税");
}

} // namespace
} // namespace printing
