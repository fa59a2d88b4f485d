/*
 * Sets the application font to a series of pixel sizes and checks the theme's text scale and body
 * size after each: 21 gives 1.5 and 21 pixels, while 12 stays at 1.0 and 40 stops at 2.0.
 */
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/ui_kit_roles_b.h"

#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

namespace lirva::app::ui {
namespace {

struct TextScaleCase {
    int desktopPixels;
    qreal scale;
    int bodyMediumPixels;
};

TEST(TextScaleRules, TheTypeScaleFollowsTheDesktopFontSize) {
    const QFont saved = QGuiApplication::font();
    const TextScaleCase cases[] = {{12, 1.0, 14}, {14, 1.0, 14}, {21, 1.5, 21}, {40, 2.0, 28}};
    for (const TextScaleCase &c : cases) {
        QFont desktop = saved;
        desktop.setPixelSize(c.desktopPixels);
        QGuiApplication::setFont(desktop);
        // Looked up after setFont in each round, so the sizes belong to this round's font.
        const theme::AppTheme &theme = theme::AppTheme::of(theme::Brightness::light);
        EXPECT_DOUBLE_EQ(theme::UiKitRolesB::textScale(), c.scale) << c.desktopPixels;
        EXPECT_EQ(theme.font(theme.text.bodyMedium).pixelSize(), c.bodyMediumPixels)
            << c.desktopPixels;
    }
    // The application font is process-wide, so later tests would inherit the last case's 40
    // pixels.
    QGuiApplication::setFont(saved);
}

} // namespace
} // namespace lirva::app::ui
