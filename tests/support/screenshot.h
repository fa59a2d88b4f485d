#pragma once

#include <QtCore/QString>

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

} // namespace lirva::test
