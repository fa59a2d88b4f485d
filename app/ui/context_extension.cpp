/*
 * Works out the size facts that views lay themselves out by. A content area is tagged through a
 * dynamic property, the lookup climbs from a view to the closest tagged widget, and the size found
 * there, or else the window's, goes through compute to become flags and a width scale. Nothing is
 * cached, so a caller asks again after a resize.
 */
#include "app/ui/context_extension.h"

#include "app/ui/theme/ui_kit_styles.h"

#include <QtWidgets/QWidget>

#include <cmath>

namespace lirva::app::ui {

namespace {

constexpr const char *contextExtensionProviderProperty = "lirvaLayoutContextProvider";

// Infinity and NaN fall back to the window, separately for width and height.
double contextExtensionPick(std::optional<double> provided, double window) {
    return provided && std::isfinite(*provided) ? *provided : window;
}

} // namespace

void LayoutContextProvider::mark(QWidget *contentArea) {
    contentArea->setProperty(contextExtensionProviderProperty, true);
}

QWidget *LayoutContextProvider::nearest(const QWidget *widget) {
    // The search starts at the widget itself, so a marked area finds itself.
    for (auto *w = const_cast<QWidget *>(widget); w != nullptr; w = w->parentWidget()) {
        if (w->property(contextExtensionProviderProperty).toBool()) {
            return w;
        }
    }
    return nullptr;
}

LayoutMetrics LayoutMetrics::compute(std::optional<QSizeF> constraints, QSizeF window,
                                     services::settings::Brightness brightness) {
    namespace kit = theme::kit;
    LayoutMetrics m;
    m.width = contextExtensionPick(constraints ? std::optional(constraints->width()) : std::nullopt,
                                   window.width());
    m.height = contextExtensionPick(
        constraints ? std::optional(constraints->height()) : std::nullopt, window.height());
    // Comparisons with NaN are false, which is what an unknown size should give.
    m.isDesktop = m.width >= kit::breakpoints.desktopFrom;
    m.isMobile = m.width < kit::breakpoints.mobileBelow;
    m.isSmallMobile = m.width <= kit::breakpoints.smallMobileUpTo;
    m.smallDevice = m.height <= kit::breakpoints.smallDeviceUpTo;
    // Orientation comes from the window even when constraints exist: a 700×800 content area in a
    // 1000×800 window is still landscape.
    m.isLandscape = window.width() > window.height();
    // A desktop width of 1600 gives a scale of 800.
    m.widthScale = m.isDesktop ? m.width / 2 : m.width;
    m.brightness = brightness;
    return m;
}

LayoutMetrics ContextExtension::of(const QWidget *widget,
                                   services::settings::Brightness brightness) {
    const QWidget *window = widget->window();
    const QSizeF windowSize = window->size();
    std::optional<QSizeF> constraints;
    if (const QWidget *provider = LayoutContextProvider::nearest(widget)) {
        constraints = QSizeF(provider->size());
    }
    return LayoutMetrics::compute(constraints, windowSize, brightness);
}

} // namespace lirva::app::ui
