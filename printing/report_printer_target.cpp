/*
 * Wraps the active painter target for report printing with two additions. Solid horizontal and
 * vertical lines are held and joined into longer runs per row or column. They are flushed before
 * any other drawing, clip change, text or page end, so painting order is kept. On PDF output,
 * texts are laid out once and cached. When a page shaped ahead on other threads is supplied, its
 * recorded extents and glyph runs are used in order, with local layout taking over at the first
 * mismatch.
 */
#include "printing/report_printer_target.h"

#include <QPaintEngine>

#include <algorithm>

namespace printing {

// Every non-line drawing and clip change flushes the held lines first, so they are painted before
// what follows them.
void ReportPrinterTarget::fill_rect(int left, int top, int right, int bottom) {
    draw_runs();
    ActivePainterTarget::fill_rect(left, top, right, bottom);
}

void ReportPrinterTarget::rectangle(int left, int top, int right, int bottom) {
    draw_runs();
    ActivePainterTarget::rectangle(left, top, right, bottom);
}

void ReportPrinterTarget::ellipse(int left, int top, int right, int bottom) {
    draw_runs();
    ActivePainterTarget::ellipse(left, top, right, bottom);
}

void ReportPrinterTarget::round_rect(int left, int top, int right, int bottom, int corner_width,
                                     int corner_height) {
    draw_runs();
    ActivePainterTarget::round_rect(left, top, right, bottom, corner_width, corner_height);
}

void ReportPrinterTarget::set_clip(const common::Clip& clip) {
    draw_runs();
    ActivePainterTarget::set_clip(clip);
}

void ReportPrinterTarget::clear_clip() {
    draw_runs();
    ActivePainterTarget::clear_clip();
}

// A line stops one pixel short of its end, and the next edge starts on that end: with the
// pen's square caps the pieces close up, so one line from the first start to the last end
// covers the same pixels. Lines of one solid pen cover each other in any order.
void ReportPrinterTarget::line(int x1, int y1, int x2, int y2) {
    const common::DrawState& s = state();
    const Pen pen{s.pen_colour, s.pen_width};
    // Only solid lines drawn left to right or top to bottom are held; any other line is drawn at
    // once, after a flush.
    const bool horizontal = y1 == y2 && x1 < x2;
    const bool vertical = x1 == x2 && y1 < y2;
    if (s.pen_style != common::PenStyle::kSolid || !(horizontal || vertical)) {
        draw_runs();
        ActivePainterTarget::line(x1, y1, x2, y2);
        return;
    }
    // All held runs share one pen, so a change of pen flushes them first.
    if (pen != runs_pen_)
        draw_runs();
    runs_pen_ = pen;
    // Rows take even keys (2 * y) and columns odd keys (2 * x + 1), so a row and a column of the
    // same number never share a run.
    const long long key = horizontal ? 2LL * y1 : 2LL * x1 + 1;
    const auto [found, added] = runs_.try_emplace(key, Run{x1, y1, x2, y2});
    if (added)
        return;
    Run& run = found->second;
    // A line starting where the held run ends extends it: (0,10)-(50,10) then (50,10)-(90,10)
    // leaves (0,10)-(90,10). A line starting elsewhere draws the held run and takes its place.
    if (horizontal ? run.x2 == x1 : run.y2 == y1) {
        run.x2 = x2;
        run.y2 = y2;
        return;
    }
    ActivePainterTarget::line(run.x1, run.y1, run.x2, run.y2);
    run = {x1, y1, x2, y2};
}

void ReportPrinterTarget::draw_runs() {
    if (runs_.empty())
        return;
    // The held lines were drawn in the held pen, which later state changes must not alter.
    common::DrawState& s = state();
    const common::DrawState later = s;
    s.pen_colour = runs_pen_.colour;
    s.pen_width = runs_pen_.width;
    s.pen_style = common::PenStyle::kSolid;
    for (const auto& [key, run] : runs_)
        ActivePainterTarget::line(run.x1, run.y1, run.x2, run.y2);
    // Restoring the copy leaves the caller's current pen as it was before the flush.
    s = later;
    runs_.clear();
}

void ReportPrinterTarget::finish_page() {
    draw_runs();
}

// Layout caching is used only on a PDF engine and only for upright text with no background; other
// text goes through the base target.
bool ReportPrinterTarget::lays_out_once() {
    const common::DrawState& s = state();
    const QPaintEngine* engine = painter().paintEngine();
    return s.font.escapement == 0 && s.text_background == common::kNoColour && engine != nullptr &&
           engine->type() == QPaintEngine::Pdf;
}

QTextLayout& ReportPrinterTarget::layout_of(const std::string& text) {
    QPainter& p = painter();
    const QFont& font = current_qfont();
    if (p.font() != font)
        p.setFont(font);
    // The painter's font is resolved for the device, which the layout must shape for.
    if (texts_.font() != p.font())
        texts_ = LaidOutTexts(p.font());
    return texts_.of(text);
}

// Passing nullptr makes every text be laid out here; the cursor restarts at the page's first
// recorded text.
void ReportPrinterTarget::use_shaped_texts(const ShapedPage* page) {
    shaped_ = page;
    next_shaped_ = 0;
}

// Recorded texts are taken strictly in order, one per measure or write. The first whose text or
// font differs from the call ends use of the page, since later entries no longer line up.
const ShapedText* ReportPrinterTarget::next_shaped(const std::string& text) {
    if (shaped_ == nullptr || next_shaped_ == shaped_->texts.size())
        return nullptr;
    const ShapedText& next = shaped_->texts[next_shaped_];
    if (next.text != text || next.font != state().font) {
        shaped_ = nullptr;
        return nullptr;
    }
    ++next_shaped_;
    return &next;
}

// The faces of a text are learnt from laying out that text here once, which must give the
// same glyphs.
bool ReportPrinterTarget::knows_faces_of(const ShapedText& shaped) {
    // faces_ maps the shaping threads' face numbers to raw fonts here; slots added by resizing but
    // not yet learnt hold invalid QRawFonts and count as unknown.
    const auto first = shaped_->runs.begin() + static_cast<std::ptrdiff_t>(shaped.first_run);
    const auto last = first + shaped.run_count;
    const auto known = [this](const ShapedRun& run) {
        return run.face < static_cast<int>(faces_.size()) && faces_[run.face].isValid();
    };
    if (std::all_of(first, last, known))
        return true;
    const QList<QGlyphRun> own = runs_in_order(layout_of(shaped.text));
    // The local layout must give the same number of runs and the same glyphs in each; otherwise no
    // faces are learnt and the caller lays the text out itself.
    if (own.size() != shaped.run_count)
        return false;
    for (qsizetype i = 0; i < own.size(); ++i) {
        const ShapedRun& run = first[i];
        const auto glyphs = shaped_->glyphs.begin() + static_cast<std::ptrdiff_t>(run.first_glyph);
        const QList<quint32> own_glyphs = own[i].glyphIndexes();
        if (!std::equal(own_glyphs.begin(), own_glyphs.end(), glyphs, glyphs + run.glyph_count))
            return false;
    }
    for (qsizetype i = 0; i < own.size(); ++i) {
        const std::size_t face = static_cast<std::size_t>(first[i].face);
        if (faces_.size() <= face)
            faces_.resize(face + 1);
        faces_[face] = own[i].rawFont();
    }
    return true;
}

bool ReportPrinterTarget::draw_shaped(const QPointF& at, const ShapedText& shaped) {
    if (!knows_faces_of(shaped))
        return false;
    // One glyph run object is reused, pointed at each run's slice of the page's glyph and position
    // arrays.
    for (int r = 0; r < shaped.run_count; ++r) {
        const ShapedRun& run = shaped_->runs[shaped.first_run + r];
        glyph_run_.setRawFont(faces_[run.face]);
        glyph_run_.setRawData(shaped_->glyphs.data() + run.first_glyph,
                              shaped_->positions.data() + run.first_glyph, run.glyph_count);
        painter().drawGlyphRun(at, glyph_run_);
    }
    return true;
}

common::TextExtent ReportPrinterTarget::measure_text(const std::string& text) {
    if (!lays_out_once())
        return ActivePainterTarget::measure_text(text);
    if (const ShapedText* shaped = shaped_ahead(state()) ? next_shaped(text) : nullptr)
        return shaped->extent;
    // Width comes from the cached layout, and height from the base target's measure of an empty
    // text.
    return {to_hundredths_x(advance_of(layout_of(text))),
            ActivePainterTarget::measure_text({}).height};
}

// Only the pen changes for a text; every other drawing sets its own pen.
void ReportPrinterTarget::write_text(int x, int y, const std::string& text) {
    draw_runs();
    const common::DrawState& s = state();
    if (s.font.escapement != 0 || s.text_background != common::kNoColour) {
        ActivePainterTarget::write_text(x, y, text);
        return;
    }
    QPainter& p = painter();
    const QPointF at(to_pixels_x(x), to_pixels_y(y));
    if (lays_out_once()) {
        p.setPen(common::to_qcolor(s.text_colour));
        const ShapedText* shaped = shaped_ahead(s) ? next_shaped(text) : nullptr;
        // If the faces cannot be learnt, or no recorded text matches, the text is laid out and
        // drawn here.
        if (shaped != nullptr && draw_shaped(at, *shaped))
            return;
        layout_of(text).draw(&p, at);
        return;
    }
    // On other engines, a static text prepared by laid_out_text is drawn in the current font.
    const QFont& font = current_qfont();
    if (p.font() != font)
        p.setFont(font);
    p.setPen(common::to_qcolor(s.text_colour));
    p.drawStaticText(at, laid_out_text(text));
}

} // namespace printing
