#pragma once

#include "printing/report_grid.h"
#include "printing/report_pagination.h"
#include "printing/report_shaped_text.h"

#include <QThread>

#include <array>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// Lays out the texts of a report's pages on threads of their own, a few pages ahead of the
// printer: laying the texts out costs about as much as putting them into a PDF, which now need
// not wait for it. Each thread takes every other page and keeps its fonts to itself; the
// printing thread draws the glyphs in faces of its own.

namespace printing {

class ReportPageShaper {
public:
    // Grid and layout stay unchanged while the shaper lives; dpi are the printer's.
    ReportPageShaper(const ReportGrid& grid, const ReportLayout& layout, int dpi_x, int dpi_y);
    ~ReportPageShaper();
    ReportPageShaper(const ReportPageShaper&) = delete;
    ReportPageShaper& operator=(const ReportPageShaper&) = delete;

    // The texts of the next page, as drawing it measures and writes them; waits for them.
    ShapedPage next_page();
    // The oldest page taken and not given back yet, drawn, to be filled again.
    void give_back(ShapedPage page);

private:
    static constexpr std::size_t kLanes = 2;

    // One thread with the pages it has laid out and the pages it may fill again.
    struct Lane {
        std::deque<ShapedPage> ready;
        std::vector<ShapedPage> spare;
        bool finished = false;
        std::unique_ptr<QThread> thread;
    };

    void shape_pages(std::size_t lane, int dpi_x, int dpi_y);
    ShapedPage spare_page(Lane& lane);
    // False when the shaper stops.
    bool hand_over(Lane& lane, ShapedPage page);

    const ReportGrid& grid_;
    const ReportLayout& layout_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::array<Lane, kLanes> lanes_;
    std::size_t pages_taken_ = 0;
    std::size_t pages_given_back_ = 0;
    bool stopping_ = false;
};

} // namespace printing
