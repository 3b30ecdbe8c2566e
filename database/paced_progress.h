#pragma once

#include "common/controls/part_status_bar.h"

#include <QElapsedTimer>
#include <QProgressBar>

#include <optional>
#include <string>

namespace database {

// The bar position and status line of a long loop. Showing them for every item would cost
// more than the item itself, so they reach the screen at most every few milliseconds and
// always at the end.
class PacedProgress {
public:
    PacedProgress(QProgressBar* bar, common::PartStatusBar* status_bar);
    ~PacedProgress() { show(); }
    PacedProgress(const PacedProgress&) = delete;
    PacedProgress& operator=(const PacedProgress&) = delete;

    void set(int position, std::optional<std::string> status);
    void show();

private:
    static constexpr int kMilliseconds = 40;
    QProgressBar* bar_;
    common::PartStatusBar* status_bar_;
    QElapsedTimer since_shown_;
    int position_ = 0;
    std::optional<std::string> status_;
};

} // namespace database
