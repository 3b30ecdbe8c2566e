/*
 * Maps the report's paper index to an upright paper size in tenths of a millimetre. It then turns
 * the paper for landscape and takes off the margins to give the printable area.
 */
#include "printing/report_paper.h"

#include <array>

namespace printing {

PaperSize report_paper_size(int paper, PaperSize default_paper) {
    static constexpr std::array<PaperSize, 8> kListed{{{2970, 4200},
                                                       {2100, 2970},
                                                       {1480, 2100},
                                                       {2500, 3540},
                                                       {1820, 2570},
                                                       {2150, 2750},
                                                       {1460, 2150},
                                                       {970, 1510}}};
    // Indexes 1 to 8 pick from the table; 0 and any other value fall back to default_paper.
    if (paper >= 1 && paper <= static_cast<int>(kListed.size()))
        return kListed[paper - 1];
    return default_paper;
}

PaperSize oriented_paper_size(const ReportPrintSettings& settings, PaperSize default_paper) {
    const PaperSize upright = report_paper_size(settings.paper, default_paper);
    return settings.landscape ? PaperSize{upright.height, upright.width} : upright;
}

PaperSize printable_page_size(const ReportPrintSettings& settings, PaperSize default_paper) {
    const PaperSize paper = oriented_paper_size(settings, default_paper);
    // Margins come off the turned paper: A4 landscape with left and right margins of 100 leaves
    // 2970 - 200 = 2770 wide.
    return {paper.width - settings.left - settings.right,
            paper.height - settings.top - settings.bottom};
}

} // namespace printing
