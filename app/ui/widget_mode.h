#pragma once

#include <QtCore/QString>

namespace lirva::app::ui {

// The style variant of card texts and skeletons.
enum class WidgetMode {
    primary,
    secondary,
    other
};

[[nodiscard]] inline QString widgetModeText(WidgetMode mode) {
    switch (mode) {
    case WidgetMode::primary:
        return QStringLiteral("WidgetMode.primary");
    case WidgetMode::secondary:
        return QStringLiteral("WidgetMode.secondary");
    case WidgetMode::other:
        break;
    }
    return QStringLiteral("WidgetMode.other");
}

} // namespace lirva::app::ui
