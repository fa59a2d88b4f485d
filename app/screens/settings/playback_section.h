#pragma once

#include "app/screens/settings/settings_page_deps.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

namespace lirva::app::components {
class SettingsSwitchRow;
}

namespace lirva::app::screens::settings {

// "Playback": dark mode, rotation, the mini player, love to library and
// auto-play. Every switch writes at once; the dark-mode switch follows the
// theme on screen and the rotation the settings bloc.
class PlaybackSection final : public QWidget {
    Q_OBJECT
public:
    PlaybackSection(ui::UiContext ui, const SettingsPageDeps &deps, QWidget *parent = nullptr);

    [[nodiscard]] components::SettingsSwitchRow *themeRow() const { return theme_; }

private:
    ui::UiContext ui_;
    components::SettingsSwitchRow *theme_ = nullptr;
};

} // namespace lirva::app::screens::settings
