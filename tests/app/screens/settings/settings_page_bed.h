/*
 * Builds a working settings page for tests: real settings in a folder, a virtual clock, and
 * in-memory answers in place of the app's other services. The answers are lambdas over the bed's
 * own fields, so a test steers the page by changing a field, by replacing an entry of `deps`
 * before open(), or by calling a method that announces a change. Announcements travel as
 * objectNameChanged of plain QObjects, so the bed needs no signal class of its own. A second bed
 * over the same folder plays a restart, once the first has been shut down.
 */
#pragma once

#include "app/screens/settings/settings_page.h"
#include "app/settings/settings_bloc.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/ui_context.h"
#include "tests/app/services/settings/settings_test_bed.h"
#include "utils/virtual_scheduler.h"

#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace lirva::app::screens::settings::test {

using auth::sign_in::StorefrontAttributes;
using auth::sign_in::StorefrontData;

// Without a name the attributes stay unset altogether, which is a different case from attributes
// that hold an empty name.
inline StorefrontData settingsStorefront(const QString &id, std::optional<QString> name) {
    StorefrontData storefront;
    storefront.id = id;
    if (name) {
        StorefrontAttributes attributes;
        attributes.name = std::move(name);
        storefront.attributes = attributes;
    }
    return storefront;
}

// The ids are in lower case, while the tests expect them shown in upper case. The order counts,
// since the picker's test compares its whole list, and `xk` covers an entry without a name.
inline std::vector<StorefrontData> settingsStorefronts() {
    return {settingsStorefront(QStringLiteral("us"), QStringLiteral("United States")),
            settingsStorefront(QStringLiteral("gb"), QStringLiteral("United Kingdom")),
            settingsStorefront(QStringLiteral("de"), QStringLiteral("Germany")),
            settingsStorefront(QStringLiteral("fr"), QStringLiteral("France")),
            settingsStorefront(QStringLiteral("jp"), QStringLiteral("Japan")),
            settingsStorefront(QStringLiteral("xk"), std::nullopt)};
}

// The window a page lives in: the theme's background, as the theme page
// paints it in the app.
class SettingsWindow final : public QWidget {
public:
    explicit SettingsWindow(const ui::theme::CustomTheme &theme) : theme_(theme) {
        setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        apply();
        connect(&theme_, &ui::theme::CustomTheme::themeChanged, this, [this]() { apply(); });
    }
    // Children without a palette or font of their own inherit these, so running this again on a
    // theme change restyles them as well.
    void apply() {
        setPalette(theme_.theme().palette());
        setFont(theme_.theme().font(theme_.theme().text.bodyMedium));
    }

private:
    // Held by reference, so the theme has to outlive the window.
    const ui::theme::CustomTheme &theme_;
};

