#pragma once

#include "app/screens/settings/settings_page_deps.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

namespace lirva::app::components {
class SettingsListRow;
class SettingsSwitchRow;
} // namespace lirva::app::components

namespace lirva::app::screens::settings {

class LanguageRegionSection;
class PlaybackSection;

// The route "settings": one scrolling column of sections (language and
// region, playback, sound, media keys, filter, artist privacy, account,
// support, the web site and the version), at most 780 wide, each a widget of
// its own. The sections follow the settings bloc and what their sources
// push; every switch writes through the settings store at once.
class SettingsPage final : public QWidget {
    Q_OBJECT
public:
    SettingsPage(ui::UiContext ui, SettingsPageDeps deps, QWidget *parent = nullptr);
    ~SettingsPage() override;

    // Opens the storefront picker or the language chooser over the window.
    void openStorefronts();
    void openLanguages();

    [[nodiscard]] components::SettingsListRow *storefrontRow() const;
    [[nodiscard]] components::SettingsListRow *languageRow() const;
    [[nodiscard]] components::SettingsSwitchRow *themeRow() const;

private:
    void setupFrame();
    void setupContent();

    ui::UiContext ui_;
    SettingsPageDeps deps_;
    LanguageRegionSection *languageRegion_ = nullptr;
    PlaybackSection *playback_ = nullptr;
};

} // namespace lirva::app::screens::settings
