#pragma once

// The ways every screen is shot: light and dark, a narrow (599) and a wide
// (1024) window, left to right in English and right to left in Russian.
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

#include <vector>

namespace lirva::test {

struct ScreenshotVariant {
    app::ui::theme::Brightness brightness = app::ui::theme::Brightness::light;
    int width = 599;
    Qt::LayoutDirection direction = Qt::LeftToRight;

    // "light_599_ltr" and so on: the end of the shot's file name.
    [[nodiscard]] QString suffix() const {
        return QStringLiteral("%1_%2_%3")
            .arg(brightness == app::ui::theme::Brightness::dark ? QStringLiteral("dark")
                                                                : QStringLiteral("light"))
            .arg(width)
            .arg(direction == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr"));
    }
    // Russian for right to left, so that the longer texts are seen too.
    [[nodiscard]] QLocale locale() const {
        return QLocale(direction == Qt::RightToLeft ? QStringLiteral("ru_RU")
                                                    : QStringLiteral("en_US"));
    }
};

// The eight variants, light ones first.
[[nodiscard]] inline std::vector<ScreenshotVariant> screenshotVariants() {
    std::vector<ScreenshotVariant> variants;
    for (const auto brightness :
         {app::ui::theme::Brightness::light, app::ui::theme::Brightness::dark}) {
        for (const int width : {599, 1024}) {
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                variants.push_back({brightness, width, direction});
            }
        }
    }
    return variants;
}

// Gives `page` the variant's direction and language and, when `ground` is
// set, the theme's page ground behind what it holds.
inline void prepareScreenshotPage(QWidget &page, const ScreenshotVariant &variant,
                                  const app::ui::theme::CustomTheme &theme, bool ground = true) {
    page.setLayoutDirection(variant.direction);
    page.setLocale(variant.locale());
    if (ground) {
        page.setAutoFillBackground(true);
        QPalette palette = page.palette();
        palette.setColor(QPalette::Window, theme.theme().scaffoldBackground);
        page.setPalette(palette);
    }
}

// Lets half a second of the virtual clock pass (what the views wait for,
// with their posted work and deletions), then saves the shot as `name`;
// returns the file's path (empty when it was not saved).
inline QString settleAndShoot(QWidget &page, utils::VirtualScheduler &scheduler,
                              const QString &name) {
    for (int i = 0; i < 5; ++i) {
        scheduler.advance(100);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    return saveScreenshot(page, name);
}

} // namespace lirva::test
