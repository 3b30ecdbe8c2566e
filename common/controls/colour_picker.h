#pragma once

#include "common/colour.h"

#include <QPushButton>

namespace common {

// A button that shows a colour and lets the user choose another.
class ColourPicker : public QPushButton {
    Q_OBJECT
public:
    explicit ColourPicker(QWidget* parent = nullptr);

    Colour colour() const { return colour_; }
    // Emits colour_changed when the colour differs.
    void set_colour(Colour colour);

signals:
    void colour_changed(common::Colour colour);

private:
    void choose();
    void show_swatch();

    Colour colour_ = kBlack;
};

} // namespace common
