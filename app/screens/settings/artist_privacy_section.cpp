/*
 * Lets the user hide artist likes and dislikes, with both values read from and saved through
 * callbacks. Loading ends in either the switches or a retry button, and retrying runs the same
 * load again. The values last loaded or saved are kept as one pair, and the switches are always
 * set from that pair. A press therefore only asks for a save, and the switch moves once the save
 * has succeeded.
 */
#include "app/screens/settings/artist_privacy_section.h"

#include "app/components/kit_button.h"
#include "app/components/settings_list.h"
#include "app/components/skeletons/loading_heart.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/settings/settings_rows.h"
#include "app/screens/settings/settings_style.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/ui_kit_styles.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::settings {

namespace kit = ui::theme::kit;
using components::Glyph;
using components::SettingsListSection;
using components::SettingsSwitchRow;

ArtistPrivacySection::ArtistPrivacySection(ui::UiContext ui, const SettingsPageDeps &deps,
                                           QWidget *parent)
    : QWidget(parent)
    , load_(deps.loadArtistPrivacy)
    , save_(deps.saveArtistPrivacy)
    , showMessage_(deps.showMessage) {
    const l10n::CustomLocalization texts;
    auto *status = new QWidget;
    auto *statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(kit::settings.side, kit::settings.vertical, kit::settings.side,
                                  kit::settings.vertical);
    busy_ = new components::skeletons::LoadingHeart(SettingsStyle::kBusyMark, std::nullopt, status);
    // Shown only when reading the settings failed: its text says so, and
    // pressing it reads them again.
    retry_ = new components::KitButton(
        ui, texts.artistPrivacyLoadFailed(), components::KitButton::Kind::outlined,
        [this]() {
            // The flag is set and drawn before the load starts, so the spinner replaces the button
            // at once; the earlier failure stays recorded but is masked while loading.
            loading_ = true;
            render();
            utils::spawn(load());
        },
        status);
    retry_->setObjectName(QStringLiteral("settings_privacy_retry"));
    statusRow->addWidget(busy_, 0, Qt::AlignCenter);
    statusRow->addWidget(retry_, 0, Qt::AlignCenter);
    hideLikes_ =
        new SettingsSwitchRow(ui, texts.hideArtistLikes(), texts.hideArtistLikesDescription(),
                              Glyph::thumbUp, std::nullopt, false, [this](bool on) {
                                  // The switch goes back to the stored value until the save is
                                  // confirmed. With likes shown and dislikes hidden, switching
                                  // this on sends {true, true}; the switch reads off until that
                                  // pair is stored. Both values are sent each time because a save
                                  // replaces the whole pair.
                                  hideLikes_->setValue(privacy_.hideLikes);
                                  utils::spawn(save({on, privacy_.hideDislikes}));
                              });
    hideLikes_->setObjectName(QStringLiteral("settings_hide_likes"));
    hideDislikes_ =
        new SettingsSwitchRow(ui, texts.hideArtistDislikes(), texts.hideArtistDislikesDescription(),
                              Glyph::thumbDown, std::nullopt, false, [this](bool on) {
                                  hideDislikes_->setValue(privacy_.hideDislikes);
                                  utils::spawn(save({privacy_.hideLikes, on}));
                              });
    hideDislikes_->setObjectName(QStringLiteral("settings_hide_dislikes"));
    // The spinner or the retry on a card of their own, the switches on
    // another: a hidden row would still leave its hairline behind.
    auto *column = ui::marginlessColumn(this);
    status_ = new SettingsListSection(ui, {status}, texts.artistPrivacySettings(),
                                      settingsSectionMargins(), this);
    switches_ =
        new SettingsListSection(ui, {hideLikes_, hideDislikes_}, texts.artistPrivacySettings(),
                                settingsSectionMargins(), this);
    column->addWidget(status_);
    column->addWidget(switches_);
    render();
    utils::spawn(load());
}

QCoro::Task<void> ArtistPrivacySection::load() {
    const QPointer<ArtistPrivacySection> self(this);
    std::optional<ArtistPrivacy> loaded;
    bool threw = false;
    if (load_) {
        try {
            loaded = co_await load_();
        } catch (const std::exception &) {
            threw = true;
        }
    }
    if (!self) {
        co_return;
    }
    loading_ = false;
    // A missing reader and a reader that returns nothing count as failures just like an exception,
    // and all three lead to the retry button. The pair already held is left as it was.
    failed_ = threw || !loaded;
    if (loaded) {
        privacy_ = *loaded;
    }
    render();
}

QCoro::Task<void> ArtistPrivacySection::save(ArtistPrivacy wanted) {
    // One save runs at a time. A press during a save is dropped, not queued, and its switch has
    // already been put back by the press handler.
    if (saving_ || !save_) {
        co_return;
    }
    const QPointer<ArtistPrivacySection> self(this);
    saving_ = true;
    bool saved = false;
    try {
        saved = co_await save_(wanted);
    } catch (const std::exception &) {
        saved = false;
    }
    if (!self) {
        co_return;
    }
    saving_ = false;
    if (saved) {
        // The stored pair changes only here, after success. A failed save needs no redraw, since
        // the switches still show the old pair, and only the message is given.
        privacy_ = wanted;
        render();
    } else if (showMessage_) {
        showMessage_(l10n::CustomLocalization().artistPrivacySaveFailed());
    }
}

// Exactly one of three views results: the spinner while loading, the retry button after a failure,
// otherwise the switches. Loading wins over an earlier failure.
void ArtistPrivacySection::render() {
    const bool ready = !loading_ && !failed_;
    busy_->setVisible(loading_);
    retry_->setVisible(!loading_ && failed_);
    status_->setVisible(!ready);
    switches_->setVisible(ready);
    hideLikes_->setValue(privacy_.hideLikes);
    hideDislikes_->setValue(privacy_.hideDislikes);
}

} // namespace lirva::app::screens::settings
