/*
 * Checks the single-code preview on a scaled screen: what is drawn, the BMP kept in the preview
 * layout, and how the window reacts to incomplete digits or a bad magnification item. Each test
 * enters a code through the controls, then composes the preview with the button or with
 * compose_preview. It then reads the layout's fields, the kept bytes and the two canvases. The
 * kept bytes are parsed by hand with the little-endian readers, loaded with QImage, or decoded by
 * a barcode reader.
 */
#include "generation/main_window.h"
#include "platform/scripted_dialog_host.h"
#include "support/barcode_reader.h"
#include "support/internal_failure_capture.h"
#include "support/scratch_folder.h"
#include "symbols/check_digit.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdint>

namespace generation {
namespace {

// Builds the value from the last byte to the first, so the byte at at ends up lowest: bytes 36 00
// 00 00 give 54. The caller must make sure that at + 3 is inside the string.
std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Uses the same order for two bytes: the byte at at is the low one and the next is the high one.
std::uint16_t le16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Owns its own window rather than using the shared fixture, so no recording desktop host is
// installed here. The scratch folder and the scripted dialogs are declared first, so they exist
// before the window is built.
class PreviewWindow : public ::testing::Test {
protected:
    // Types and digits as a user enters them; the check digit is shown as the editor shows it.
    void enter_code(int type, const std::string& digits, int magnification_item) {
        c.type_combo->setCurrentIndex(type);
        c.magnification_combo->setCurrentIndex(magnification_item);
        c.digits_edit->setText(QString::fromStdString(digits));
        // The label is filled from compute_check_digit_for_type, matching what the editor shows
        // for complete digits.
        c.check_digit_label->setText(
            QString::number(symbols::compute_check_digit_for_type(type, digits)));
    }

    // The pixels of the final frame on the drawing canvas.
    QRect framed_pixels() {
        // Truncates the layout's frame edges to whole pixels and lets the drawing canvas turn them
        // into a pixel rectangle. The BMP tests compare its size and contents with the kept
        // picture.
        return c.drawing_canvas->pixel_rect(
            static_cast<int>(preview.g_frame_left), static_cast<int>(preview.g_frame_top),
            static_cast<int>(preview.g_frame_right), static_cast<int>(preview.g_frame_bottom));
    }

