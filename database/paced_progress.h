#pragma once

#include "common/controls/part_status_bar.h"

#include <QElapsedTimer>
#include <QProgressBar>

#include <optional>
#include <string>

namespace database {

// The bar position and status line of a long loop. Showing them for every item would cost
// more than the item itself, so they reach the screen at most every few milliseconds and
// always at the end; the status text is made only then.
class PacedProgress {
public:
    // `status_of` makes the status line from the number given with each position; with
    // null the status line stays as it is.
    using StatusOf = std::string (*)(int number);
    PacedProgress(QProgressBar* bar, common::PartStatusBar* status_bar, StatusOf status_of);
    ~PacedProgress() { show(); }
    PacedProgress(const PacedProgress&) = delete;
    PacedProgress& operator=(const PacedProgress&) = delete;

    void set(int position, int status_number);
    void show();

private:
    static constexpr int kMilliseconds = 40;
    QProgressBar* bar_;
    common::PartStatusBar* status_bar_;
    StatusOf status_of_;
    QElapsedTimer since_shown_;
    int position_ = 0;
    std::optional<int> status_number_; // none before the first position
};

} // namespace database
