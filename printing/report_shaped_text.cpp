/*
 * Lays out report texts with QTextLayout before they are drawn, then reads back their widths and
 * glyph runs. LaidOutTexts keeps one layout for each distinct text in its font, and advance_of and
 * runs_in_order read the lines of such a layout.
 */
#include "printing/report_shaped_text.h"

#include <cmath>
#include <limits>

namespace printing {

bool shaped_ahead(const common::DrawState& state) {
    return state.font.escapement == 0 && state.text_background == common::kNoColour &&
           !state.font.underline && !state.font.strikeout;
}

namespace {

void lay_out_lines(QTextLayout& layout) {
    layout.setCacheEnabled(true);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        // The width is unlimited, so a line ends only where the text itself breaks it, never at a
        // wrap width.
        line.setLineWidth(std::numeric_limits<qreal>::max());
        line.setPosition(QPointF(0, height));
        height += line.height();
        // A negative leading pulls the next line up by its ceiling: a leading of -1.5 takes off 1.
        if (line.leading() < 0)
            height += std::ceil(line.leading());
    }
    layout.endLayout();
}

} // namespace

QTextLayout& LaidOutTexts::of(const std::string& text) {
    constexpr std::size_t kMostTexts = 256;
    // At 256 texts the whole cache is emptied, so a layout returned earlier is gone once a later
    // call finds the cache full.
    if (layouts_.size() == kMostTexts)
        layouts_.clear();
    std::unique_ptr<QTextLayout>& layout = layouts_[text];
    if (!layout) {
        layout = std::make_unique<QTextLayout>(QString::fromStdString(text), font_);
        lay_out_lines(*layout);
    }
    return *layout;
}

qreal advance_of(const QTextLayout& layout) {
    // Only the first line's width counts, and the result is 0 when nothing was laid out.
    return layout.lineCount() > 0 ? layout.lineAt(0).horizontalAdvance() : 0;
}

QList<QGlyphRun> runs_in_order(const QTextLayout& layout) {
    QList<QGlyphRun> runs;
    for (int line = 0; line < layout.lineCount(); ++line)
        runs += layout.lineAt(line).glyphRuns();
    return runs;
}

} // namespace printing
