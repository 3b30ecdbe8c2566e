/*
 * Lets a test drive the real system print dialog while every other box stays scripted.
 * RealPrintDialog puts a host into the platform's global dialog-host slot for its lifetime; that
 * host's print_dialog hands off to the Qt host. answer_next_print_dialog arms a one-shot handler
 * for the next modal QPrintDialog, which works the dialog with key and mouse events taken from a
 * PrintDialogChoice. The handler must be armed before the code that opens the dialog runs.
 */
#include "label_print_dialog_user.h"

#include "platform/qt_dialog_host.h"
#include "support/when_modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace printing {
namespace {

// Scripted boxes with the real print dialog.
class RealPrintDialogHost : public platform::ScriptedDialogHost {
public:
    bool print_dialog(QPrinter& printer, int last_page) override {
        return platform::QtDialogHost().print_dialog(printer, last_page);
    }
};

// Finds a named child of the dialog; if it is missing, the test is marked failed without stopping
// and null is returned.
template <typename Control> Control* control(QPrintDialog* dialog, const char* name) {
    auto* found = dialog->findChild<Control*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Ctrl+A selects the box's whole text, so the typed keys replace it instead of adding to it.
void type_over(QWidget* box, const QString& keys) {
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, keys);
}

// The button that shows the copies and the page range.
QPushButton* options_button(QPrintDialog* dialog) {
    // The button is found by its text; when none matches, the failure is recorded and null is
    // returned.
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text().contains(">>"))
            return button;
    ADD_FAILURE() << "no options button";
    return nullptr;
}

void answer(QPrintDialog* dialog, const PrintDialogChoice& choice) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto* printers = control<QComboBox>(dialog, "printers");
    QTest::keyClick(printers, Qt::Key_End); // the file entry comes last
    type_over(control<QLineEdit>(dialog, "filename"), QString::fromStdString(choice.pdf.string()));
    // The options part holds the range and copies boxes, so it is opened only when the choice
    // leaves a default: from 0 with copies 1 keeps everything as it is.
    if (choice.from > 0 || choice.copies > 1) {
        QTest::mouseClick(options_button(dialog), Qt::LeftButton);
        if (choice.from > 0) {
            QTest::mouseClick(control<QRadioButton>(dialog, "printRange"), Qt::LeftButton);
            type_over(control<QSpinBox>(dialog, "from"), QString::number(choice.from));
            type_over(control<QSpinBox>(dialog, "to"), QString::number(choice.to));
        }
        type_over(control<QSpinBox>(dialog, "copies"), QString::number(choice.copies));
        auto* collate = control<QCheckBox>(dialog, "collate");
        // Clicking the check box toggles it, so it is clicked only when its state differs from the
        // choice.
        if (collate->isChecked() != choice.collate)
            QTest::mouseClick(collate, Qt::LeftButton);
    }
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

} // namespace

// host_ is taken before the move because the unique_ptr is empty afterwards. From then on the
// global slot owns the host, and the host the slot held before is kept here to be given back.
RealPrintDialog::RealPrintDialog() {
    auto host = std::make_unique<RealPrintDialogHost>();
    host_ = host.get();
    previous_ = platform::set_dialog_host(std::move(host));
}

RealPrintDialog::~RealPrintDialog() {
    // Putting the old host back ends this host's life, so boxes() must not be used once this
    // object is gone.
    platform::set_dialog_host(std::move(previous_));
}

void RealPrintDialog::answer_next(const PrintDialogChoice& choice) {
    answer_next_print_dialog(choice);
}

void answer_next_print_dialog(const PrintDialogChoice& choice) {
    // The choice is captured by value because the handler runs later, after the caller's argument
    // may be gone.
    test_support::when_modal<QPrintDialog>([choice](QPrintDialog* dialog) {
        answer(dialog, choice);
        // A dialog that the answer did not close would hold the test: cancel it.
        if (dialog->isVisible())
            dialog->reject();
    });
}

} // namespace printing
