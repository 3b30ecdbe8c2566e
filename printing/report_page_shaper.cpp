/*
 * Lays out report pages ahead of printing on two worker threads. Each thread takes every second
 * page (lane 0 takes pages 0, 2, 4; lane 1 takes 1, 3, 5) and draws it into a target that paints
 * nothing. That target records each measured or written text with its extent and, for writes, its
 * glyph runs. Finished pages queue in the lane's ready list, at most two deep; next_page takes
 * them from the lanes in turn so they come out in page order, and give_back returns drawn pages to
 * their lane for reuse. One mutex and one condition variable guard all lane state and the stop
 * flag.
 */
#include "printing/report_page_shaper.h"

#include "common/painter_target.h"
#include "printing/report_drawing.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QRawFont>

#include <cmath>
#include <memory>

namespace printing {
namespace {

constexpr std::size_t kPagesAhead = 2; // laid out and waiting, for each thread

// Stands for the printer where fonts are resolved: only its resolution counts.
class ResolutionDevice : public QPaintDevice {
public:
    ResolutionDevice(int dpi_x, int dpi_y) : dpi_x_(dpi_x), dpi_y_(dpi_y) {}
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    // Reports only the dpi it was given; every other metric falls back to QPaintDevice.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return dpi_x_;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return dpi_y_;
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    int dpi_x_;
    int dpi_y_;
};

// Draws nothing; lays out every text a page measures or writes, in the fonts the printer's
// painter resolves, and keeps the results in order on the page being filled.
class ShapingTarget : public common::DrawTarget {
public:
    // Faces are numbered first_face, first_face + face_step, and so on.
    ShapingTarget(int dpi_x, int dpi_y, int first_face, int face_step)
        : device_(dpi_x, dpi_y), first_face_(first_face), face_step_(face_step) {}

    // Must be set before a page is drawn, since measure_text and write_text append to this page.
    void fill(ShapedPage* page) { page_ = page; }

    void fill_rect(int, int, int, int) override {}
    void rectangle(int, int, int, int) override {}
    void ellipse(int, int, int, int) override {}
    void round_rect(int, int, int, int, int, int) override {}
    void line(int, int, int, int) override {}
    void set_clip(const common::Clip&) override {}
    void clear_clip() override {}

    // A measured text is recorded too, with its extent, because the printer takes one recorded
    // text per measure and per write; both sides test shaped_ahead with the same state, so the
    // recorded and looked-up texts stay in step.
    common::TextExtent measure_text(const std::string& text) override {
        if (!shaped_ahead(state()))
            return {};
        return add_text(text).extent;
    }

    void write_text(int, int, const std::string& text) override {
        if (!shaped_ahead(state()))
            return;
        ShapedText& written = add_text(text);
        // The text's glyph runs go into the page's shared run, glyph and position arrays; the text
        // keeps the index of its first run and, below, how many it added.
        written.first_run = page_->runs.size();
        for (const QGlyphRun& run : runs_in_order(layout_of(text))) {
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            // Each run stores its face number plus the start and count of its glyphs in
            // page_->glyphs; positions are appended alongside, so a glyph and its position share
            // an index.
            page_->runs.push_back({face_number(run.rawFont()), page_->glyphs.size(),
                                   static_cast<int>(glyphs.size())});
            page_->glyphs.insert(page_->glyphs.end(), glyphs.begin(), glyphs.end());
            page_->positions.insert(page_->positions.end(), positions.begin(), positions.end());
        }
        written.run_count = static_cast<int>(page_->runs.size() - written.first_run);
    }

private:
    struct PreparedFont {
        common::Font spec;
        QFont font; // as the printer target holds it, which measures the height
        QFontMetricsF metrics;
        LaidOutTexts layouts; // in the font as the painter resolves it
    };

    // Finds the prepared font for the current spec; once 16 specs are held, the whole cache is
    // dropped and refilled as needed. Entries sit behind unique_ptr so a returned reference stays
    // valid while later fonts are added.
    PreparedFont& current_font() {
        constexpr std::size_t kMostFonts = 16;
        const common::Font& spec = state().font;
        for (const std::unique_ptr<PreparedFont>& prepared : fonts_)
            if (prepared->spec == spec)
                return *prepared;
        if (fonts_.size() == kMostFonts)
            fonts_.clear();
        // `font` is the spec on this device; layout_font takes any property the spec leaves unset
        // from a default font on the same device, so layouts shape with the font a painter would
        // end up using.
        const QFont font(common::to_qfont(spec), &device_);
        const QFont painter_default(QFont(), &device_);
        const QFont layout_font(font.resolve(painter_default), &device_);
        fonts_.push_back(std::make_unique<PreparedFont>(
            PreparedFont{spec, font, QFontMetricsF(font, &device_), LaidOutTexts(layout_font)}));
        return *fonts_.back();
    }

    QTextLayout& layout_of(const std::string& text) { return current_font().layouts.of(text); }

