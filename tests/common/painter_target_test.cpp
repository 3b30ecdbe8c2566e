#include "common/painter_target.h"

#include <gtest/gtest.h>

namespace common {
namespace {

constexpr int kDotsPerMetreAt96Dpi = 3780;

QImage white_image_at_96_dpi() {
    QImage image(100, 100, QImage::Format_RGB32);
    image.setDotsPerMeterX(kDotsPerMetreAt96Dpi);
    image.setDotsPerMeterY(kDotsPerMetreAt96Dpi);
    image.fill(Qt::white);
    return image;
}

int black_pixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == qRgb(0, 0, 0);
    return count;
}

TEST(PainterTarget, FillsAtLeastOnePixelAndOrdersCorners) {
    struct FillCase {
        int left, top, right, bottom;
        int expected_black;
    };
    // At 96 dpi one pixel is about 26.5 hundredths of a millimetre.
    const FillCase cases[] = {
        /* 0*/ {0, 0, 10, 265, 10},     // thinner than a pixel: one column of ten pixels
        /* 1*/ {265, 265, 0, 0, 100},   // corners in either order
        /* 2*/ {100, 100, 100, 500, 0}, // no width at all
        /* 3*/ {0, 0, 2646, 2646, 10000},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        QImage image = white_image_at_96_dpi();
        {
            ImageTarget target(image);
            target.state().brush_colour = kBlack;
            target.fill_rect(cases[i].left, cases[i].top, cases[i].right, cases[i].bottom);
        }
        EXPECT_EQ(black_pixels(image), cases[i].expected_black) << "row " << i;
    }
}

// A text comes back over bars at other places beside it, and again over bars it saw before:
// every time the target puts down what a painter draws there.
TEST(ImageTarget, TextDrawnAgainOverOtherBackgroundsIsWhatThePainterDraws) {
    constexpr int kBarPlaces = 20; // more than the target keeps
    QImage image = white_image_at_96_dpi();
    ImageTarget target(image);
    for (int round = 0; round < 3 * kBarPlaces; ++round) {
        const int bar_left = 300 + (round % kBarPlaces) * 30;
        const auto draw = [bar_left](DrawTarget& on) {
            on.state().brush_colour = kBlack;
            on.state().font.size = 20;
            on.fill_rect(bar_left, 200, bar_left + 40, 1200);
            on.write_text(500, 400, "8");
        };
        target.end();
        image.fill(Qt::white);
        draw(target);
        target.end();

        QImage painted = white_image_at_96_dpi();
        {
            QPainter painter(&painted);
            ActivePainterTarget direct(painter);
            draw(direct);
        }
        ASSERT_EQ(image, painted) << "round " << round;
    }
}

} // namespace
} // namespace common
