#pragma once

#include <QtCore/QString>

class QWidget;

namespace lirva::test {

// Renders `widget` and saves it as <test output>/screenshots/<name>.png;
// returns the file path (empty when saving failed).
QString saveScreenshot(QWidget &widget, const QString &name);

} // namespace lirva::test
