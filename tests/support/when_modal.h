#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

namespace test_support {

// Runs `act` on the modal window of that kind once its modal loop runs.
template <typename Window> void when_modal(std::function<void(Window*)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto* window = qobject_cast<Window*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(window);
        }
    });
    poll->start(5);
}

} // namespace test_support
