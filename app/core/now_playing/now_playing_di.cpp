/*
 * Builds the now-playing page and the mini player bar, and connects them to playback, the
 * catalogue, ratings, volume and navigation. Registration mostly stores factories: they capture a
 * pointer to the container and look services up when a page or bar is made, or when the user taps,
 * so the container has to outlive them. Services tested with isRegistered are optional, and their
 * hooks stay unset or do nothing without them. Views get raw pointers to what the container holds,
 * while the song access made for one view is tied to that view's life. Taps on a title, album or
 * artist end as routes on the home router.
 */
#include "app/core/now_playing/now_playing_di.h"

#include "app/components/custom_snack_bar.h"
#include "app/core/now_playing/share_playback_placement.h"
#include "app/core/pages/page_theme.h"
#include "app/core/playback_adapters/song_card_hosts.h"
#include "app/screens/now_playing/current_output_volume.h"
#include "app/screens/now_playing/now_playing_rating_hints.h"
#include "app/screens/now_playing/song_slider_view.h"
#include "app/services/common/output_volume.h"
#include "app/shared_playback/local_volume_controller.h"
#include "toolkit/binary_messenger.h"

#include "app/apple/song/song_relationships.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/base/config/app_settings.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_registry.h"
#include "app/base/navigation/play_control_factory.h"
#include "app/catalogue/artist_provider.h"
#include "app/catalogue/search_bloc.h"
#include "app/catalogue/song_access.h"
#include "app/catalogue/song_provider.h"
#include "app/catalogue/song_store.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_di.h"
#include "app/playback/current_play_song_side.h"
#include "app/playback/play_store.h"
#include "app/playback/song_play_port.h"
#include "app/playback/song_slider_bloc.h"
#include "app/playback/song_slider_di.h"
#include "app/screens/now_playing/current_play_page.h"
#include "app/screens/now_playing/play_control.h"
#include "app/services/artist_ratings.h"
#include "app/services/common/lirva/lirva_service.h"
#include "app/services/common/play_control_service.h"
#include "app/services/common/shared_playback_engine.h"
#include "app/services/reporting/analytic_service.h"
#include "app/services/review_service.h"
#include "app/services/settings/settings_store.h"
#include "app/services/sharing.h"
#include "app/services/toast_lirva_service.h"
#include "app/services/url_opener.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/keep_alive.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"
#include "utils/spawn.h"

#include <QtCore/QLocale>

