#pragma once

#include "app/services/settings/appearance.h"

#include <QtCore/QSizeF>

#include <optional>

class QWidget;

namespace lirva::app::ui {

// Marks the widget whose size is the content area: the adaptive scaffold
// publishes it, so views measure the space they are laid out in rather
// than the window. A finite maximum of zero or less counts as unbounded.
class LayoutContextProvider {
public:
    static void mark(QWidget *contentArea);
    [[nodiscard]] static QWidget *nearest(const QWidget *widget);
};

// The layout facts views adapt to, in logical pixels.
struct LayoutMetrics {
    double width = 0;
    double height = 0;
    bool isDesktop = false;
    bool isMobile = false;
    bool isSmallMobile = false;
    bool smallDevice = false;
    bool isLandscape = false;
    double widthScale = 0;
    services::settings::Brightness brightness = services::settings::Brightness::light;

    // `constraints` are the provider's maxima (infinite or NaN where
    // unbounded), `window` the window's size.
    [[nodiscard]] static LayoutMetrics compute(std::optional<QSizeF> constraints, QSizeF window,
                                               services::settings::Brightness brightness);
};

// The metrics of `widget`: measured on the nearest content area, else on
// its window.
class ContextExtension {
public:
    [[nodiscard]] static LayoutMetrics of(const QWidget *widget,
                                          services::settings::Brightness brightness);
};

} // namespace lirva::app::ui
