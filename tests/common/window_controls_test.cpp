/*
 * Checks two widget helpers. The first is that a colour picker paints the chosen colour itself at
 * the centre of its swatch. The second is that fixing a window's size pins its minimum and maximum
 * to one size and takes away only the maximise button, for plain windows, dialogs and windows that
 * chose their own buttons.
 */
#include "common/controls/colour_picker.h"
#include "common/fixed_size_window.h"

#include <QDialog>
#include <QImage>
#include <gtest/gtest.h>

#include <array>

namespace common {
namespace {

// The swatch shows the chosen colour itself, not a lighter shade of the button's gradient.
TEST(ColourPicker, SwatchShowsTheColourItself) {
    struct Case {
        // Red sits in the low byte, so case 2, 0xC08040, reads as red 0x40, green 0x80 and blue
        // 0xC0.
        Colour colour; // 0x00BBGGRR
        QRgb shown;
    };
    const std::array<Case, 3> cases{{
        /* 0*/ {0x0000FF, qRgb(0xFF, 0, 0)},
        /* 1*/ {0x000000, qRgb(0, 0, 0)},
        /* 2*/ {0xC08040, qRgb(0x40, 0x80, 0xC0)},
    }};
    ColourPicker picker;
    picker.resize(60, 24);
    for (const Case& c : cases) {
        picker.set_colour(c.colour);
        QImage picture(picker.size(), QImage::Format_RGB32);
        // The white fill shows through wherever render paints nothing, so an unpainted swatch
        // fails the check instead of passing by chance.
        picture.fill(Qt::white);
        picker.render(&picture);
        // (30, 12) is the centre of the 60 by 24 picker, away from the button's border.
        EXPECT_EQ(QColor(picture.pixel(30, 12)), QColor(c.shown)) << std::hex << c.colour;
    }
}

TEST(FixedSizeWindow, OffersNoMaximiseButtonAndKeepsTheOthers) {
    QWidget window;
    fix_window_size(window, QSize(800, 600));
    EXPECT_EQ(window.minimumSize(), QSize(800, 600));
    EXPECT_EQ(window.maximumSize(), QSize(800, 600));
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_EQ(window.windowType(), Qt::Window);

    QDialog dialog(&window);
    fix_window_size(dialog, QSize(306, 152));
    EXPECT_EQ(dialog.windowType(), Qt::Dialog);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);

    // A window that chose its buttons keeps that choice, less the maximise button.
    QWidget progress(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowMaximizeButtonHint);
    // CustomizeWindowHint with no close hint: the call removes the maximise button and adds no
    // close button.
    fix_window_size(progress, QSize(300, 100));
    EXPECT_FALSE(progress.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(progress.windowFlags() & Qt::WindowCloseButtonHint);
}

} // namespace
} // namespace common
