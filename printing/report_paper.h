#pragma once

#include "printing/report_grid.h"

// Paper of the report's paper list and the printable part of a page, in tenths of a millimetre.

namespace printing {

struct PaperSize {
    int width = 0;
    int height = 0;
    bool operator==(const PaperSize&) const = default;
};

inline constexpr PaperSize kA4Paper{2100, 2970};

// The paper of index 0..8 upright: 0 is `default_paper` (the default printer's), the others are
// A3, A4, A5, B4, B5, quarto, 16K and 32K by their own millimetres.
PaperSize report_paper_size(int paper, PaperSize default_paper);
// The paper as the settings turn it (landscape swaps the sides).
PaperSize oriented_paper_size(const ReportPrintSettings& settings, PaperSize default_paper);
// The paper without the margins of the settings.
PaperSize printable_page_size(const ReportPrintSettings& settings, PaperSize default_paper);

} // namespace printing
