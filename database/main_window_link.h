#pragma once

#include <QWidget>

#include <string>
#include <vector>

// What the database windows need of the generator's main window. The main window lives in a
// higher library and implements this; the database side never includes it.

namespace database {

// One row of the main window's batch list.
struct BatchRow {
    std::string code;      // the full code, check digit included
    std::string type_name; // "EAN-13", "EAN-8", "UPC-A" or "UPC-E"
    bool checked = false;
    bool operator==(const BatchRow&) const = default;
};

class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;
    // The window that is minimised while the database window is open.
    virtual QWidget* widget() = 0;
    // The single page's digits followed by the check digit shown; only the digits while the
    // code is incomplete.
    virtual std::string full_code() const = 0;
    // The item index of the single page's type combo.
    virtual int type_index() const = 0;
    // A copy of the batch list's rows, top to bottom.
    virtual std::vector<BatchRow> batch_rows() const = 0;
};

} // namespace database
