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

// With a border of its own the button is drawn from the style sheet alone; a background colour
// by itself is only a hint to the style, which lightens it into its button gradient.
void ColourPicker::show_swatch() {
    setStyleSheet(
        QString("background-color: %1; border: 1px solid #808080;").arg(to_qcolor(colour_).name()));
}

} // namespace common
