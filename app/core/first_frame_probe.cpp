#include "app/core/first_frame_probe.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <cstdio>

namespace lirva::app::core {

namespace {

// The peak resident set of this process (VmHWM), in KiB; 0 when unknown.
qint64 firstFramePeakRssKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

} // namespace

FirstFrameProbe::FirstFrameProbe(QString key, QObject *parent)
    : QObject(parent), key_(std::move(key)) {}

bool FirstFrameProbe::paintsInside(const QWidget *widget) const {
    // A view whose children cover it gets no paint event of its own: the
    // first paint of anything inside it is its first frame.
    for (const QWidget *view = widget; view != nullptr; view = view->parentWidget()) {
        if (view->objectName() == key_) {
            return true;
        }
    }
    return false;
}

void FirstFrameProbe::installFromEnvironment() {
    const QString key = qEnvironmentVariable(kVariable);
    QCoreApplication *application = QCoreApplication::instance();
    if (key.isEmpty() || application == nullptr) {
        return;
    }
    application->installEventFilter(new FirstFrameProbe(key, application));
}

bool FirstFrameProbe::eventFilter(QObject *watched, QEvent *event) {
    if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
        paintsInside(static_cast<QWidget *>(watched))) {
        seen_ = true;
        // After this paint has been delivered.
        QTimer::singleShot(0, this, [this]() {
            std::printf("first-frame %s\npeak-rss-kb %lld\n", qPrintable(key_),
                        static_cast<long long>(firstFramePeakRssKb()));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lirva::app::core
