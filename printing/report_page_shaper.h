#pragma once

#include "printing/report_grid.h"
#include "printing/report_pagination.h"
#include "printing/report_shaped_text.h"

#include <QThread>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// Lays out the texts of a report's pages in order on a thread of its own, a few pages ahead of
// the printer: laying texts out costs about half as much as putting them into a PDF, and the
// two no longer take turns. The thread keeps its fonts to itself; the printing thread draws the
// glyphs in faces of its own.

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
    // A page drawn, to be filled again.
    void give_back(ShapedPage page);

private:
    void shape_pages(int dpi_x, int dpi_y);
    ShapedPage spare_page();
    // False when the shaper stops.
    bool hand_over(ShapedPage page);

    const ReportGrid& grid_;
    const ReportLayout& layout_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<ShapedPage> ready_;
    std::vector<ShapedPage> spare_;
    bool finished_ = false;
    bool stopping_ = false;
    std::unique_ptr<QThread> thread_;
};

} // namespace printing
