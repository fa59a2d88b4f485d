/*
 * Gathers what the listening filter screen needs from the service container and shows the screen
 * either as a plain widget or as a modal page. Both ways go through filterScreenDeps, which turns
 * each registered service into callbacks and leaves the matching members at their defaults when a
 * service is absent. Some callbacks share ownership of their service while others look it up again
 * through a plain container pointer, so the container must outlive every screen made here.
 */
#include "app/base/di/service_container.h"
#include "app/catalogue/song_store.h"
#include "app/components/base_icon_button.h"
#include "app/core/error/error_di.h"
#include "app/core/listening_filter/di/listening_filter_di.h"
#include "app/core/pages/page_theme.h"
#include "app/screens/listening_filter/filter_screen.h"
#include "app/services/common/lirva/lirva_service.h"
#include "app/services/lang_song_service.h"
#include "app/services/settings/settings_store.h"
#include "app/services/vibration_service.h"
#include "app/ui/adaptive_modal.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "utils/spawn.h"

namespace lirva::app::core::listening_filter {

// The registrations build the domain module's blocs and stores.
using namespace ::lirva::app::playback::listening_filter;

namespace {

using base::di::ServiceContainer;
using screens::listening_filter::FilterScreenDeps;

// The songs the user listened to, as the backend keeps them, join the known
// set (only-new skips them).
QCoro::Task<void> filterLoadRecentSongs(ServiceContainer *c) {
    // Without either service the load ends quietly: nothing is added and the caller sees a normal
    // finish, not an error.
    if (!c->isRegistered<services::common::lirva::LirvaService>() ||
        !c->isRegistered<catalogue::SongStore>()) {
        co_return;
    }
    // Both pointers live in the coroutine's frame, so the services stay alive while the request
    // below is suspended.
    const auto service = c->get<services::common::lirva::LirvaService>();
    const auto store = c->get<catalogue::SongStore>();
    const std::vector<services::common::lirva::RecentSongUser> recents =
        co_await service->getAllRecentSongs();
    for (const auto &recent : recents) {
        // Trimming and upper-casing give one key for different spellings: " usabc1234567 " becomes
        // "USABC1234567". A song with no code, or only blanks, ends as an empty key and is
        // skipped.
        const QString key = recent.isrc.value_or(QString()).trimmed().toUpper();
        if (!key.isEmpty()) {
            store->addRecent(key);
        }
    }
}

FilterScreenDeps filterScreenDeps(ServiceContainer *c) {
    FilterScreenDeps deps;
    if (c->isRegistered<services::settings::SettingsStore>()) {
        const auto settings = c->get<services::settings::SettingsStore>();
        deps.onlyNew = [settings]() { return settings->onlyNew(); };
        deps.setOnlyNew = [settings](bool on) { settings->setOnlyNew(on); };
        deps.skipExplicit = [settings]() { return settings->skipExplicit(); };
        deps.skipCyrillic = [settings]() { return settings->skipRu(); };
        deps.setSkipExplicit = [settings](bool on) { settings->setSkipExplicit(on); };
        deps.setSkipCyrillic = [settings](bool on) { settings->setSkipRu(on); };
    }
    // This block has to follow the settings block, because its two setters replace the ones
    // assigned there. In the other order a switch would be written to the settings store directly
    // and bypass the language service. The getters are not replaced and still read the settings
    // store.
    if (c->isRegistered<services::LangSongService>()) {
        // The language service keeps its own copy of the switches and
        // reports each change.
        deps.setSkipExplicit = [c](bool on) {
            c->get<services::LangSongService>()->skipExplicit(on);
        };
        deps.setSkipCyrillic = [c](bool on) {
            c->get<services::LangSongService>()->skipCyrillic(on);
        };
    }
    if (c->isRegistered<catalogue::SongStore>()) {
        const auto songs = c->get<catalogue::SongStore>();
        // The size is read on each call, so songs added by loadRecentSongs count the next time the
        // screen asks.
        deps.knownCount = [songs]() { return static_cast<int>(songs->recents().size()); };
    }
    // Set without a check, since the coroutine tests for its services itself when it runs.
    deps.loadRecentSongs = [c]() { return filterLoadRecentSongs(c); };
    if (c->isRegistered<services::VibrationService>()) {
        const auto vibration = c->get<services::VibrationService>();
        deps.haptic = [vibration]() { vibration->lightImpact(); };
    }
    deps.errorText = [c](std::exception_ptr error) {
        return core::error::ErrorDi::shownText(*c, error);
    };
    // The blocs are lazy singletons, so this get may be what builds one; later screens then share
    // the same instance.
    if (c->isRegistered<GenresBloc>()) {
        deps.genres = c->get<GenresBloc>();
    }
    if (c->isRegistered<YearRangeBloc>()) {
        deps.years = c->get<YearRangeBloc>();
    }
    return deps;
}

} // namespace

QWidget *makeFilterScreen(ServiceContainer &container, bool embedded, QWidget *parent) {
    const ui::UiContext ui = pages::pageUi(container);
    return new screens::listening_filter::FilterScreen(ui, filterScreenDeps(&container), embedded,
                                                       parent);
}

void openFilterPage(ServiceContainer &container, QWidget *from) {
    if (from == nullptr) {
        return;
    }
    const ui::UiContext ui = pages::pageUi(container);
    ServiceContainer *c = &container;
    ui::AdaptiveModalOptions options;
    options.background = ui.theme.colors().surface;
    options.barrierColor = ui::theme::faded(ui.theme.colors().onSurface, 0.2);
    // Everything the coroutine needs comes in as a parameter, because parameters are moved or
    // copied into its frame. Captures would stay in the lambda object, which is gone at the end of
    // this statement while the page may still be open.
    utils::spawn([](QWidget *host, ui::UiContext context, ui::AdaptiveModalOptions modal,
                    ServiceContainer *services) -> QCoro::Task<void> {
        // The page builder and the task are named locals: temporaries inside
        // the co_await would be destroyed twice by our compiler.
        ui::AdaptiveModalBuilder build = [services, context](ui::AdaptiveModal &page) {
            auto *filter = new screens::listening_filter::FilterPage(
                context, filterScreenDeps(services), [&page]() { page.close(); });
            return static_cast<QWidget *>(filter);
        };
        QCoro::Task<QVariant> shown = ui::showAdaptiveModalPageAsync(
            host->window(), context, std::move(modal), std::move(build));
        (void)co_await std::move(shown);
    }(from, ui, std::move(options), c));
}

} // namespace lirva::app::core::listening_filter