namespace lirva::app::core::now_playing {

namespace {

using base::di::ServiceContainer;
using shared_playback::LocalVolumeController;
namespace screens_np = screens::now_playing;

} // namespace

// Turns the place a queue came from into a route on the home router. The router is looked up at
// each call, so a tap that comes while none is registered does nothing.
void openQueueSource(ServiceContainer &c, const screens_np::CurrentPlaySource &source) {
    if (!c.isRegistered<base::navigation::NavlvRouterDelegate>(
            QString::fromLatin1(base::navigation::NavigationDi::kHomeName))) {
        return;
    }
    // The shared pointer returned here is a temporary; the reference stays good after this line
    // because the container holds on to the router.
    auto &home = *base::navigation::NavigationDi::homeI(c);
    using Kind = screens_np::CurrentPlaySource::Kind;
    switch (source.kind) {
    case Kind::album:
        base::navigation::AlbumNavigate::open(home, source.id);
        break;
    case Kind::playlist: {
        base::navigation::PlaylistDetailArgs args;
        args.id = source.id;
        args.name = source.name;
        base::navigation::PlaylistDetailNavigate::open(home, args, source.resources);
        break;
    }
    case Kind::search:
        // The search bloc takes the queue's query first: the search page
        // opens on it.
        if (c.isRegistered<catalogue::SearchBloc>()) {
            c.get<catalogue::SearchBloc>()->add(
                std::make_shared<catalogue::LoadSearchEvent>(source.query));
        }
        base::navigation::SearchNavigate::open(home);
        break;
    case Kind::recents:
        base::navigation::RecentNavigate::open(home, 1);
        break;
    case Kind::liked:
        // Liked and disliked songs share one route, and the sign picks the list: 1 opens the liked
        // songs, -1 the disliked ones.
        base::navigation::RatingNavigate::open(home, 1);
        break;
    case Kind::disliked:
        base::navigation::RatingNavigate::open(home, -1);
        break;
    }
}

void reportQueueSourceTap(ServiceContainer &c, const QString &sourceId) {
    utils::LoggerDi::logger(QStringLiteral("nowPlaying"))
        .i(QStringLiteral("current_play_title id=") + sourceId);
    // The log line above is written in either case; the analytics event is sent only when the app
    // has registered a service for it.
    if (c.isRegistered<services::reporting::AnalyticService>()) {
        c.get<services::reporting::AnalyticService>()->navigateToSource(sourceId);
    }
}

namespace {

// The account's storefront with its name, as the storefront recovery shows
// it ("Return to the United States store"); none without one.
std::optional<playback::StorefrontIdentity> nowPlayingAccountStorefront(ServiceContainer &c) {
    // Fetched without a test, because the bar and the page install this hook only after they have
    // seen a registered reader.
    const std::shared_ptr<auth::AuthStoreReader> store = c.get<auth::AuthStoreReader>();
    const QString code = store->storeFront();
    // An empty code becomes nullopt here, so callers get either no identity or one whose code is
    // filled in.
    if (code.isEmpty()) {
        return std::nullopt;
    }
    return playback::StorefrontIdentity{code, store->storeFrontName()};
}

// The song as the catalogue knows it, when its relationships are missing.
QCoro::Task<apple::SongPtr> nowPlayingResolve(std::shared_ptr<catalogue::SongProvider> provider,
                                              apple::SongPtr song) {
    // The lookup goes by ISRC, so without a provider or a key there is nothing to ask and the song
    // goes back as it came. The failing paths below do the same, which is why callers must test
    // the relationships of the result again.
    if (!provider || !song->isrcKey()) {
        co_return song;
    }
    try {
        const QStringList keys{*song->isrcKey()};
        // One key is sent, so the first entry is the answer. An empty list or a null first entry
        // falls through to the song that was passed in.
        auto found = co_await provider->lookup().getSongsByIsrcAsync(keys, false, false);
        if (!found.empty() && found.front()) {
            co_return found.front();
        }
    } catch (...) {
        // Nothing opens without the lookup.
    }
    co_return song;
}

// Opens the first album of a song, from the song's own relationships when they are there and from
// a catalogue lookup otherwise. The provider and the song are taken by value: they are copied into
// the coroutine's frame and outlive the caller's references while the lookup is awaited.
QCoro::Task<void> nowPlayingOpenAlbum(ServiceContainer *c,
                                      std::shared_ptr<catalogue::SongProvider> provider,
                                      apple::SongPtr song) {
    const auto hasAlbums = [](const apple::SongPtr &s) {
        return s && s->relationships && s->relationships->albums &&
               !s->relationships->albums->data.empty();
    };
    apple::SongPtr source = song;
    if (!hasAlbums(source)) {
        source = co_await nowPlayingResolve(provider, song);
    }
    // Asked a second time because nowPlayingResolve may hand back the very song that had no
    // albums. Past this test the album list has at least one entry, so front() below is valid.
    if (!hasAlbums(source)) {
        co_return;
    }
    const auto &album = source->relationships->albums->data.front();
    if (!album.id || album.id->isEmpty()) {
        co_return;
    }
    screens_np::CurrentPlaySource target;
    target.kind = screens_np::CurrentPlaySource::Kind::album;
    target.id = *album.id;
    // Going through openQueueSource reuses its test for the home router, so this coroutine needs
    // none of its own.
    openQueueSource(*c, target);
}

// Follows the same two steps as nowPlayingOpenAlbum, the song's own relationships first and the
// lookup second. It goes straight to ArtistNavigate instead of openQueueSource, so it has to test
// for the home router itself.
QCoro::Task<void> nowPlayingOpenArtist(ServiceContainer *c,
                                       std::shared_ptr<catalogue::SongProvider> provider,
                                       apple::SongPtr song) {
    const auto hasArtists = [](const apple::SongPtr &s) {
        // Unlike the album list, the artist list can itself be absent, so its presence is tested
        // before its emptiness.
        return s && s->relationships && s->relationships->artists &&
               s->relationships->artists->data && !s->relationships->artists->data->empty();
    };
    apple::SongPtr source = song;
    if (!hasArtists(source)) {
        source = co_await nowPlayingResolve(provider, song);
    }
    if (!hasArtists(source)) {
        co_return;
    }
    const auto &artist = source->relationships->artists->data->front();
    if (!artist.id || artist.id->isEmpty() ||
        !c->isRegistered<base::navigation::NavlvRouterDelegate>(
            QString::fromLatin1(base::navigation::NavigationDi::kHomeName))) {
        co_return;
    }
    base::navigation::ArtistArgs args;
    args.id = artist.id;
    // The id alone is enough to open the artist. Name and artwork are passed along when the song
    // carries them, and each is left unset when it does not.
    if (artist.attributes) {
        args.name = artist.attributes->name;
        if (artist.attributes->artwork) {
            args.artwork = artist.attributes->artwork->url;
        }
    }
    base::navigation::ArtistNavigate::open(*base::navigation::NavigationDi::homeI(*c), args);
}

// The volume row's controller: the shared session's when the app has one,
// else this computer's own output.
QWidget *nowPlayingVolumeRow(ServiceContainer &c, const ui::UiContext &ui, QWidget *parent) {
    screens_np::OutputVolumeExtras extras;
    if (c.isRegistered<services::UrlOpener>()) {
        std::shared_ptr<services::UrlOpener> urls = c.get<services::UrlOpener>();
        extras.openUrl = [urls](const QString &url) { urls->open(QUrl(url)); };
    }
    std::shared_ptr<services::common::SharedVolumeController> volume;
    if (c.isRegistered<services::common::SharedVolumeController>()) {
        volume = c.get<services::common::SharedVolumeController>();
    } else if (c.isRegistered<LocalVolumeController>()) {
        volume = c.get<LocalVolumeController>();
    }
    // Null tells the caller that there is no volume to control; the page's makeVolume hook then
    // puts a blank widget in the row's place.
    if (!volume) {
        return nullptr;
    }
    // The row takes the controller by reference. The shared pointers copied into these three hooks
    // keep it alive for as long as the row holds them.
    extras.refresh = [volume]() { volume->refreshOutput(); };
    extras.syncing = [volume]() { return volume->isSyncing(); };
    extras.hasError = [volume]() { return volume->hasError(); };
    return new screens_np::CurrentOutputVolume(ui, *volume, std::move(extras), parent);
}

// The hint after a song rating and the review prompt's count, when the app
// has them.
screens_np::RatingFeedback nowPlayingRatingFeedback(ServiceContainer *c) {
    // Both callbacks start out empty and are filled only when their services are registered, so an
    // empty one means that the app has no such feature.
    screens_np::RatingFeedback feedback;
    if (c->isRegistered<services::ToastLirvaService>() &&
        c->isRegistered<services::RatingHintPresenter>()) {
        feedback.ratingHint = [c](const QString &artistId, int rating) {
            utils::spawn(
                c->get<services::ToastLirvaService>()->doubleRatingForSongAsync(artistId, rating));
        };
    }
    if (c->isRegistered<services::ReviewService>()) {
        feedback.review = [c](bool like) {
            // A review service is made per request: the count keeps it alive.
            auto count = [](std::shared_ptr<services::ReviewService> service,
                            services::ReviewType type) -> QCoro::Task<void> {
                co_await service->review(type);
            };
            // The service goes in as an argument and not as a capture. Arguments are moved into
            // the coroutine's frame, while captures would belong to the local lambda, which is
            // gone once this callback returns and the review may still be running.
            utils::spawn(count(c->get<services::ReviewService>(),
                               like ? services::ReviewType::like : services::ReviewType::disLike));
        };
    }
    return feedback;
}

// The hint's "is the artist rated" question, answered by the artist provider.
class NowPlayingArtistRatings final : public services::ArtistRatings {
public:
    explicit NowPlayingArtistRatings(std::shared_ptr<catalogue::ArtistProvider> artists)
        : artists_(std::move(artists)) {}
    [[nodiscard]] int ratingOf(const QString &artistId) const override {
        // An empty id counts as unrated, 0, and the provider is not asked.
        return artistId.isEmpty() ? 0 : artists_->getRating(artistId);
    }

private:
    std::shared_ptr<catalogue::ArtistProvider> artists_;
};

// A scheduler from the container takes precedence over the Qt one. The result is a reference, so a
// registered scheduler has to be one that the container keeps, not one made per request.
utils::Scheduler &nowPlayingScheduler(const ServiceContainer &container) {
    if (container.isRegistered<utils::Scheduler>()) {
        return *container.get<utils::Scheduler>();
    }
    return utils::QtScheduler::instance();
}

// The rated view's window shows the hint: the page or the bar just built.
void nowPlayingFollowHints(const ServiceContainer &container, QWidget *view) {
    // If registerRatingHints found another presenter already in place, it registered no hints
    // object, and the view is then left alone. Otherwise the first page or bar to get here also
    // causes the hints object to be made.
    if (container.isRegistered<screens_np::NowPlayingRatingHints>()) {
        container.get<screens_np::NowPlayingRatingHints>()->follow(view);
    }
}

// The services' short confirmations ("Copied to clipboard": a copied
// invitation, support details) go to the message bar of the window on
// screen; without it `Sharing` could not be made and every copy failed.
class WindowSnackBar final : public services::SnackBarPresenter {
public:
    void showMessage(const QString &text, int secondsDuration) override {
        components::CustomSnackBar::showMessage(text, secondsDuration);
    }
};

void registerSnackBar(ServiceContainer &container) {
    // A presenter registered earlier is kept, so whoever wants a different one has to register it
    // before this scope.
    if (!container.isRegistered<services::SnackBarPresenter>()) {
        container.registerSingleton<services::SnackBarPresenter>(
            std::make_shared<WindowSnackBar>());
    }
}

} // namespace

void NowPlayingDi::registerScreenBaseScope(ServiceContainer &container) {
    registerSnackBar(container);
    registerRatingHints(container);
    // The page registry is fetched during this call, not later, so it must be in the container
    // before this scope is registered.
    registerNowPlayingPage(container);
    container.registerSingleton(std::make_shared<playback::PlayStore>());
    registerPlayControl(container);
    // The messenger is looked for now and not at first use: one registered after this call brings
    // no local volume controller, and nowPlayingVolumeRow then depends on a shared one.
    if (container.isRegistered<toolkit::BinaryMessenger>()) {
        ServiceContainer *c = &container;
        container.registerLazySingleton<LocalVolumeController>([c]() {
            auto &output = services::common::OutputVolume::shared(
                *c->get<toolkit::BinaryMessenger>(), utils::QtScheduler::instance());
            // The output is a shared object that may already be running, so it is started only
            // when it has no subscription yet. The start is spawned and not awaited: the
            // controller is handed out at once, possibly before the output has reported anything.
            if (!output.isSubscribed()) {
                utils::spawn(output.start());
            }
            return std::make_shared<LocalVolumeController>(output, utils::QtScheduler::instance());
        });
    }
}

void registerRatingHints(ServiceContainer &container) {
    // An existing presenter keeps its place, and the whole set below is skipped with it. This also
    // makes a second call do nothing.
    if (container.isRegistered<services::RatingHintPresenter>()) {
        return;
    }
    ServiceContainer *c = &container;
    if (!container.isRegistered<services::ArtistRatings>()) {
        container.registerLazySingleton<services::ArtistRatings>([c]() {
            return std::make_shared<NowPlayingArtistRatings>(c->get<catalogue::ArtistProvider>());
        });
    }
    // Made once the theme is there: with the first page or bar, or hint.
    container.registerLazySingleton<screens_np::NowPlayingRatingHints>([c]() {
        return std::make_shared<screens_np::NowPlayingRatingHints>(
            ui::UiContext{pages::pageTheme(*c), nowPlayingScheduler(*c)});
    });
    container.registerLazySingleton<services::RatingHintPresenter>(
        [c]() -> std::shared_ptr<services::RatingHintPresenter> {
            // The presenter is the same object that nowPlayingFollowHints tells about new views.
            // With two separate objects, a hint would be asked of one that follows no window.
            return c->get<screens_np::NowPlayingRatingHints>();
        });
}

// Registers the factory that AppShell asks for the mini player. The factory itself is there at
// once, but whether it yields a bar is decided at each call to make.
void registerPlayControl(ServiceContainer &container) {
    ServiceContainer *c = &container;
    auto factory = std::make_shared<base::navigation::PlayControlFactory>();
    factory->make = [c]() -> QWidget * {
        // Before playback exists the answer is null and not an error. AppShell asks again on every
        // router change while its slot is empty, so the bar appears with the first change after
        // the bloc is registered.
        if (!c->isRegistered<playback::CurrentPlayBloc>()) {
            return nullptr;
        }
        screens_np::PlayControlDeps deps;
        deps.bloc = c->get<playback::CurrentPlayBloc>();
        deps.registry = playback::CurrentPlayDi::deviceRegistry(*c);
        if (auto slider = playback::SongSliderDi::bloc(*c)) {
            // The container keeps the slider for the process.
            deps.slider = slider.get();
        }
        // Declared outside the test because deps gets just a raw pointer to it. This shared
        // pointer has to last until the bar exists and can take it over through keepAliveWith.
        std::shared_ptr<catalogue::SongProviderAccess> access;
        if (c->isRegistered<catalogue::SongProvider>()) {
            access =
                std::make_shared<catalogue::SongProviderAccess>(*c->get<catalogue::SongProvider>());
            deps.songs = access.get();
        }
        if (c->isRegistered<playback::CurrentPlaySongSideArtists>()) {
            deps.artists = c->get<playback::CurrentPlaySongSideArtists>().get();
        }
        if (c->isRegistered<playback::PlayStore>()) {
            deps.playStore = c->get<playback::PlayStore>().get();
        }
        deps.makePlaySource = &playback_adapters::makePlayButtonSource;
        if (c->isRegistered<services::common::PlayControlService>()) {
            std::shared_ptr<services::common::PlayControlService> control =
                c->get<services::common::PlayControlService>();
            deps.openNarrow = [control]() { control->open(); };
        }
        // The router is tested when the user taps, not when the bar is built, so the hook follows
        // what the container holds at that moment.
        deps.openWide = [c]() {
            if (c->isRegistered<base::navigation::NavlvRouterDelegate>(
                    QString::fromLatin1(base::navigation::NavigationDi::kHomeName))) {
                base::navigation::CurrentPlayNavigate::show(
                    *base::navigation::NavigationDi::homeI(*c));
            }
        };
        if (c->isRegistered<auth::AuthStoreReader>()) {
            deps.accountStorefront = [c]() { return nowPlayingAccountStorefront(*c); };
        }
        if (c->isRegistered<services::settings::SettingsStore>()) {
            // Read once, while the bar is built; without a stored locale the deps keep their
            // default. A new interface language reaches the bar because the shell is then built
            // again and asks for a new one.
            if (const auto &locale = c->get<services::settings::SettingsStore>()->locale()) {
                deps.locale = QLocale(locale->toString());
            }
        }
        const auto environment = base::config::AppSettingsDi::environment(*c);
        deps.testEnvironment = environment == base::di::Environment::test ||
                               environment == base::di::Environment::emulator;
        deps.closeRoute = [c]() {
            if (c->isRegistered<base::navigation::NavlvRouterDelegate>(
                    QString::fromLatin1(base::navigation::NavigationDi::kHomeName))) {
                (void)base::navigation::NavigationDi::homeI(*c)->pop();
            }
        };
        deps.makeSharePlayback = sharePlaybackFactory(*c);
        const ui::UiContext ui = pages::pageUi(*c);
        // The bar is made without a parent, so the caller has to take it over; AppShell hands it
        // to the scaffold's play control slot.
        auto *bar = new screens_np::PlayControl(ui, std::move(deps));
        // The song access goes with the bar.
        utils::keepAliveWith(bar, access);
        nowPlayingFollowHints(*c, bar);
        return bar;
    };
    container.registerSingleton(std::move(factory));
}

// Adds the builder of the currentPlay route to the page registry. The builder runs for each page
// it is asked for and gathers fresh deps, so services registered between two openings are picked
// up by the second.
void registerNowPlayingPage(ServiceContainer &container) {
    ServiceContainer *c = &container;
    base::navigation::NavigationDi::pages(container)->set(
        base::navigation::RouteId::currentPlay,
        [c](const router::RouteState &) -> std::unique_ptr<QWidget> {
            screens_np::CurrentPlayPageDeps deps;
            // Unlike the bar, the page has no answer for missing playback: the bloc, the song
            // store and the play control service are fetched without a test and must be registered
            // before the route is opened.
            deps.bloc = playback::CurrentPlayDi::bloc(*c);
            deps.registry = playback::CurrentPlayDi::deviceRegistry(*c);
            std::shared_ptr<catalogue::SongProvider> provider;
            if (c->isRegistered<catalogue::SongProvider>()) {
                provider = c->get<catalogue::SongProvider>();
            }
            // The page's song access lives as long as the page.
            auto access =
                provider ? std::make_shared<catalogue::SongProviderAccess>(*provider) : nullptr;
            deps.songs = access.get();
            deps.songStore = c->get<catalogue::SongStore>().get();
            deps.ratingFeedback = nowPlayingRatingFeedback(c);
            deps.makeSharePlayback = sharePlaybackFactory(*c);
            deps.library.store = deps.songStore;
            if (provider) {
                // The page owns a reference to the provider through these hooks.
                deps.library.library =
                    [provider]() -> const std::optional<QHash<QString, catalogue::NativeSong>> & {
                    // The lambda spells out its reference return type because a deduced one would
                    // be a value, and each call would copy the whole table of library songs.
                    return provider->librarySong();
                };
                // Spawned and not awaited: the hook returns at once, and the page learns nothing
                // from it about how the adding went.
                deps.library.add = [provider](const QString &id) {
                    utils::spawn(provider->addSongToLibrary(id));
                };
            }
            deps.playControl = c->get<services::common::PlayControlService>().get();
            deps.makeSongCardHost = [c](playback::CurrentPlayBloc &bloc) {
                return playback_adapters::makeSongCardHost(*c, bloc);
            };
            deps.makePlaySource = &playback_adapters::makePlayButtonSource;
            deps.play = playback::CurrentPlayDi::play(*c).get();
            if (c->isRegistered<playback::CurrentPlaySongSideArtists>()) {
                deps.artists = c->get<playback::CurrentPlaySongSideArtists>().get();
            }
            if (c->isRegistered<services::common::SharedPlaybackCoordinator>()) {
                deps.coordinator = c->get<services::common::SharedPlaybackCoordinator>().get();
            }
            if (c->isRegistered<auth::AuthStoreReader>()) {
                deps.accountStorefront = [c]() { return nowPlayingAccountStorefront(*c); };
            }
            deps.openSource = [c](const screens_np::CurrentPlaySource &source) {
                openQueueSource(*c, source);
            };
            // QCoro starts a task at the call, and dropping the handle does not stop it. A song
            // that already has its album opens before this hook returns; for another one the route
            // follows when the lookup has answered.
            deps.openAlbumOf = [c, provider](const apple::SongPtr &song) {
                auto task = nowPlayingOpenAlbum(c, provider, song);
                Q_UNUSED(task);
            };
            deps.openArtistOf = [c, provider](const apple::SongPtr &song) {
                auto task = nowPlayingOpenArtist(c, provider, song);
                Q_UNUSED(task);
            };
            deps.logEvent = [c](const QString &name, const QString &id) {
                // The page's one event: the title's tap ("current_play_title").
                if (name == QLatin1String("current_play_title")) {
                    reportQueueSourceTap(*c, id);
                }
            };
            if (c->isRegistered<services::UrlOpener>()) {
                std::shared_ptr<services::UrlOpener> urls = c->get<services::UrlOpener>();
                // The body runs at the call and has no suspension point, so the task is already
                // finished when the page receives it.
                deps.openUrl = [urls](QUrl url) -> QCoro::Task<bool> { co_return urls->open(url); };
            }
            if (c->isRegistered<services::common::lirva::LirvaService>()) {
                std::shared_ptr<services::common::lirva::LirvaService> lirva =
                    c->get<services::common::lirva::LirvaService>();
                deps.playlistShareUrl = [lirva](QString name, std::vector<apple::SongPtr> songs,
                                                std::optional<QString> sourceId, QString storefront,
                                                bool composite) -> QCoro::Task<QString> {
                    // The captured service is used only to start the request. A coroutine lambda's
                    // captures live in the hook and not in the coroutine's frame, so code added
                    // after the co_await must not touch them: the page may have closed and taken
                    // the hook with it.
                    QString url = co_await lirva->getPlaylistShareUrl(
                        std::move(name), std::move(songs), std::move(sourceId),
                        std::move(storefront), composite);
                    co_return url;
                };
            }
            deps.followSlider = [c](playback::CurrentPlayBloc &) {
                playback::SongSliderDi::change(*c, false);
            };
            const ui::UiContext rowUi = pages::pageUi(*c);
            deps.makeSlider = [c, rowUi](QWidget *parent) -> QWidget * {
                auto slider = playback::SongSliderDi::bloc(*c);
                // The view gets a raw pointer and the local shared pointer ends with this call;
                // the bloc lives on because the container keeps it, as it does for the bar.
                return new screens_np::SongSliderView(
                    rowUi, slider.get(),
                    {.compact = false, .showTimes = true, .showRemaining = true}, parent);
            };
            deps.makeVolume = [c, rowUi](QWidget *parent) -> QWidget * {
                QWidget *row = nowPlayingVolumeRow(*c, rowUi, parent);
                // The page always gets a widget from this hook: without a volume controller it is
                // an empty one with the same parent.
                return row != nullptr ? row : new QWidget(parent);
            };
            deps.webOrigin = QString::fromLatin1(NowPlayingDi::kWebOrigin);
            deps.brandLabel = QString::fromLatin1(NowPlayingDi::kBrandLabel);
            const auto environment = base::config::AppSettingsDi::environment(*c);
            // Test and emulator runs both count as the test environment here, the same rule as for
            // the bar.
            deps.testEnvironment = environment == base::di::Environment::test ||
                                   environment == base::di::Environment::emulator;
            deps.closeRoute = [c]() {
                if (c->isRegistered<base::navigation::NavlvRouterDelegate>(
                        QString::fromLatin1(base::navigation::NavigationDi::kHomeName))) {
                    (void)base::navigation::NavigationDi::homeI(*c)->pop();
                }
            };
            if (c->isRegistered<services::settings::SettingsStore>()) {
                std::shared_ptr<services::settings::SettingsStore> store =
                    c->get<services::settings::SettingsStore>();
                // The hook holds the store and reads it at each call, so the page sees a rotation
                // setting that changed after it was built.
                deps.isRotated = [store]() { return store->isRotated(); };
            }
            const ui::UiContext ui = pages::pageUi(*c);
            // The deps are moved into the page but carry only a raw pointer to the song access.
            // The local shared pointer still owns it at this point and is tied to the page right
            // after, before the builder returns.
            auto page = std::make_unique<screens_np::CurrentPlayPage>(ui, std::move(deps));
            // The access object goes with the page.
            utils::keepAliveWith(page.get(), access);
            nowPlayingFollowHints(*c, page.get());
            return page;
        });
}

} // namespace lirva::app::core::now_playing
