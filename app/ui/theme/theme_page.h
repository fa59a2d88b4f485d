#pragma once

#include "app/ui/theme/theme_model.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QStackedLayout;

namespace lirva::app::ui::theme {

class CustomTheme;
class PlatformBrightness;
class ThemeBloc;
class ThemeState;

// The brightness on screen for a model: the desktop's in the system mode,
// the model's otherwise.
[[nodiscard]] Brightness shownBrightness(const ThemeModel &model,
                                         const PlatformBrightness &platform);

// The root view just above the app page: shows the app page in the theme of
// the bloc's state, follows the desktop's brightness in the system mode and
// tells the bloc about every desktop change. While the theme is not known
// it shows an empty page; a failed theme shows the error text.
class ThemePage final : public QWidget {
    Q_OBJECT

public:
    using AppPageBuilder = std::function<std::unique_ptr<QWidget>()>;

    ThemePage(ThemeBloc &bloc, CustomTheme &theme, PlatformBrightness &platform, QWidget *appPage,
              QWidget *parent = nullptr);
    // An app page that can be built again (rebuildAppPage).
    ThemePage(ThemeBloc &bloc, CustomTheme &theme, PlatformBrightness &platform,
              AppPageBuilder builder, QWidget *parent = nullptr);

    // Builds the app page anew: every text it shows is read again, as after
    // a change of the interface language. The old page goes first, so the
    // new one takes over what the old one had installed (the snack bar).
    // Does nothing for a page given without a builder.
    void rebuildAppPage();
    [[nodiscard]] QWidget *appPage() const { return appPage_; }

private:
    void setupLayout(QWidget *appPage);
    void render(const ThemeState &state);
    void applyTheme();

    ThemeBloc &bloc_;
    CustomTheme &theme_;
    PlatformBrightness &platform_;
    std::optional<ThemeModel> model_;
    QStackedLayout *stack_ = nullptr;
    QWidget *empty_ = nullptr;
    QWidget *appPage_ = nullptr;
    QLabel *error_ = nullptr;
    AppPageBuilder builder_;
};

} // namespace lirva::app::ui::theme
