#include "platform/qt_dialog_host.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStringList>

#include <algorithm>

namespace platform {
namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

struct BoxLook {
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton default_button;
};

BoxLook look_of(int style) {
    switch (style) {
    case kError:
        return {QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok};
    case kOkCancelQuestion:
        return {QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok};
    case kYesNoQuestion:
        return {QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes};
    case kWarning:
        return {QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok};
    case kInformation:
        return {QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok};
    case kYesNoQuestionNoDefault:
        return {QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    default:
        return {QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok};
    }
}

int answer_of(int clicked) {
    switch (clicked) {
    case QMessageBox::Cancel:
        return kCancel;
    case QMessageBox::Yes:
        return kYes;
    case QMessageBox::No:
        return kNo;
    default:
        return kOk;
    }
}

std::optional<std::string> chosen(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

// The frame cuts a title to the width of its window; the title of a password box carries the
// hint that the default password is in force, which must be read whole. The frame's font is
// not known here: the wider of the title font and the program's font, and room for the
// frame's icon and buttons, each about a title bar high.
int width_for_title(const QString& title) {
    int width = 0;
    int height = 0;
    for (const QFont& font : {QFontDatabase::systemFont(QFontDatabase::TitleFont), QFont()}) {
        const QFontMetrics metrics(font);
        width = std::max(width, metrics.horizontalAdvance(title));
        height = std::max(height, metrics.height());
    }
    constexpr int kFrameParts = 4; // icon, minimise, maximise, close
    return width + kFrameParts * 2 * height;
}

} // namespace

std::string to_qt_file_filter(const std::string& filter) {
    const QStringList parts = q(filter).split('|', Qt::SkipEmptyParts);
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return entries.join(";;").toStdString();
}

int QtDialogHost::message_box(const std::string& text, const std::string& caption, int style) {
    const BoxLook look = look_of(style);
    QMessageBox box(look.icon, q(caption), q(text), look.buttons);
    box.setTextFormat(Qt::PlainText); // texts name codes, files and fields as they are
    box.setDefaultButton(look.default_button);
    box.setWindowModality(Qt::ApplicationModal);
    return answer_of(box.exec());
}

std::optional<std::string> QtDialogHost::input_password(const std::string& title) {
    QInputDialog box;
    box.setWindowTitle(q(title));
    box.setTextEchoMode(QLineEdit::Password);
    // The title asks for the password; the box's own prompt ("Enter a value:") stays away.
    box.setLabelText(QString());
    if (auto* prompt = box.findChild<QLabel*>())
        prompt->hide();
    // The box's layout sets its own minimum size: the edit field widens it.
    if (auto* edit = box.findChild<QLineEdit*>())
        edit->setMinimumWidth(width_for_title(q(title)));
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue().toStdString();
}

std::optional<std::string> QtDialogHost::open_file(const FileDialogRequest& request) {
    return chosen(QFileDialog::getOpenFileName(nullptr, q(request.title), q(request.initial_path),
                                               q(to_qt_file_filter(request.filter))));
}

std::optional<std::string> QtDialogHost::save_file(const FileDialogRequest& request) {
    return chosen(QFileDialog::getSaveFileName(nullptr, q(request.title), q(request.initial_path),
                                               q(to_qt_file_filter(request.filter))));
}

std::optional<std::string> QtDialogHost::browse_folder(const std::string& prompt) {
    return chosen(QFileDialog::getExistingDirectory(nullptr, q(prompt)));
}

std::optional<std::uint32_t> QtDialogHost::choose_colour(std::uint32_t initial) {
    const QColor start(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF);
    const QColor picked = QColorDialog::getColor(start);
    if (!picked.isValid())
        return std::nullopt;
    return static_cast<std::uint32_t>(picked.red() | (picked.green() << 8) | (picked.blue() << 16));
}

// QFontDialog has no colour of its own: a button below the font choice picks it.
std::optional<FontChoice> QtDialogHost::choose_font(const FontChoice& initial) {
    QFont start(q(initial.face), initial.size);
    start.setBold(initial.bold);
    QFontDialog dialog(start);
    std::uint32_t colour = initial.colour;
    auto* colour_button = new QPushButton(QStringLiteral("颜色(&C)..."), &dialog);
    QObject::connect(colour_button, &QPushButton::clicked, [&colour, this] {
        if (const std::optional<std::uint32_t> picked = choose_colour(colour))
            colour = *picked;
    });
    if (dialog.layout() != nullptr)
        dialog.layout()->addWidget(colour_button);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QFont font = dialog.selectedFont();
    return FontChoice{font.family().toStdString(), font.pointSize(), font.bold(), colour};
}

bool QtDialogHost::print_dialog(QPrinter& printer, int last_page) {
    QPrintDialog dialog(&printer);
    dialog.setMinMax(1, std::max(1, last_page));
    dialog.setWindowModality(Qt::ApplicationModal);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace platform
