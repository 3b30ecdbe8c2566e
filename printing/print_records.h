#pragma once

#include "printing/label_template.h"

#include <string>
#include <vector>

// The label template and the codes queued for it: filled when printing starts, read by the
// label print window and its job.

namespace printing {

struct PrintRecords {
    std::vector<std::string> g_print_codes; // full codes queued for printing, one per label
    LabelFormat g_label_format;
    PageSetup g_page_setup;
    std::vector<LabelElement> g_label_elements; // in drawing order
};

// The program's one set of print records.
PrintRecords& print_records();
// Back to the empty records a program starts with.
void reset_print_records();

} // namespace printing
