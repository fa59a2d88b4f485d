#include "host/after_first_frame.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

namespace lirva::host {

namespace {

// Watches the window's first expose; runs the call once, then goes.
class FirstFrameCall final : public QObject {
public:
    FirstFrameCall(QWidget &window, std::function<void()> call, int boundMs)
        : QObject(&window), m_call(std::move(call)) {
        if (QWindow *handle = window.windowHandle()) {
            m_handle = handle;
            handle->installEventFilter(this);
        }
        QTimer::singleShot(boundMs, this, [this]() { runOnce(); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Expose && !m_queued) {
            const auto *handle = qobject_cast<QWindow *>(watched);
            if (handle != nullptr && handle->isExposed()) {
                // Two turns of the loop: the frame this expose paints comes
                // first, then what its paint queued in turn (such as the
                // report of the start-up probe, LIRVA_FIRST_FRAME_PROBE).
                m_queued = true;
                QTimer::singleShot(
                    0, this, [this]() { QTimer::singleShot(0, this, [this]() { runOnce(); }); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void runOnce() {
        if (m_ran) {
            return;
        }
        m_ran = true;
        if (m_handle) {
            m_handle->removeEventFilter(this);
        }
        const std::function<void()> call = std::move(m_call);
        deleteLater();
        call();
    }

    std::function<void()> m_call;
    QPointer<QWindow> m_handle;
    bool m_queued = false;
    bool m_ran = false;
};

} // namespace

void runAfterFirstFrame(QWidget &window, std::function<void()> call, int boundMs) {
    new FirstFrameCall(window, std::move(call), boundMs);
}

} // namespace lirva::host
