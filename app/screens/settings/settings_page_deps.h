#pragma once

#include "app/components/streaming_account_row.h"
#include "app/l10n/locale_id.h"
#include "app/settings/storefront_selection.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class QWidget;

namespace lirva::app::settings {
class SettingsBloc;
}

namespace lirva::app::services::settings {
class SettingsStore;
}

namespace lirva::app::screens::settings {

// Artist rating privacy as the backend keeps it.
struct ArtistPrivacy {
    bool hideLikes = false;
    bool hideDislikes = false;
};

// What the settings page is made with, from the service container. Every
// function may be empty where the service is missing: its row then says so.
struct SettingsPageDeps {
    std::shared_ptr<app::settings::SettingsBloc> bloc;
    services::settings::SettingsStore *store = nullptr;
    // The interface language: the one in use, and the switch to another
    // (the app then redraws and stores it).
    std::function<l10n::LocaleId()> currentLocale;
    std::function<QCoro::Task<void>(l10n::LocaleId)> changeLocale;
    // Picking a storefront (the authorisation bloc, the chart reloads).
    app::settings::StorefrontSelectionDeps selection;
    // The mini player's switch, through the current-play bloc.
    std::function<bool()> showControlPanel;
    std::function<void(bool)> setShowControlPanel;
    // The filters that act on playback at once.
    std::function<void(bool)> setSkipExplicit;
    std::function<void(bool)> setSkipCyrillic;
    // The listening filter screen, embedded in the filter section; without
    // it the section shows the three switches alone.
    std::function<QWidget *(QWidget *parent)> filterScreen;
    // The host's sound format: one of the eight names ("lossless", …).
    std::function<QCoro::Task<QString>()> audioQuality;
    // Calls `changed` (while `context` lives) whenever the host's player
    // reports a change, after which the sound format may be another.
    std::function<void(QObject *context, std::function<void()> changed)> watchSound;
    // Whether the host may capture the media keys: none when it cannot tell.
    std::function<QCoro::Task<std::optional<bool>>()> mediaKeyAccess;
    std::function<QCoro::Task<std::optional<ArtistPrivacy>>()> loadArtistPrivacy;
    std::function<QCoro::Task<bool>(ArtistPrivacy)> saveArtistPrivacy;
    // The account's linked Apple ID: its user id, none when not linked.
    std::function<QCoro::Task<std::optional<QString>>()> accountUserId;
    std::function<QCoro::Task<void>()> linkAccount;
    std::function<QCoro::Task<void>()> unlinkAccount;
    // The user's account of the second streaming service: no row without
    // its `connect`.
    components::StreamingAccountDeps streamingAccount;
    // Asks yes or no (the disconnect question).
    std::function<QCoro::Task<bool>(QString title, QString action)> confirm;
    std::function<bool(const QUrl &)> openUrl;
    std::function<void(const QString &)> copyToClipboard;
    std::function<void()> review;
    std::function<void(const QString &)> showMessage;
    std::function<void(std::exception_ptr)> showError;
    std::function<void()> onBack;
    QString supportAddress;
    QUrl website;
    QString version;
};

} // namespace lirva::app::screens::settings