    int to_hundredths(qreal pixels, int dpi) const {
        return static_cast<int>(std::lround(common::pixels_to_hundredths(pixels, dpi)));
    }

    ShapedText& add_text(const std::string& text) {
        const qreal advance = advance_of(layout_of(text));
        const qreal height = current_font().metrics.height();
        // Width is the layout's advance and height the font's line height, each converted from
        // device pixels to hundredths and rounded to nearest.
        const common::TextExtent extent{to_hundredths(advance, device_.logicalDpiX()),
                                        to_hundredths(height, device_.logicalDpiY())};
        return page_->texts.emplace_back(ShapedText{text, state().font, extent});
    }

    // Numbers each distinct raw font in first-seen order; with the lane as first face and kLanes
    // as step, lane 0 yields 0, 2, 4 and lane 1 yields 1, 3, 5, so the two threads' numbers never
    // clash.
    int face_number(const QRawFont& face) {
        std::size_t i = 0;
        while (i < faces_.size() && !(faces_[i] == face))
            ++i;
        if (i == faces_.size())
            faces_.push_back(face);
        return first_face_ + static_cast<int>(i) * face_step_;
    }

    ResolutionDevice device_;
    int first_face_;
    int face_step_;
    std::vector<std::unique_ptr<PreparedFont>> fonts_;
    std::vector<QRawFont> faces_;
    ShapedPage* page_ = nullptr;
};

} // namespace

// Each lane's thread starts at once and runs shape_pages until it has handed over all its pages or
// the shaper stops.
ReportPageShaper::ReportPageShaper(const ReportGrid& grid, const ReportLayout& layout, int dpi_x,
                                   int dpi_y)
    : grid_(grid), layout_(layout) {
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
        lanes_[lane].thread.reset(
            QThread::create([this, lane, dpi_x, dpi_y] { shape_pages(lane, dpi_x, dpi_y); }));
        lanes_[lane].thread->start();
    }
}

// Setting stopping_ releases threads blocked in hand_over, which then give up, and threads waiting
// after their last page, which then drop their pages; every thread is joined before the members
// are destroyed.
ReportPageShaper::~ReportPageShaper() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (Lane& lane : lanes_)
        lane.thread->wait();
}

ShapedPage ReportPageShaper::next_page() {
    std::unique_lock lock(mutex_);
    // Lanes alternate, so page n comes from lane n % 2. An empty ShapedPage is returned once that
    // lane has finished with nothing ready, that is, past the last page.
    Lane& lane = lanes_[pages_taken_ % kLanes];
    changed_.wait(lock, [&lane] { return !lane.ready.empty() || lane.finished; });
    if (lane.ready.empty())
        return {};
    ++pages_taken_;
    ShapedPage page = std::move(lane.ready.front());
    lane.ready.pop_front();
    // Wakes the lane's thread if it was blocked with two pages already waiting.
    changed_.notify_all();
    return page;
}

void ReportPageShaper::give_back(ShapedPage page) {
    const std::lock_guard lock(mutex_);
    // Pages must come back in the order they were taken, so the n-th page returned goes to the
    // lane that made it.
    lanes_[pages_given_back_++ % kLanes].spare.push_back(std::move(page));
}

// The fonts, layouts and faces of a thread are made and dropped on it, and so are its pages.
void ReportPageShaper::shape_pages(std::size_t lane, int dpi_x, int dpi_y) {
    Lane& own = lanes_[lane];
    {
        ShapingTarget target(dpi_x, dpi_y, static_cast<int>(lane), static_cast<int>(kLanes));
        for (std::size_t page = lane; page < layout_.pages.size(); page += kLanes) {
            ShapedPage shaped = spare_page(own);
            target.fill(&shaped);
            draw_report_page(target, grid_, layout_, static_cast<int>(page));
            if (!hand_over(own, std::move(shaped)))
                break;
        }
    }
    std::unique_lock lock(mutex_);
    own.finished = true;
    changed_.notify_all();
    // The pages still out come back before the shaper stops.
    changed_.wait(lock, [this] { return stopping_; });
    own.spare.clear();
    own.ready.clear();
}

bool ReportPageShaper::hand_over(Lane& lane, ShapedPage page) {
    std::unique_lock lock(mutex_);
    // Blocks while two pages are already waiting, so each lane runs at most two pages ahead of the
    // printer.
    changed_.wait(lock, [&] { return stopping_ || lane.ready.size() < kPagesAhead; });
    if (stopping_)
        return false;
    lane.ready.push_back(std::move(page));
    changed_.notify_all();
    return true;
}

// Reuses a page that was given back, after clearing it; with none spare, starts an empty one.
ShapedPage ReportPageShaper::spare_page(Lane& lane) {
    const std::lock_guard lock(mutex_);
    if (lane.spare.empty())
        return {};
    ShapedPage page = std::move(lane.spare.back());
    lane.spare.pop_back();
    page.clear();
    return page;
}

} // namespace printing
