#pragma once

#include "printing/page_layout.h"

#include <string>
#include <vector>

// The one walk over the slots of a sheet that the preview, the print job and the page tree
// share: each slot that holds a label, in filling order, with its origin and label number.

namespace printing {

struct LabelSlot {
    int label_number = 0; // 1-based over the whole run
    int slot = 0;         // 1-based on the sheet, in filling order
    float origin_x = 0;   // top-left corner of the label, hundredths of a millimetre
    float origin_y = 0;
};

// The labels of a page: consecutive label numbers in consecutive slots.
struct PageLabels {
    int first_label = 0; // label number in the first used slot
    int first_slot = 0;  // 1-based on the sheet, in filling order
    int count = 0;
};

// Which labels page `page` holds (none for a page out of the layout), without walking slots.
PageLabels page_labels(const PrintLayout& layout, int page);

// The labels of page `page` (1-based as the preview numbers pages, skipped sheets not counted)
// of a layout whose last result was at least 1. The label number of a slot is computed
// directly, so earlier sheets cost nothing.
std::vector<LabelSlot> labels_on_page(const PrintLayout& layout, const LabelFormat& format,
                                      int page);

// The code that label `label_number` prints: the queued code of that number while there is
// one, else the barcode element's own code.
const std::string& code_of_label(int label_number, const std::vector<std::string>& queued_codes,
                                 const std::string& own_code);

} // namespace printing