// A settings page over real settings in `folder`, with the storefronts and
// the authorisation record in memory.
struct SettingsPageBed {
    explicit SettingsPageBed(const QString &folder)
        : settings(folder), ui{theme, settings.scheduler}, window(theme) {
        settings.load();
        app::settings::SettingsBlocDeps blocDeps;
        blocDeps.storefronts = [this]() -> QCoro::Task<std::optional<std::vector<StorefrontData>>> {
            co_return storefronts;
        };
        blocDeps.brightness = [this]() { return settings.service.brightness(); };
        blocDeps.isRotated = [this]() { return settings.store.isRotated(); };
        blocDeps.selectedStoreFront = [this]() -> std::optional<StorefrontData> {
            // Searches the full list and not the `storefronts` field, so a test that makes the
            // load fail still has a selection.
            for (const StorefrontData &storefront : settingsStorefronts()) {
                if (storefront.id == selectedId) {
                    return storefront;
                }
            }
            return std::nullopt;
        };
        blocDeps.chooseBrightness = [this](services::settings::Brightness brightness) {
            chosen.push_back(brightness);
            theme.setBrightness(brightness);
        };
        bloc = std::make_shared<app::settings::SettingsBloc>(std::move(blocDeps));
        deps.bloc = bloc;
        deps.store = &settings.store;
        deps.currentLocale = [this]() {
            return settings.store.locale().value_or(l10n::LocaleId(QStringLiteral("en")));
        };
        deps.changeLocale = [this](l10n::LocaleId locale) -> QCoro::Task<void> {
            // As the app does when the translation service announces it.
            settings.store.setLang(locale);
            co_return;
        };
        deps.selection.selectedId = [this]() { return selectedId; };
        deps.selection.onAuthState = [this](QObject *context, std::function<void()> onState) {
            // Qt emits objectNameChanged only when the name differs from the last one: picking
            // `de` twice in a row notifies once. The connection ends with `context`.
            QObject::connect(&authStates, &QObject::objectNameChanged, context,
                             [onState = std::move(onState)]() { onState(); });
        };
        deps.selection.setStoreFront = [this](const StorefrontData &storefront) {
            // The authorisation bloc saves it and emits its state.
            selectedId = storefront.id;
            // Comes after selectedId is set, because listeners run inside this call and may read
            // the selection.
            authStates.setObjectName(storefront.id);
        };
        deps.selection.updateSettings = [this]() {
            bloc->add(std::make_shared<app::settings::UpdateSettingsEvent>());
        };
        deps.audioQuality = []() -> QCoro::Task<QString> { co_return QStringLiteral("lossless"); };
        deps.watchSound = [this](QObject *context, std::function<void()> changed) {
            QObject::connect(&playerEvents, &QObject::objectNameChanged, context,
                             [changed = std::move(changed)]() { changed(); });
        };
        deps.mediaKeyAccess = []() -> QCoro::Task<std::optional<bool>> { co_return true; };
        deps.loadArtistPrivacy = []() -> QCoro::Task<std::optional<ArtistPrivacy>> {
            co_return ArtistPrivacy{true, false};
        };
        deps.accountUserId = []() -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral("001234.abcd");
        };
        // The streaming account: the browser opens (or not) and the
        // callback connects it later, when a test says so.
        deps.streamingAccount.connected = [this]() { return streamingConnected; };
        deps.streamingAccount.connect = [this]() -> QCoro::Task<bool> {
            // Counted before the outcome is given, so an attempt whose browser did not open counts
            // too.
            ++streamingStarts;
            co_return streamingOpens;
        };
        deps.streamingAccount.watch = [this](QObject *context, std::function<void()> changed) {
            QObject::connect(&streamingStates, &QObject::objectNameChanged, context,
                             [changed = std::move(changed)]() { changed(); });
        };
        deps.supportAddress = QStringLiteral("support@lirva.app");
        deps.website = QUrl(QStringLiteral("https://lirva.app"));
        deps.version = QStringLiteral("7.1.3477+1142");
    }

    // What the authorisation does when the browser comes back with the
    // callback and its code is exchanged.
    void connectStreamingAccount() {
        // The flag goes first, since listeners run inside setObjectName and can ask connected()
        // there.
        streamingConnected = true;
        streamingStates.setObjectName(QStringLiteral("connected"));
    }

    // The host's player reports a change (a new song, play or pause).
    void reportPlayerEvent() {
        // A new number makes a new name; with the same name a second report would emit nothing.
        ++playerEventCount;
        playerEvents.setObjectName(QString::number(playerEventCount));
    }

    // The page is built from `deps` as they stand now, so entries are replaced before this call.
    // The window owns the page; a test may delete it early, after which `page` must not be used.
    SettingsPage &open() {
        page = new SettingsPage(ui, deps, &window);
        window.layout()->addWidget(page);
        return *page;
    }

    // Declaration order matters: `ui` is built from the theme and the scheduler in `settings`, and
    // `window` from the theme. Destruction runs backwards, so the window and its page go before
    // these three.
    services::settings::test::SettingsTestBed settings;
    ui::theme::CustomTheme theme;
    ui::UiContext ui;
    SettingsWindow window;
    std::shared_ptr<app::settings::SettingsBloc> bloc;
    SettingsPageDeps deps;
    SettingsPage *page = nullptr;
    std::optional<std::vector<StorefrontData>> storefronts = settingsStorefronts();
    QString selectedId = QStringLiteral("us");
    QObject authStates;
    bool streamingConnected = false;
    bool streamingOpens = true;
    int streamingStarts = 0;
    QObject streamingStates;
    QObject playerEvents;
    int playerEventCount = 0;
    std::vector<services::settings::Brightness> chosen;
};

} // namespace lirva::app::screens::settings::test
