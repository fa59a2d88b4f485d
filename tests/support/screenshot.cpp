#include "tests/support/screenshot.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QFontDatabase>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace lirva::test {

namespace {

// Qt's PNG writer maps quality 0-100 to zlib's levels 9-0: 80 is level 1.
constexpr int kFastPngQuality = 80;

} // namespace

bool savePng(const QImage &image, const QString &path) {
    return image.save(path, "PNG", kFastPngQuality);
}

bool savePng(const QPixmap &pixmap, const QString &path) {
    return pixmap.save(path, "PNG", kFastPngQuality);
}

bool appTypefaceInstalled() {
    return QFontDatabase::families().contains(QStringLiteral("Inter"));
}

QString saveScreenshot(QWidget &widget, const QString &name) {
    if (!appTypefaceInstalled()) {
        qWarning("The app's typeface Inter is not installed (scripts/bootstrap installs it): "
                 "no screenshot is taken in a fallback face.");
        return {};
    }
    QString root = qEnvironmentVariable("LIRVA_TEST_OUTPUT");
    if (root.isEmpty()) {
        root = QDir::current().absoluteFilePath(QStringLiteral("test-output"));
    }
    QDir dir(root);
    if (!dir.mkpath(QStringLiteral("screenshots"))) {
        return {};
    }
    const QString path = dir.absoluteFilePath(QStringLiteral("screenshots/%1.png").arg(name));
    // A name may hold folders ("login/idle_light"): they are made first.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return {};
    }
    const QPixmap image = widget.grab();
    return savePng(image, path) ? path : QString();
}

} // namespace lirva::test
