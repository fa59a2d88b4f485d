#pragma once

#include "app/base/di/di_delegate.h"

#include <memory>

namespace lirva::app::ui::theme {

class CustomTheme;
class PlatformBrightness;
class ThemeBloc;

// The theme: the service-base hook registers the desktop's brightness
// (`PlatformBrightness`, unless one is registered), the theme object views
// read (`CustomTheme`), `ThemeRepository` once the settings are ready and
// `ThemeBloc` once the repository and analytics are, loaded before it is
// handed out so the first frame has the stored theme. The context hook has
// nothing to do: the theme does not depend on the screen size.
class ThemeDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ContextDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("ThemeDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void build(const base::di::ScreenInfo &screenInfo) override { Q_UNUSED(screenInfo); }

    [[nodiscard]] static std::shared_ptr<ThemeBloc>
    bloc(const base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<CustomTheme>
    theme(const base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<PlatformBrightness>
    platform(const base::di::ServiceContainer &container);
};

} // namespace lirva::app::ui::theme
