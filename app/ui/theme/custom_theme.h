#pragma once

#include "app/ui/theme/app_theme.h"

#include <QtCore/QObject>

namespace lirva::app::ui::theme {

// The one theme object views read: the theme on screen now. It tells its
// listeners only when the brightness actually changes, so a repeated theme
// state repaints nothing.
class CustomTheme final : public QObject {
    Q_OBJECT

public:
    explicit CustomTheme(Brightness brightness = Brightness::light, QObject *parent = nullptr)
        : QObject(parent), brightness_(brightness) {}

    [[nodiscard]] Brightness brightness() const { return brightness_; }
    [[nodiscard]] const AppTheme &theme() const { return AppTheme::of(brightness_); }
    [[nodiscard]] const ColorScheme &colors() const { return theme().colors; }
    [[nodiscard]] const TextTheme &text() const { return theme().text; }

    void setBrightness(Brightness brightness) {
        if (brightness == brightness_) {
            return;
        }
        brightness_ = brightness;
        Q_EMIT themeChanged(theme());
    }

signals:
    void themeChanged(const theme::AppTheme &theme);

private:
    Brightness brightness_;
};

} // namespace lirva::app::ui::theme
