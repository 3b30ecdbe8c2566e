/*
 * Gives the system's default printer name as Qt reports it.
 */
#include "platform/printers.h"

#include <QPrinterInfo>

namespace platform {

std::string default_printer_name() {
    return QPrinterInfo::defaultPrinterName().toStdString();
}

} // namespace platform
