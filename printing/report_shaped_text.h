#pragma once

#include "common/draw_target.h"

#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QTextLayout>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Texts of a report page laid out ahead of drawing, as plain glyphs and positions, so a thread
// of their own can lay out the next page while the printer takes the current one.

namespace printing {

// Glyphs of one face, placed in device pixels from the top-left corner of their text.
struct ShapedRun {
    int face = 0; // numbered by the thread that laid the text out
    std::size_t first_glyph = 0;
    int glyph_count = 0;
};

// A text that drawing a page measures or writes, in the order it does so.
struct ShapedText {
    std::string text;
    common::Font font;
    common::TextExtent extent;
    std::size_t first_run = 0;
    int run_count = 0; // none for a measured text
};

// The texts of a page with their glyphs in shared arrays: the printing thread hands the page
// back and it is filled again, so neither thread allocates for the other to free.
struct ShapedPage {
    std::vector<ShapedText> texts;
    std::vector<ShapedRun> runs;
    std::vector<quint32> glyphs;
    std::vector<QPointF> positions;

    void clear() {
        texts.clear();
        runs.clear();
        glyphs.clear();
        positions.clear();
    }
};

// Texts laid out ahead: level, without background or lines through or under them.
bool shaped_ahead(const common::DrawState& state);

// Texts laid out in one font, in lines as QPainter lays out a text it draws, kept for the
// texts that come again.
class LaidOutTexts {
public:
    explicit LaidOutTexts(const QFont& font = QFont()) : font_(font) {}
    const QFont& font() const { return font_; }
    QTextLayout& of(const std::string& text);

private:
    QFont font_;
    std::unordered_map<std::string, std::unique_ptr<QTextLayout>> layouts_;
};

// The width of a laid out text, in device pixels.
qreal advance_of(const QTextLayout& layout);

// The glyph runs of a laid out text in the order a painter draws them, one for each stretch
// of one face; the layout's own runs merge the stretches of a face in no fixed order.
QList<QGlyphRun> runs_in_order(const QTextLayout& layout);

} // namespace printing
