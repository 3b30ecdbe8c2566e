#include "common/controls/colour_picker.h"

#include "common/painter_target.h"
#include "platform/dialogs.h"

namespace common {

ColourPicker::ColourPicker(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, &ColourPicker::choose);
    show_swatch();
}

void ColourPicker::set_colour(Colour colour) {
    if (colour == colour_)
        return;
    colour_ = colour;
    show_swatch();
    emit colour_changed(colour_);
}

void ColourPicker::choose() {
    if (const auto picked = platform::dialogs().choose_colour(colour_))
        set_colour(*picked);
}

void ColourPicker::show_swatch() {
    setStyleSheet(QString("background-color: %1;").arg(to_qcolor(colour_).name()));
}

} // namespace common
