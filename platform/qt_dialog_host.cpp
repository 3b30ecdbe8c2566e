#include "platform/qt_dialog_host.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLayout>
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
    bool ok = false;
    const QString text =
        QInputDialog::getText(nullptr, q(title), QString(), QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text.toStdString();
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
