/*
 * Keeps the program's one PrintRecords as a function-local static, created on first use.
 */
#include "printing/print_records.h"

namespace printing {

PrintRecords& print_records() {
    static PrintRecords records;
    return records;
}

void reset_print_records() {
    print_records() = PrintRecords{};
}

} // namespace printing
