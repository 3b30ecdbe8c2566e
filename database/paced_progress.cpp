#include "database/paced_progress.h"

namespace database {

PacedProgress::PacedProgress(QProgressBar* bar, common::PartStatusBar* status_bar)
    : bar_(bar), status_bar_(status_bar) {
    since_shown_.start();
}

void PacedProgress::set(int position, std::optional<std::string> status) {
    position_ = position;
    status_ = std::move(status);
    if (since_shown_.elapsed() >= kMilliseconds)
        show();
}

void PacedProgress::show() {
    bar_->setValue(position_);
    if (status_)
        status_bar_->set_part_text(0, QString::fromStdString(*status_));
    since_shown_.restart();
}

} // namespace database
