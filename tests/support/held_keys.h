#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>

#include <memory>
#include <utility>
#include <vector>

namespace lirva::test {

// Holds back the key presses and releases the display gives a window, as a
// screen reader's bridge does until its registry has seen each one, and posts
// them on, in order and made as the bridge makes them, when let go. What the
// application filters installed after it see comes first, as with the bridge.
class HeldKeys final : public QObject {
public:
    HeldKeys() { QCoreApplication::instance()->installEventFilter(this); }

    // Lets the first `count` held keys go (all of them by default), and
    // delivers them.
    void letGo(std::size_t count = static_cast<std::size_t>(-1)) {
        std::size_t done = 0;
        for (; done < held_.size() && done < count; ++done) {
            auto &[to, key] = held_[done];
            if (to != nullptr) {
                QCoreApplication::postEvent(to, key.release());
            }
        }
        held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(done));
        QCoreApplication::processEvents();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        if (!key || !event->spontaneous() || !watched->isWindowType()) {
            return false;
        }
        const auto *press = static_cast<QKeyEvent *>(event);
        held_.emplace_back(
            watched, std::make_unique<QKeyEvent>(press->type(), press->key(), press->modifiers(),
                                                 press->nativeScanCode(), press->nativeVirtualKey(),
                                                 press->nativeModifiers(), press->text(),
                                                 press->isAutoRepeat(), press->count()));
        return true;
    }

private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QKeyEvent>>> held_;
};

} // namespace lirva::test
