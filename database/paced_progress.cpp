/*
 * Holds the latest position and status number of a long loop and pushes them to the bar and status
 * bar only once at least kMilliseconds have passed since the last push; show() pushes at once and
 * restarts the wait.
 */
#include "database/paced_progress.h"

namespace database {

PacedProgress::PacedProgress(QProgressBar* bar, common::PartStatusBar* status_bar,
                             StatusOf status_of)
    : bar_(bar), status_bar_(status_bar), status_of_(status_of) {
    // Started here, so a set() arriving within the first 40 ms after construction is held back,
    // not shown.
    since_shown_.start();
}

void PacedProgress::set(int position, int status_number) {
    position_ = position;
    status_number_ = status_number;
    if (since_shown_.elapsed() >= kMilliseconds)
        show();
}

void PacedProgress::show() {
    bar_->setValue(position_);
    // status_number_ stays empty until the first set(), so a show() before it moves the bar to 0
    // and leaves the status text alone.
    if (status_of_ && status_number_)
        status_bar_->set_part_text(0, QString::fromStdString(status_of_(*status_number_)));
    since_shown_.restart();
}

} // namespace database
