#include "printing/report_shaped_text.h"

#include <algorithm>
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
    if (runs.size() < 2)
        return runs;
    struct Placed {
        QPointF position;
        quint32 glyph;
        qsizetype run;
    };
    std::vector<Placed> placed;
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const QList<quint32> glyphs = runs[r].glyphIndexes();
        const QList<QPointF> positions = runs[r].positions();
        for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g)
            placed.push_back({positions[g], glyphs[g], r});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.position.x() < b.position.x();
    });
    QList<QGlyphRun> ordered;
    for (std::size_t first = 0; first < placed.size();) {
        QList<quint32> glyphs;
        QList<QPointF> positions;
        std::size_t end = first;
        for (; end < placed.size() && placed[end].run == placed[first].run; ++end) {
            glyphs.push_back(placed[end].glyph);
            positions.push_back(placed[end].position);
        }
        QGlyphRun run;
        run.setRawFont(runs[placed[first].run].rawFont());
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        ordered.push_back(run);
        first = end;
    }
    return ordered;
}

} // namespace printing
