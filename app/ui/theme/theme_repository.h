#pragma once

#include "app/ui/theme/theme_model.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace lirva::app::services::settings {
class SettingsService;
}

namespace lirva::app::ui::theme {

class PlatformBrightness;

// Where the theme choice is kept, and what the desktop wants.
class ThemeRepository {
public:
    virtual ~ThemeRepository() = default;
    // The stored mode; none when nothing (or no known mode) is stored.
    virtual QCoro::Task<std::optional<ThemeMode>> fetchThemeMode() = 0;
    // Started, not awaited.
    virtual void saveBrightness(Brightness brightness) = 0;
    [[nodiscard]] virtual Brightness platformBrightness() const = 0;
};

// The choice in the settings ("themeModeV2", with "isDark" beside it).
class ThemeRepositoryImpl final : public ThemeRepository {
public:
    ThemeRepositoryImpl(services::settings::SettingsService &settings,
                        const PlatformBrightness &platform)
        : settings_(settings), platform_(platform) {}

    QCoro::Task<std::optional<ThemeMode>> fetchThemeMode() override;
    void saveBrightness(Brightness brightness) override;
    [[nodiscard]] Brightness platformBrightness() const override;

private:
    services::settings::SettingsService &settings_;
    const PlatformBrightness &platform_;
};

} // namespace lirva::app::ui::theme
