/*
 * Shows whether media keys are available, as the subtitle of one row with a busy mark and a button
 * at its end. The constructor starts the first check and the button starts further ones. While
 * check waits for the access function, the busy mark replaces the button; afterwards they swap
 * back and the subtitle gives the result.
 */
#include "app/screens/settings/media_keys_section.h"

#include "app/components/kit_button.h"
#include "app/components/settings_list.h"
#include "app/components/skeletons/loading_heart.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/settings/settings_rows.h"
#include "app/screens/settings/settings_style.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::settings {

MediaKeysSection::MediaKeysSection(ui::UiContext ui, const SettingsPageDeps &deps, QWidget *parent)
    : QWidget(parent), access_(deps.mediaKeyAccess) {
    const l10n::CustomLocalization texts;
    auto *trailing = new QWidget;
    auto *row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    busy_ =
        new components::skeletons::LoadingHeart(SettingsStyle::kBusyMark, std::nullopt, trailing);
    checkAgain_ = new components::KitButton(
        ui, texts.remoteKeysCheckAgain(), components::KitButton::Kind::outlined,
        [this]() { utils::spawn(check()); }, trailing);
    checkAgain_->setObjectName(QStringLiteral("settings_media_keys_check"));
    row->addWidget(busy_);
    row->addWidget(checkAgain_);
    row_ = new components::SettingsListRow(ui, {.title = texts.remoteKeysDesktop(),
                                                .glyph = components::Glyph::devices,
                                                .trailing = trailing});
    row_->setObjectName(QStringLiteral("settings_media_keys"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new components::SettingsListSection(ui, {row_}, texts.remoteKeysTitle(),
                                                          settingsSectionMargins(), this));
    // Has to come last: a QCoro task runs at once up to its first suspension, and check already
    // uses the row, the mark and the button.
    utils::spawn(check());
}

QCoro::Task<void> MediaKeysSection::check() {
    // Only one check runs at a time; a second call returns without effect.
    if (checking_) {
        co_return;
    }
    const QPointer<MediaKeysSection> self(this);
    checking_ = true;
    busy_->show();
    checkAgain_->hide();
    row_->setSubtitle(QString());
    // Empty means the answer is unknown: no access function, an exception, or an empty answer from
    // the function itself.
    std::optional<bool> granted;
    if (access_) {
        try {
            granted = co_await access_();
        } catch (const std::exception &) {
            // Caught so that the steps below still run. Otherwise checking_ would stay true and
            // every later check would return at once.
            granted.reset();
        }
    }
    // The section may have been destroyed during the wait, so this test must precede any use of a
    // member.
    if (!self) {
        co_return;
    }
    checking_ = false;
    busy_->hide();
    checkAgain_->show();
    const l10n::CustomLocalization texts;
    // This desktop gives the keys to whoever asks through its media player
    // interface: there is no permission to grant, and no settings to open.
    row_->setSubtitle(!granted   ? texts.remoteKeysCheckFailed()
                      : *granted ? texts.remoteKeysNoPermissionNeeded()
                                 : texts.remoteKeysNotGranted());
}

} // namespace lirva::app::screens::settings
