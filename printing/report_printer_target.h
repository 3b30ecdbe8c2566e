#pragma once

#include "common/painter_target.h"
#include "printing/report_shaped_text.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <map>
#include <string>
#include <vector>

// The drawing target of report pages on a printer. A page writes hundreds of texts and draws
// thousands of cell edges, and a PDF records every change of the painter's state: texts are
// written at their place without moving the painter's origin, and the edges that continue each
// other in one pen are drawn as one line, which covers the same pixels. A PDF lays every text
// out anew when it is drawn, and measuring lays it out once more: there a text is laid out once,
// and that layout gives its width and is drawn. Texts laid out ahead for the page are measured
// and drawn from their glyphs instead, in the faces this thread has for them.

namespace printing {

class ReportPrinterTarget : public common::ActivePainterTarget {
public:
    using ActivePainterTarget::ActivePainterTarget;

    void fill_rect(int left, int top, int right, int bottom) override;
    void rectangle(int left, int top, int right, int bottom) override;
    void ellipse(int left, int top, int right, int bottom) override;
    void round_rect(int left, int top, int right, int bottom, int corner_width,
                    int corner_height) override;
    void line(int x1, int y1, int x2, int y2) override;
    void write_text(int x, int y, const std::string& text) override;
    common::TextExtent measure_text(const std::string& text) override;
    void set_clip(const common::Clip& clip) override;
    void clear_clip() override;

    // Draws the lines still held; before a new page and at the end.
    void finish_page();
    // The texts of the page about to be drawn, laid out ahead in the order it uses them; the
    // page is kept until it is drawn.
    void use_shaped_texts(const ShapedPage* page);

private:
    struct Run {
        int x1, y1, x2, y2;
    };
    struct Pen {
        common::Colour colour;
        int width;
        bool operator==(const Pen&) const = default;
    };

    void draw_runs();
    // Texts in the state's font on a device that lays texts out for every drawing.
    bool lays_out_once();
    // The text laid out in the painter's font, as QPainter::drawStaticText lays it out there.
    QTextLayout& layout_of(const std::string& text);
    // The next text laid out ahead when it is this one in the state's font; all that are left
    // are dropped at the first that is not.
    const ShapedText* next_shaped(const std::string& text);
    // Draws the glyphs of a text laid out ahead; false when this thread has not got its faces.
    bool draw_shaped(const QPointF& at, const ShapedText& shaped);
    bool knows_faces_of(const ShapedText& shaped);

    // Open runs of horizontal (key y * 2) and vertical (key x * 2 + 1) lines.
    std::map<long long, Run> runs_;
    Pen runs_pen_{};
    // Texts laid out in the painter's font, most of them measured and not yet written.
    LaidOutTexts texts_;
    const ShapedPage* shaped_ = nullptr;
    std::size_t next_shaped_ = 0;
    // The faces of this thread by the face numbers of the texts laid out ahead; invalid where
    // not yet known.
    std::vector<QRawFont> faces_;
    QGlyphRun glyph_run_;
};

} // namespace printing
