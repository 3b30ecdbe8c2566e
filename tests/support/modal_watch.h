#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace test_support {

// While it lives, runs `act` on every modal window of that kind once its modal loop runs, then
// closes the window, and counts the windows. A window that should never open then neither
// blocks the test nor outlives it unseen.
template <typename Window> class ModalWatch {
public:
    explicit ModalWatch(std::function<void(Window*)> act = {}) : act_(std::move(act)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { look(); });
        poll_.start(5);
    }
    int opened() const { return opened_; }

private:
    void look() {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (window == nullptr || window == acting_)
            return;
        acting_ = window;
        ++opened_;
        if (act_)
            act_(window);
        if (acting_)
            acting_->close();
        acting_ = nullptr;
    }

    std::function<void(Window*)> act_;
    QTimer poll_;
    QPointer<Window> acting_;
    int opened_ = 0;
};

} // namespace test_support
