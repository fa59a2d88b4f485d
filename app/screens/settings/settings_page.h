#pragma once

#include "app/components/streaming_account_row.h"
#include "app/l10n/locale_id.h"
#include "app/settings/storefront_selection.h"
#include "app/ui/ui_context.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace lirva::app::settings {
class SettingsBloc;
class SettingsState;
} // namespace lirva::app::settings

namespace lirva::app::services::settings {
class SettingsStore;
}

namespace lirva::app::components {
class SettingsListRow;
class SettingsSwitchRow;
} // namespace lirva::app::components

class QVBoxLayout;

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

// The route "settings": one scrolling column of sections (language and
// region, playback, sound, media keys, filter, artist privacy, account,
// support, the web site and the version), at most 780 wide. It follows the
// settings bloc; every switch writes through the settings store at once.
class SettingsPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kSoundPollMs = 2000;

    SettingsPage(ui::UiContext ui, SettingsPageDeps deps, QWidget *parent = nullptr);
    ~SettingsPage() override;

    // Opens the storefront picker or the language chooser over the window.
    void openStorefronts();
    void openLanguages();

    [[nodiscard]] components::SettingsListRow *storefrontRow() const { return storefrontRow_; }
    [[nodiscard]] components::SettingsListRow *languageRow() const { return languageRow_; }
    [[nodiscard]] components::SettingsSwitchRow *themeRow() const { return themeRow_; }

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setupFrame();
    void setupContent();
    QWidget *setupLanguageRegion();
    QWidget *setupPlayback();
    QWidget *setupSound();
    QWidget *setupMediaKeys();
    QWidget *setupFilter();
    QWidget *setupArtistPrivacy();
    QWidget *setupAccount();
    QWidget *setupSupport();
    QWidget *setupLastLines();
    void render(const app::settings::SettingsState &state);
    void renderAccount();
    void renderArtistPrivacy();
    QCoro::Task<void> refreshSound();
    QCoro::Task<void> checkMediaKeys();
    QCoro::Task<void> loadArtistPrivacy();
    QCoro::Task<void> saveArtistPrivacy(ArtistPrivacy wanted);
    QCoro::Task<void> loadAccount();
    QCoro::Task<void> tapAccount();
    QCoro::Task<void> chooseLanguage(l10n::LocaleId locale, QPointer<QWidget> sheet);
    QCoro::Task<void> selectStorefront(app::settings::StorefrontData storefront,
                                       QPointer<QWidget> sheet);
    void mailSupport();
    [[nodiscard]] bool isRussian() const;

    ui::UiContext ui_;
    SettingsPageDeps deps_;
    struct Views;
    std::unique_ptr<Views> v_;
    components::SettingsListRow *storefrontRow_ = nullptr;
    components::SettingsListRow *languageRow_ = nullptr;
    components::SettingsSwitchRow *themeRow_ = nullptr;
};

} // namespace lirva::app::screens::settings
