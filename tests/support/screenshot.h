#pragma once

#include <QtCore/QString>

class QImage;
class QPixmap;
class QWidget;

namespace lirva::test {

// Whether the app's typeface (Inter, installed by scripts/bootstrap) is
// there. Without it every text falls back to another face, and a shot of
// it would show a look the app does not have.
[[nodiscard]] bool appTypefaceInstalled();

// Renders `widget` and saves it as <test output>/screenshots/<name>.png;
// returns the file path (empty when saving failed, or when the app's
// typeface is missing: the shot is then refused rather than taken in a
// fallback face).
QString saveScreenshot(QWidget &widget, const QString &name);

// Saves a picture the tests took as a PNG file at `path`, unfiltered at
// zlib's fastest level: the suite writes thousands of them, and writing was
// most of the screenshot tests' time.
bool savePng(const QImage &image, const QString &path);
bool savePng(const QPixmap &pixmap, const QString &path);

} // namespace lirva::test
