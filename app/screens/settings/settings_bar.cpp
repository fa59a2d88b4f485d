/*
 * Lays out a fixed-height bar with a back button and a title that takes the rest of the width, and
 * restyles the title on each theme change.
 */
#include "app/screens/settings/settings_bar.h"

#include "app/components/icon_buttons.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/settings/settings_rows.h"
#include "app/screens/settings/settings_style.h"
#include "app/ui/theme/custom_theme.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace lirva::app::screens::settings {

SettingsBar::SettingsBar(ui::UiContext ui, std::function<void()> back, QWidget *parent)
    : QWidget(parent), ui_(ui) {
    setObjectName(QStringLiteral("settings_app_bar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(SettingsStyle::kBarSide, 0, SettingsStyle::kBarSide, 0);
    row->setSpacing(SettingsStyle::kBarSide);
    // The bar keeps no copy of `back`; after the move the callback belongs to the button.
    auto *arrow = new components::BackIconButton(ui, std::move(back), false, false, this);
    arrow->setObjectName(QStringLiteral("settings_back"));
    row->addWidget(arrow, 0, Qt::AlignVCenter);
    title_ = new QLabel(l10n::CustomLocalization().settingTitle(), this);
    title_->setObjectName(QStringLiteral("settings_title"));
    row->addWidget(title_, 1, Qt::AlignVCenter);
    setFixedHeight(SettingsStyle::kBarHeight);
    // With `this` as context the connection ends with the bar, so no theme change can reach a
    // deleted title. The signal reports later changes only, hence the direct call after it.
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { applyTheme(); });
    applyTheme();
}

void SettingsBar::applyTheme() {
    const auto &t = ui_.theme.theme();
    title_->setFont(SettingsStyle::titleFont(t));
    settingsTextColor(title_, t.colors.onSurface);
}

} // namespace lirva::app::screens::settings
