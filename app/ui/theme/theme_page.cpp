/*
 * Turns the bloc's states into one of three stacked pages and keeps the page's palette and font in
 * step with the theme. Bloc states arrive in render, which stores the model; desktop and theme
 * changes go straight to applyTheme, which works from the stored model. Setting the brightness
 * there can raise themeChanged and so enter applyTheme again; this ends because an unchanged
 * brightness is not announced.
 */
#include "app/ui/theme/theme_page.h"

#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/platform_brightness.h"
#include "app/ui/theme/theme_bloc.h"
#include "utils/spawn.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>

namespace lirva::app::ui::theme {

// With the system mode, a light model and a dark desktop the result is dark: the model's own
// brightness counts only in the light and dark modes.
Brightness shownBrightness(const ThemeModel &model, const PlatformBrightness &platform) {
    return model.themeMode == ThemeMode::system ? platform.current() : model.brightness;
}

ThemePage::ThemePage(ThemeBloc &bloc, CustomTheme &theme, PlatformBrightness &platform,
                     QWidget *appPage, QWidget *parent)
    : QWidget(parent), bloc_(bloc), theme_(theme), platform_(platform) {
    setObjectName(QStringLiteral("theme_page"));
    // A child widget does not paint its background by itself; this makes the palette's window
    // colour visible.
    setAutoFillBackground(true);
    setupLayout(appPage);
    connect(&platform_, &PlatformBrightness::changed, this, [this]() {
        bloc_.emplace<PlatformBrightnessChangedThemeEvent>();
        applyTheme();
    });
    connect(&theme_, &CustomTheme::themeChanged, this, [this]() { applyTheme(); });
    bloc_.listen(this, [this](const ThemeState &state) { render(state); });
    // Shows the state the bloc already has, without waiting for the next change.
    render(bloc_.state());
}

// The builder runs once before the page exists and is moved into the member only afterwards. The
// released widget gets its owner in setupLayout.
ThemePage::ThemePage(ThemeBloc &bloc, CustomTheme &theme, PlatformBrightness &platform,
                     AppPageBuilder builder, QWidget *parent)
    : ThemePage(bloc, theme, platform, builder().release(), parent) {
    builder_ = std::move(builder);
}

void ThemePage::rebuildAppPage() {
    if (!builder_) {
        return;
    }
    // Asked before the removal, because taking the current widget out makes the stack choose
    // another one.
    const bool shown = stack_->currentWidget() == appPage_;
    stack_->removeWidget(appPage_);
    delete appPage_;
    appPage_ = builder_().release();
    appPage_->setParent(this);
    // Removal leaves the empty page at 0 and the error label at 1; inserting at 1 restores the
    // order. Inserting does not make the page current.
    stack_->insertWidget(1, appPage_);
    if (shown) {
        stack_->setCurrentWidget(appPage_);
    }
}

void ThemePage::setupLayout(QWidget *appPage) {
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    empty_ = new QWidget(this);
    empty_->setObjectName(QStringLiteral("theme_page_empty"));
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("theme_page_error"));
    error_->setAlignment(Qt::AlignCenter);
    error_->setWordWrap(true);
    appPage_ = appPage;
    appPage_->setParent(this);
    stack_->addWidget(empty_);
    stack_->addWidget(appPage_);
    stack_->addWidget(error_);
}

void ThemePage::render(const ThemeState &state) {
    switch (state.status()) {
    case bloc::QvStateStatus::data:
        // The theme is applied before the app page is raised, so the page does not appear in the
        // old colours. Other states leave the stored model alone.
        model_ = state.data();
        applyTheme();
        stack_->setCurrentWidget(appPage_);
        break;
    case bloc::QvStateStatus::loading:
    case bloc::QvStateStatus::empty:
        stack_->setCurrentWidget(empty_);
        break;
    case bloc::QvStateStatus::error:
        error_->setText(utils::describeException(state.error()));
        stack_->setCurrentWidget(error_);
        break;
    }
}

void ThemePage::applyTheme() {
    if (model_) {
        // Tells the views only when the brightness really changed.
        theme_.setBrightness(shownBrightness(*model_, platform_));
    }
    // Also runs without a model; the page then wears the theme object's present colours.
    const AppTheme &current = theme_.theme();
    setPalette(current.palette());
    setFont(current.font(current.text.bodyMedium));
}

} // namespace lirva::app::ui::theme