    test_support::ScratchFolder scratch_;
    platform::ScopedScriptedDialogs dialogs_;
    MainWindow window_;
    // These references are bound in declaration order, after window_ exists, so they must stay
    // below it.
    MainControls& c = window_.controls();
    symbols::PreviewLayout& preview = window_.preview_layout();
};

TEST_F(PreviewWindow, KeptPictureScansAsTheSameCodeForEveryTypeAndSize) {
    // Every other assertion in this test assumes this resolution, so the test stops here if it
    // differs.
    ASSERT_EQ(c.drawing_canvas->dpi_x(), 192)
        << "needs the screen scaled to 200 % that ctest sets up";
    struct Case {
        int type;
        const char* digits;
        const char* reader_type;
        const char* reader_data; // as zbar reports it
    };
    static const std::array<Case, 7> cases{{
        /* 0*/ {0, "690123456789", "EAN-13", "6901234567892"}, // A B B B A A
        /* 1*/ {0, "712345678901", "EAN-13", "7123456789015"}, // A B A B A B
        /* 2*/ {0, "012345678901", "UPC-A", "123456789012"},   // all A: a UPC-A symbol
        /* 3*/ {1, "6901234", "EAN-8", "69012341"},
        /* 4*/ {2, "03600029145", "UPC-A", "036000291452"},
        /* 5*/ {3, "123456", "UPC-E", "01234565"}, // check 5: B A A B B A
        /* 6*/ {3, "100016", "UPC-E", "01000160"}, // check 0: B B B A A A
    }};
    const int magnification_items[] = {0, 3, 13}; // 0.80, 1.00, 2.00
    for (std::size_t row = 0; row < cases.size(); ++row) {
        const Case& k = cases[row];
        for (int item : magnification_items) {
            SCOPED_TRACE("row " + std::to_string(row) + ", item " + std::to_string(item));
            enter_code(k.type, k.digits, item);
            c.preview_button->click();
            // Each click must leave a drawn symbol. Otherwise the kept picture could still be the
            // one from the previous case.
            ASSERT_EQ(preview.g_preview_drawn, 1);

            // The kept bytes go through a real file and QImage's BMP loader, so the header must be
            // one that loader accepts.
            const auto file = scratch_ / "symbol.bmp";
            test_support::write_file(file, preview.g_preview_picture);
            const QImage picture(QString::fromStdString(file.string()), "BMP");
            ASSERT_FALSE(picture.isNull());
            const auto found = test_support::read_barcodes(picture);
            ASSERT_EQ(found.size(), 1u);
            // The reported type can differ from the chosen one. Row 2 enters an EAN-13 that is
            // read as UPC-A with its leading 0 dropped, and the UPC-E rows come back as eight
            // digits with a leading 0 and the check digit.
            EXPECT_EQ(found[0].type, k.reader_type);
            EXPECT_EQ(found[0].data, k.reader_data);
        }
    }
    // None of the 21 draws (7 cases by 3 items) may raise a message box.
    EXPECT_TRUE(dialogs_->boxes.empty());
}

TEST_F(PreviewWindow, PictureIsA24BitBmpOfTheFrame) {
    enter_code(0, "690123456789", 3);
    window_.compose_preview();
    const std::string& bmp = preview.g_preview_picture;
    const QRect frame = framed_pixels();
    ASSERT_GE(bmp.size(), 54u);
    const std::uint32_t width = le32(bmp, 18);
    const std::uint32_t height = le32(bmp, 22);
    // BMP rows are padded to a multiple of four bytes: a width of 301 needs 903 bytes, which is
    // padded to 904.
    const std::uint32_t row_size = (width * 3 + 3) / 4 * 4;
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // Offset 2 holds the whole file size, so it must equal the string length exactly, with no
    // trailing bytes.
    EXPECT_EQ(le32(bmp, 2), bmp.size());
    EXPECT_EQ(le32(bmp, 10), 54u); // pixel data offset
    EXPECT_EQ(le32(bmp, 14), 40u); // information header size
    EXPECT_EQ(le16(bmp, 26), 1u);  // planes
    EXPECT_EQ(le16(bmp, 28), 24u); // bits per pixel
    EXPECT_EQ(le32(bmp, 30), 0u);  // no compression
    EXPECT_EQ(le32(bmp, 34), row_size * height);
    // The header and the padded rows must account for every byte: 54 header bytes plus row_size
    // times height.
    EXPECT_EQ(bmp.size(), 54 + row_size * height);
    EXPECT_EQ(static_cast<int>(width), frame.width());
    EXPECT_EQ(static_cast<int>(height), frame.height());
    // 39.93 mm by 29.12 mm at screen resolution
    EXPECT_NEAR(width, 3993 * c.drawing_canvas->dpi_x() / 2540, 1.0);
    EXPECT_NEAR(height, 2912 * c.drawing_canvas->dpi_y() / 2540, 1.0);
    // The label truncates to whole millimetres: 39.93 shows as 39 and 29.12 as 29.
    EXPECT_EQ(c.size_label->text(), "打印尺寸: 39 mm * 29 mm");
}

TEST_F(PreviewWindow, PictureHoldsTheFrameButNotTheCornerMarks) {
    enter_code(1, "6901234", 3);
    window_.compose_preview();
    // QImage::fromData detects the format from the bytes, so this also checks that the kept
    // picture loads straight from memory.
    const QImage picture = QImage::fromData(QByteArray::fromStdString(preview.g_preview_picture));
    ASSERT_FALSE(picture.isNull());
    const QRect frame = framed_pixels();
    const QImage& drawing = c.drawing_canvas->picture();
    // Once both share a format, the kept picture must equal the drawing canvas cropped to the
    // frame, pixel for pixel.
    EXPECT_EQ(picture, drawing.copy(frame).convertToFormat(picture.format()));

    const QRgb grey = qRgb(0x80, 0x80, 0x80);
    const QRgb light_grey = qRgb(0xC0, 0xC0, 0xC0);
    bool frame_dot_on_top_edge = false;
    // At least one pixel on the first row must be the light grey of the frame line, which shows
    // that the frame's edge lies inside the picture.
    for (int x = 0; x < picture.width(); ++x)
        frame_dot_on_top_edge |= picture.pixel(x, 0) == light_grey;
    EXPECT_TRUE(frame_dot_on_top_edge);
    // The marks stop short of the frame's corners and show only in the visible preview.
    EXPECT_NE(picture.pixel(0, 0), grey);
    EXPECT_NE(picture.pixel(0, picture.height() - 1), grey);
    const QImage& shown = c.preview_canvas->picture();
    EXPECT_EQ(shown, drawing);
    // The marks are probed five pixels outside the frame, beside the top-left and bottom-right
    // corners, where only the drawn canvases carry them.
    EXPECT_EQ(shown.pixel(frame.left() - 5, frame.top()), grey);
    EXPECT_EQ(shown.pixel(frame.left(), frame.top() - 5), grey);
    EXPECT_EQ(shown.pixel(frame.right() + 1, frame.bottom() + 5), grey);
    EXPECT_EQ(shown.pixel(frame.right() + 5, frame.bottom() + 1), grey);
}

TEST_F(PreviewWindow, IncompleteCodeWarnsBlanksThePreviewAndKeepsTheOldPicture) {
    enter_code(0, "690123456789", 3);
    window_.compose_preview();
    // The picture and right edge from a good draw are stored, to show that the refused click below
    // changes neither.
    const std::string kept = preview.g_preview_picture;
    const double frame_right = preview.g_frame_right;

    c.digits_edit->setText("69012345678");
    // With eleven digits the label is cleared, as the editor would leave it, so no digit computed
    // by enter_code stays behind.
    c.check_digit_label->clear();
    c.preview_button->click();

    ASSERT_EQ(dialogs_->boxes.size(), 1u);
    EXPECT_EQ(dialogs_->boxes[0].text, "字符数字没有输入或没有输入完整！");
    EXPECT_EQ(dialogs_->boxes[0].caption, "Zorvik:");
    EXPECT_EQ(dialogs_->boxes[0].style, platform::kWarning);
    // The drawn flag drops to 0 while the kept picture and frame stay. So the flag, not the kept
    // bytes, tells whether a symbol is drawn.
    EXPECT_EQ(preview.g_preview_drawn, 0);
    EXPECT_EQ(preview.g_preview_picture, kept);
    EXPECT_EQ(preview.g_frame_right, frame_right);
    // Both canvases must be entirely white, at whatever size they already have.
    for (common::Canvas* canvas : {c.preview_canvas, c.drawing_canvas}) {
        QImage blank(canvas->picture().size(), QImage::Format_RGB32);
        blank.fill(Qt::white);
        EXPECT_EQ(canvas->picture(), blank);
    }
    // Updates on the visible preview must be on again after the refused draw.
    EXPECT_TRUE(c.preview_canvas->updatesEnabled());
}

TEST_F(PreviewWindow, ItemOutsideTheMagnificationListIsAnInternalFailure) {
    enter_code(0, "690123456789", 3);
    // An index of -1 leaves the combo with no selected item. compose_preview must report this as
    // an index-out-of-range internal failure rather than draw.
    c.magnification_combo->setCurrentIndex(-1);
    {
        // The capture lives only for this block, around the one call that is expected to throw.
        test_support::InternalFailureCapture failures;
        try {
            window_.compose_preview();
            ADD_FAILURE() << "no failure";
        } catch (const platform::InternalFailure& failure) {
            EXPECT_EQ(failure.code, platform::kIndexOutOfRange);
        }
    }
    // Even though the call ended with an exception, nothing is left drawn and the preview canvas
    // updates again.
    EXPECT_EQ(preview.g_preview_drawn, 0);
    EXPECT_TRUE(c.preview_canvas->updatesEnabled());
}

} // namespace
} // namespace generation
