#include "printing/report_shaped_text.h"

#include <cmath>
#include <limits>

namespace printing {

bool shaped_ahead(const common::DrawState& state) {
    return state.font.escapement == 0 && state.text_background == common::kNoColour &&
           !state.font.underline && !state.font.strikeout;
}

void lay_out_lines(QTextLayout& layout) {
    layout.setCacheEnabled(true);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(std::numeric_limits<qreal>::max());
        line.setPosition(QPointF(0, height));
        height += line.height();
        if (line.leading() < 0)
            height += std::ceil(line.leading());
    }
    layout.endLayout();
}

QList<QGlyphRun> runs_in_order(const QTextLayout& layout) {
    QList<QGlyphRun> runs;
    for (int line = 0; line < layout.lineCount(); ++line)
        runs += layout.lineAt(line).glyphRuns();
    return runs;
}

} // namespace printing
