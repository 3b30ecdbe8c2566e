#include "platform/qt_dialog_host.h"
#include "platform/qt_translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace platform {
namespace {

struct SeenBox {
    std::vector<std::string> buttons; // in text order
    std::string default_button;
};

// Reads the box that the Qt host shows once its modal loop runs, then closes it with its
// default button.
SeenBox show_real_box(int style) {
    SeenBox seen;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        for (QAbstractButton* button : box->buttons())
            seen.buttons.push_back(button->text().toStdString());
        std::sort(seen.buttons.begin(), seen.buttons.end());
        if (QPushButton* chosen = box->defaultButton()) {
            seen.default_button = chosen->text().toStdString();
            chosen->click();
        }
    });
    QtDialogHost().message_box("内容", "Zorvik:", style);
    return seen;
}

// Without Qt's own translation the buttons read "OK", "Yes" and "No". "是" and "否" carry their
// keyboard accelerators, shown as "是(Y)" and "否(N)".
TEST(QtDialogHost, MessageBoxButtonsAreChinese) {
    ASSERT_TRUE(load_qt_translations(*QCoreApplication::instance()));
    struct Case {
        int style;
        std::vector<std::string> buttons;
        std::string default_button;
    };
    const std::array<Case, 4> cases{{
        /* 0*/ {kPlain, {"确定"}, "确定"},
        /* 1*/ {kOkCancelQuestion, {"确定", "取消"}, "确定"},
        /* 2*/ {kYesNoQuestion, {"是(&Y)", "否(&N)"}, "是(&Y)"},
        /* 3*/ {kYesNoQuestionNoDefault, {"是(&Y)", "否(&N)"}, "否(&N)"},
    }};
    for (const Case& c : cases) {
        const SeenBox seen = show_real_box(c.style);
        std::vector<std::string> expected = c.buttons;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(seen.buttons, expected) << "style " << c.style;
        EXPECT_EQ(seen.default_button, c.default_button) << "style " << c.style;
    }
}

// A message naming a file or a code shows the name as it is, never as markup.
TEST(QtDialogHost, MessageBoxTextsArePlainText) {
    const std::string text = "导出报表失败：<b>a</b>.xls";
    int literal = 0;
    int shown = -1;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        if (const auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
            literal = label->fontMetrics().horizontalAdvance(QString::fromStdString(text));
            shown = label->sizeHint().width();
        }
        box->defaultButton()->click();
    });
    QtDialogHost().message_box(text, "Zorvik:", kError);
    EXPECT_GE(shown, literal);
}

// The frame cuts a title to the width of the box: the box is wide enough for the whole title
// with the first-login hint, in the title font and in the program's font. The password is
// typed into it and confirmed with Enter.
TEST(QtDialogHost, PasswordBoxShowsItsWholeTitle) {
    for (const char* title :
         {"请输入密码：", "请输入密码：（现在使用的是默认登陆密码，登陆后请立即修改！）"}) {
        SCOPED_TRACE(title);
        int width = 0;
        bool hidden = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            width = box->width();
            auto* edit = box->findChild<QLineEdit*>();
            hidden = edit != nullptr && edit->echoMode() == QLineEdit::Password;
            QTest::keyClicks(edit, "530274");
            QTest::keyClick(edit, Qt::Key_Return);
        });
        EXPECT_EQ(QtDialogHost().input_password(title), std::optional<std::string>("530274"));
        EXPECT_TRUE(hidden);
        for (const QFont& font : {QFontDatabase::systemFont(QFontDatabase::TitleFont), QFont()})
            EXPECT_GT(width, QFontMetrics(font).horizontalAdvance(QString::fromUtf8(title)));
    }
}

// The password box shows its title, the edit field and the two buttons, and no prompt of its
// own ("输入一个值:" in Qt's Chinese texts) above the field.
TEST(QtDialogHost, PasswordBoxShowsNoPromptText) {
    ASSERT_TRUE(load_qt_translations(*QCoreApplication::instance()));
    std::vector<std::string> shown_texts;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        for (const QLabel* label : box->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                shown_texts.push_back(label->text().toStdString());
        auto* edit = box->findChild<QLineEdit*>();
        QTest::keyClicks(edit, "192735");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(QtDialogHost().input_password("请输入密码："), std::optional<std::string>("192735"));
    EXPECT_EQ(shown_texts, std::vector<std::string>{});
}

} // namespace
} // namespace platform
