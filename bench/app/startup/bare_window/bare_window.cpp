// A bare Qt window with one label: the least any Widgets program pays to put
// a first frame on screen. It prints "first-frame window" and "peak-rss-kb
// <n>" after its first paint and quits, as the app does under
// LIRVA_FIRST_FRAME_PROBE; with `--stay` it prints the same and stays open,
// so that its resident memory can be read once it has settled.
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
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
public:
    explicit BareWindow(bool stay) : stay_(stay) {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Lirva"), this));
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        QWidget::paintEvent(event);
        if (reported_) {
            return;
        }
        reported_ = true;
        QTimer::singleShot(0, this, [stay = stay_]() {
            std::printf("first-frame window\npeak-rss-kb %lld\n", bareWindowPeakRssKb());
            std::fflush(stdout);
            if (!stay) {
                QApplication::exit(0);
            }
        });
    }

private:
    bool stay_ = false;
    bool reported_ = false;
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    BareWindow window(QCoreApplication::arguments().contains(QStringLiteral("--stay")));
    window.resize(1200, 800);
    window.show();
    return QApplication::exec();
}
