#pragma once

#include "database/main_window_link.h"

#include <string>
#include <vector>

namespace database::testing {

// What the database side sees of the main window, set by the test.
class MainWindowStandIn : public MainWindowLink {
public:
    explicit MainWindowStandIn(QWidget* window) : window_(window) {}
    QWidget* widget() override { return window_; }
    std::string full_code() const override { return code; }
    int type_index() const override { return type; }
    std::vector<BatchRow> batch_rows() const override { return rows; }

    std::string code;
    int type = 0;
    std::vector<BatchRow> rows;

private:
    QWidget* window_;
};

} // namespace database::testing
