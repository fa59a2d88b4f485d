#include "tests/support/screenshot.h"

#include <QtCore/QDir>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace lirva::test {

QString saveScreenshot(QWidget &widget, const QString &name) {
    QString root = qEnvironmentVariable("LIRVA_TEST_OUTPUT");
    if (root.isEmpty()) {
        root = QDir::current().absoluteFilePath(QStringLiteral("test-output"));
    }
    QDir dir(root);
    if (!dir.mkpath(QStringLiteral("screenshots"))) {
        return {};
    }
    const QString path = dir.absoluteFilePath(QStringLiteral("screenshots/%1.png").arg(name));
    const QPixmap image = widget.grab();
    return image.save(path, "PNG") ? path : QString();
}

} // namespace lirva::test
