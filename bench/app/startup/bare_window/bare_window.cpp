// A bare Qt window: the least any Widgets program pays to put a first frame
// on screen. It prints "first-frame window" and "peak-rss-kb <n>" after its
// first paint and quits, as the app does under LIRVA_FIRST_FRAME_PROBE.
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdio>

namespace {

long long bareWindowPeakRssKb() {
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

class BareWindow final : public QWidget {
protected:
    void paintEvent(QPaintEvent *event) override {
        QWidget::paintEvent(event);
        if (reported_) {
            return;
        }
        reported_ = true;
        QTimer::singleShot(0, this, []() {
            std::printf("first-frame window\npeak-rss-kb %lld\n", bareWindowPeakRssKb());
            std::fflush(stdout);
            QApplication::exit(0);
        });
    }

private:
    bool reported_ = false;
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    BareWindow window;
    window.resize(1200, 800);
    window.show();
    return QApplication::exec();
}
