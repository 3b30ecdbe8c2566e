#pragma once

#include "common/colour.h"
#include "common/font.h"

#include <string>

// A stateful drawing surface in hundredths of a millimetre, like the canvases and printers the
// programs draw on: properties are set first, drawing commands then use them.

namespace common {

enum class BrushStyle { kSolid, kHollow };
enum class PenStyle { kSolid, kDash, kDot, kDashDot, kDashDotDot, kNone };

struct DrawState {
    Colour brush_colour = kWhite;
    BrushStyle brush_style = BrushStyle::kSolid;
    Colour pen_colour = kBlack;
    PenStyle pen_style = PenStyle::kSolid;
    int pen_width = 0; // hundredths of a millimetre; 0 is the thinnest line
    Colour text_colour = kBlack;
    Colour text_background = kNoColour; // kNoColour: transparent
    Font font;

    bool operator==(const DrawState&) const = default;
};

enum class ClipShape { kRectangle, kEllipse, kRoundRect };

// An area that later drawing stays inside: a rectangle, the ellipse in it, or the rectangle
// with rounded corners of the given size.
struct Clip {
    ClipShape shape = ClipShape::kRectangle;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int corner_width = 0;
    int corner_height = 0;
    bool operator==(const Clip&) const = default;
};

struct TextExtent {
    int width = 0;
    int height = 0;
};

class DrawTarget {
public:
    virtual ~DrawTarget() = default;

    DrawState& state() { return state_; }
    const DrawState& state() const { return state_; }

    // Fills [left, right) x [top, bottom) with the brush colour, no outline.
    virtual void fill_rect(int left, int top, int right, int bottom) = 0;
    // Outline with the pen, inside filled with the brush unless the brush is hollow.
    virtual void rectangle(int left, int top, int right, int bottom) = 0;
    virtual void ellipse(int left, int top, int right, int bottom) = 0;
    virtual void round_rect(int left, int top, int right, int bottom, int corner_width,
                            int corner_height) = 0;
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    // Writes the text with the top-left corner of its box at (x, y), turned by the escapement.
    virtual void write_text(int x, int y, const std::string& text) = 0;
    virtual TextExtent measure_text(const std::string& text) = 0;
    // Keeps later drawing inside the clip until clear_clip; a new clip replaces the old one.
    virtual void set_clip(const Clip& clip) = 0;
    virtual void clear_clip() = 0;

private:
    DrawState state_;
};

} // namespace common
