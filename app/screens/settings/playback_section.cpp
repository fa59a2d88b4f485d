/*
 * Builds the section of playback switches: dark mode, mini player, love to library and auto play.
 * Each switch gets its first value at construction and passes changes on by its own route: the
 * theme through the settings bloc, the mini player through a callback from the deps, the other two
 * straight to the settings store. Only the theme switch is updated from outside later, when the
 * theme changes.
 */
#include "app/screens/settings/playback_section.h"

#include "app/components/settings_list.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/settings/settings_rows.h"
#include "app/services/settings/settings_store.h"
#include "app/settings/settings_bloc.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"

#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::settings {

using components::Glyph;
using components::SettingsSwitchRow;
using services::settings::Brightness;

PlaybackSection::PlaybackSection(ui::UiContext ui, const SettingsPageDeps &deps, QWidget *parent)
    : QWidget(parent), ui_(ui) {
    const l10n::CustomLocalization texts;
    const QColor indigo = ui::theme::UiKitColors::of(ui_.theme.brightness()).accentViolet;
    services::settings::SettingsStore *store = deps.store;
    // The theme handler copies this shared pointer, so the bloc stays alive as long as the switch
    // does.
    const std::shared_ptr<app::settings::SettingsBloc> bloc = deps.bloc;
    theme_ = new SettingsSwitchRow(
        ui_, texts.settingTheme(), {}, Glyph::darkMode, indigo,
        ui_.theme.brightness() == Brightness::dark, [this, bloc](bool on) {
            // The theme answers a moment later; the
            // switch moves at once.
            theme_->setValue(on);
            // The event takes the opposite of the switch: turning dark mode on sends false,
            // turning it off sends true. Without a bloc only the switch moves.
            if (bloc) {
                bloc->add(std::make_shared<app::settings::UpdateBrightnessSettingsEvent>(!on));
            }
        });
    theme_->setObjectName(QStringLiteral("settings_dark_mode"));
    // The switch shows the theme on screen, also in the system mode.
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, theme_,
            [this]() { theme_->setValue(ui_.theme.brightness() == Brightness::dark); });
    // No row turns the now-playing layout round: a desktop window has no
    // orientation to follow, so such a switch would change nothing here.
    auto *miniPlayer = settingsSwitch(ui_, texts.settingCurrentPlay(), {}, Glyph::queueMusic,
                                      deps.showControlPanel ? deps.showControlPanel() : true,
                                      [write = deps.setShowControlPanel](bool on) {
                                          // The setter is copied into the handler, since deps is
                                          // only a reference. If it is unset, the change is not
                                          // passed on; without a getter the switch starts as on.
                                          if (write) {
                                              write(on);
                                          }
                                      });
    miniPlayer->setObjectName(QStringLiteral("settings_mini_player"));
    // Without a store this starts as on, unlike the filter switches, which start as off in that
    // case.
    auto *love = settingsSwitch(ui_, texts.setting_loveToLibrary(), {}, Glyph::favorite,
                                store == nullptr || store->loveToLibrary(), [store](bool on) {
                                    // The store is captured as a plain pointer, so it has to
                                    // outlive the switch.
                                    if (store != nullptr) {
                                        store->setLoveToLibrary(on);
                                    }
                                });
    love->setObjectName(QStringLiteral("settings_love_to_library"));
    // Follows the same rule as the switch before: on without a store, otherwise the stored value,
    // with changes written directly.
    auto *autoPlay = settingsSwitch(ui_, texts.autoPlay(), {}, Glyph::play,
                                    store == nullptr || store->autoPlay(), [store](bool on) {
                                        if (store != nullptr) {
                                            store->setAutoPlay(on);
                                        }
                                    });
    autoPlay->setObjectName(QStringLiteral("settings_auto_play"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The order in this list is the order of the rows on the page.
    column->addWidget(new components::SettingsListSection(ui_, {theme_, miniPlayer, love, autoPlay},
                                                          texts.settingsPlayback(),
                                                          settingsSectionMargins(), this));
}

} // namespace lirva::app::screens::settings
