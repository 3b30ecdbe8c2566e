/*
 * Checks build_label_template, which turns barcode settings and a composed preview layout into a
 * label format, a page setup and an element list. A fixed layout and fixed EAN-13 settings give
 * known frame, symbol and text positions. build() writes into a Built target that a test may
 * preset, so the tests see both what the builder overwrites and what it leaves alone. Expected
 * values trace straight back to these inputs.
 */
#include "printing/label_template.h"

#include <gtest/gtest.h>

#include <array>

namespace printing {
namespace {

// The frame size divided by 100 gives the label size in mm, e.g. (4129.5 - 150) / 100 = 39.795.
// The symbol offsets become the barcode corners.
symbols::PreviewLayout composed_layout() {
    symbols::PreviewLayout l;
    l.g_preview_drawn = 1;
    l.g_frame_left = 150;
    l.g_frame_top = 80;
    l.g_frame_right = 4129.5;
    l.g_frame_bottom = 3373;
    l.g_symbol_left_offset = 200;
    l.g_symbol_top_offset = 450.5f;
    l.g_symbol_right_offset = 3929;
    l.g_symbol_bottom_offset = 3043.5f;
    l.g_added_text_font_size = 12;
    l.g_top_text_x = 1200.25f;
    l.g_top_text_y = 40;
    l.g_bottom_text_x = 900;
    l.g_bottom_text_y = 3100;
    return l;
}

// Top and bottom texts start empty so each test adds only the text elements it needs.
LabelSymbolSettings ean13_settings() {
    return {.type_index = 0,
            .digits = "690123456789",
            .check_digit = "2",
            .colour = 0x3366CC,
            .show_digits = true,
            .digit_font = "OCR-B 10 BT",
            .magnification_position = 3,
            .quiet_zone_marks = true,
            .show_border = false,
            .top_text = "",
            .bottom_text = "",
            .text_font = "宋体"};
}

struct Built {
    LabelFormat format;
    PageSetup page_setup;
    std::vector<LabelElement> elements;
};

// Writes into the three Built members by reference, so values preset by a test stay visible unless
// the builder replaces them.
void build(const LabelSymbolSettings& settings, const symbols::PreviewLayout& layout, Built& into) {
    build_label_template({.settings = settings, .layout = layout}, into.format, into.page_setup,
                         into.elements);
}

// An empty top or bottom text adds no element. A present one follows the barcode, top before
// bottom, at the layout's text position. It uses the settings' text font at the layout's font
// size, the symbol colour, and no background.
TEST(LabelTemplate, ElementListsInDrawingOrder) {
    struct Case {
        const char* top;
        const char* bottom;
        std::vector<std::string> contents; // "" for the barcode element
    };
    const std::array<Case, 4> cases{{
        /* 0*/ {"", "", {""}},
        /* 1*/ {"上架", "", {"", "上架"}},
        /* 2*/ {"", "¥ 12.50", {"", "¥ 12.50"}},
        /* 3*/ {"上架", "¥ 12.50", {"", "上架", "¥ 12.50"}},
    }};
    const symbols::PreviewLayout layout = composed_layout();
    for (std::size_t row = 0; row < cases.size(); ++row) {
        const Case& c = cases[row];
        LabelSymbolSettings settings = ean13_settings();
        settings.top_text = c.top;
        settings.bottom_text = c.bottom;
        Built built;
        build(settings, layout, built);
        ASSERT_EQ(built.elements.size(), c.contents.size()) << "row " << row;
        EXPECT_EQ(built.elements[0].body.kind, kBarcodeElement) << "row " << row;
        for (std::size_t i = 1; i < c.contents.size(); ++i) {
            const ElementBody& text = built.elements[i].body;
            EXPECT_EQ(text.kind, kTextElement) << "row " << row;
            EXPECT_EQ(text.text.content, c.contents[i]) << "row " << row;
            // Telling top from bottom by content works because the two texts differ in every row.
            const bool top = c.contents[i] == c.top;
            EXPECT_EQ(text.points[0],
                      top ? (ElementPoint{1200.25f, 40}) : (ElementPoint{900, 3100}))
                << "row " << row;
            EXPECT_EQ(text.text.font, (common::Font{.face = "宋体", .size = 12})) << "row " << row;
            EXPECT_EQ(text.text.colour, 0x3366CCu) << "row " << row;
            EXPECT_EQ(text.text.background, common::kNoColour) << "row " << row;
        }
    }
}

TEST(LabelTemplate, BarcodeElementFromTheSettingsAndTheFramedPreview) {
    Built built;
    build(ean13_settings(), composed_layout(), built);
    const ElementBody& body = built.elements.at(0).body;
    // The barcode corners come from the symbol offsets, not from the frame.
    EXPECT_EQ(body.points[0], (ElementPoint{200, 450.5f}));
    EXPECT_EQ(body.points[1], (ElementPoint{3929, 3043.5f}));
    const BarcodeAttributes& b = body.barcode;
    EXPECT_EQ(b.type, 0);
    // The code is the digits followed by the check digit: 690123456789 then 2.
    EXPECT_EQ(b.code, "6901234567892");
    EXPECT_EQ(b.angle, 0);
    EXPECT_EQ(b.colour, 0x3366CCu);
    EXPECT_EQ(b.background, common::kNoColour);
    EXPECT_EQ(b.show_text, 1);
    EXPECT_EQ(b.font, (common::Font{.face = "OCR-B 10 BT", .size = 9}));
    // Magnification is the position plus one, so position 3 gives 4.0.
    EXPECT_EQ(b.options.magnification, 4.0f);
    EXPECT_EQ(b.options.quiet_zone_marks, 1);
    // Height is (3373 - 80) / 100 = 32.93.
    EXPECT_FLOAT_EQ(built.format.width_mm, 39.795f);
    EXPECT_FLOAT_EQ(built.format.height_mm, 32.93f);
    EXPECT_EQ(built.format.shape, kRectangle);
}

TEST(LabelTemplate, MagnificationIndexAndMarksAsTheControlsStand) {
    struct Case {
        int type;
        int position;
        bool marks;
        bool show_digits;
        float magnification;
        int quiet_zone_marks;
        const char* note;
    };
    const std::array<Case, 4> cases{{
        /* 0*/ {0, 3, true, true, 4, 1, "\"1.00\""},
        /* 1*/ {0, 13, false, true, 14, 0, "\"2.00\""},
        /* 2*/ {2, 0, true, false, 1, 1, "UPC-A keeps the check box of an EAN-13 symbol"},
        /* 3*/ {3, 7, false, false, 8, 0, "UPC-E"},
    }};
    // The type index passes through unchanged, positions 13, 0 and 7 give 14, 1 and 8, and marks
    // and show_digits become 1 or 0.
    for (std::size_t row = 0; row < cases.size(); ++row) {
        const Case& c = cases[row];
        LabelSymbolSettings settings = ean13_settings();
        settings.type_index = c.type;
        settings.magnification_position = c.position;
        settings.quiet_zone_marks = c.marks;
        settings.show_digits = c.show_digits;
        Built built;
        build(settings, composed_layout(), built);
        const BarcodeAttributes& b = built.elements.at(0).body.barcode;
        EXPECT_EQ(b.type, c.type) << "row " << row << ": " << c.note;
        EXPECT_EQ(b.options.magnification, c.magnification) << "row " << row << ": " << c.note;
        EXPECT_EQ(b.options.quiet_zone_marks, c.quiet_zone_marks) << "row " << row;
        EXPECT_EQ(b.show_text, c.show_digits ? 1 : 0) << "row " << row;
    }
}

// Only the border option of the page setup is the builder's; the rest belongs to the label
// print window, and the corner radius to the label format's owner.
TEST(LabelTemplate, BorderOptionAndNothingElseOfThePageSetup) {
    for (bool border : {true, false}) {
        Built built;
        built.page_setup.paper_index = 5;
        built.page_setup.label_count = 40;
        // Preset opposite to show_border, so the check proves the builder writes it.
        built.page_setup.print_border = border ? 0 : 1;
        // The radius preset survives, while the ellipse preset is reset to a rectangle.
        built.format.corner_radius = 7;
        built.format.shape = kEllipse;
        LabelSymbolSettings settings = ean13_settings();
        settings.show_border = border;
        build(settings, composed_layout(), built);
        EXPECT_EQ(built.page_setup.print_border, border ? 1 : 0);
        EXPECT_EQ(built.page_setup.paper_index, 5);
        EXPECT_EQ(built.page_setup.label_count, 40);
        EXPECT_EQ(built.format.corner_radius, 7);
        EXPECT_EQ(built.format.shape, kRectangle);
    }
}

// A second build on the same target replaces the element list rather than appending to it, so two
// elements remain, not four.
TEST(LabelTemplate, BuildingTwiceGivesTheSameList) {
    LabelSymbolSettings settings = ean13_settings();
    settings.top_text = "上架";
    Built built;
    build(settings, composed_layout(), built);
    build(settings, composed_layout(), built);
    ASSERT_EQ(built.elements.size(), 2u);
    EXPECT_EQ(built.elements[1].body.text.content, "上架");
}

} // namespace
} // namespace printing
