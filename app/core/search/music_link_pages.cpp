/*
 * Turns music links into open pages or playback. The service-base registration makes a lazy
 * provider whose loaders are set only for the catalogue services the container has. The page
 * registration builds the opener screen around that provider and gives it actions for songs,
 * albums, playlists and stations. A link passed to the openOther action is tried first as one of
 * the app's own links, then as one of the second streaming service. The callbacks hold a bare
 * container pointer, so the container must outlive the provider, the registry entry and the pages.
 */
#include "app/auth/common/auth_store_reader.h"
#include "app/base/config/app_config.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_registry.h"
#include "app/catalogue/album_provider.h"
#include "app/catalogue/music_link_provider.h"
#include "app/catalogue/playlist_detail_provider.h"
#include "app/catalogue/song_provider.h"
#include "app/components/cards/station_card.h"
#include "app/core/pages/page_theme.h"
#include "app/core/playback_adapters/current_play_station_playback.h"
#include "app/core/search/search_di.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_di.h"
#include "app/playback/song_play_port.h"
#include "app/screens/link_opener/link_opener_screen.h"
#include "app/services/common/play_control_service.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"
#include "app/ui/theme/custom_theme.h"
#include "cache/feature_databases.h"
#include "utils/keep_alive.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::core::search {
namespace {

using base::di::ServiceContainer;

const QString kMusicLinkCatalogService = QStringLiteral("_catalogAppleHttpsService");

// The app's own share links ("/album/", "/artist/", "/playlist/" +
// storefront + "/" + id on one of the product's web hosts) open their page
// here; the route table reads the storefront and the id from the path.
bool musicLinkOpenOwn(ServiceContainer &c, const QString &text) {
    // Without a config there is no host list to compare with, so no link counts as the app's own
    // and the caller goes on to its next check.
    if (!c.isRegistered<base::config::AppConfig>()) {
        return false;
    }
    const QStringList hosts = c.get<base::config::AppConfig>()->webHosts();
    // Strict mode makes a malformed link invalid, where the default mode would try to repair it.
    // Only the blanks around the text are forgiven.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // A port of -1 means that none is written, so even an explicit ":443" is refused. The host is
    // compared whole and in lower case, so subdomains do not match and the configured hosts must
    // be lower case too.
    if (!url.isValid() || (url.scheme() != QStringLiteral("https")) || !url.userInfo().isEmpty() ||
        url.port() != -1 || !hosts.contains(url.host().toLower())) {
        return false;
    }
    // The path is kept encoded so that an escaped slash cannot pass as a plain character of an id:
    // "/album/us/1%2F2" still shows its percent sign here and is refused.
    const QString encoded = url.path(QUrl::FullyEncoded);
    if (encoded.contains(QLatin1Char('%'))) {
        return false;
    }
    // Skipping empty parts lets a trailing slash through: "/album/us/123/" gives "album", "us" and
    // "123". A link with a title between the storefront and the id has four parts and is refused
    // below.
    const QStringList parts = encoded.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The match is case-sensitive, so "us" passes and "US" does not.
    static const QRegularExpression storefront(QStringLiteral("^[a-z]{2}$"));
    static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9._-]{1,128}$"));
    if (parts.size() != 3 || !storefront.match(parts[1]).hasMatch() ||
        !id.match(parts[2]).hasMatch()) {
        return false;
    }
    router::BaseRouterDelegate &home = *base::navigation::NavigationDi::homeI(c);
    // The path names the storefront before the id, while open takes the id first. Both are
    // strings, so a swap would still compile.
    if (parts[0] == QStringLiteral("album")) {
        base::navigation::AlbumNavigate::open(home, parts[2], parts[1]);
        return true;
    }
    if (parts[0] == QStringLiteral("artist")) {
        base::navigation::ArtistArgs args;
        args.id = parts[2];
        args.store = parts[1];
        base::navigation::ArtistNavigate::open(home, args);
        return true;
    }
    if (parts[0] == QStringLiteral("playlist")) {
        base::navigation::PlaylistDetailArgs args;
        args.id = parts[2];
        args.store = parts[1];
        base::navigation::PlaylistDetailNavigate::open(home, args);
        return true;
    }
    // A well-formed path of another kind is left unopened, and false lets the caller try its next
    // handler.
    return false;
}

// A playlist or album link of the second streaming service opens its
// imported page.
bool musicLinkOpenStreaming(ServiceContainer &c, const QString &text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // The same strict checks as for the app's own links, but against one fixed host, so this works
    // without a config.
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || !url.userInfo().isEmpty() ||
        url.port() != -1 || url.host().toLower() != QStringLiteral("open.spotify.com")) {
        return false;
    }
    QStringList parts = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A localised link carries one extra leading part: "/intl-de/album/ID" becomes "album" and
    // "ID", which then passes the two-part check below.
    if (!parts.isEmpty() && parts.front().startsWith(QStringLiteral("intl-"))) {
        parts.removeFirst();
    }
    static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9]{22}$"));
    if (parts.size() != 2 || !id.match(parts[1]).hasMatch()) {
        return false;
    }
    // Albums and playlists both open in the playlist detail page, so the prefix is what still
    // tells them apart there: the playlist "X" becomes "sp.p-X" and the album "X" becomes
    // "sp.a-X". The store stays unset, as these links name no storefront.
    QString prefix;
    if (parts[0] == QStringLiteral("playlist")) {
        prefix = QStringLiteral("sp.p-");
    } else if (parts[0] == QStringLiteral("album")) {
        prefix = QStringLiteral("sp.a-");
    } else {
        return false;
    }
    base::navigation::PlaylistDetailArgs args;
    args.id = prefix + parts[1];
    base::navigation::PlaylistDetailNavigate::open(*base::navigation::NavigationDi::homeI(c), args);
    return true;
}

} // namespace

// The loaders are chosen once, when the provider is first asked for. A service missing at that
// moment leaves its loader unset, and registering it later does not change the provider already
// made.
void AppleMusicLinkDi::registerServiceBaseScope(ServiceContainer &container,
                                                base::di::Environment environment) {
    Q_UNUSED(environment);
    ServiceContainer *c = &container;
    container.registerLazySingleton<catalogue::AppleMusicLinkProvider>([c]() {
        const QString host = musicWebHost(*c);
        catalogue::AppleMusicLinkLoaders loaders;
        if (c->isRegistered<catalogue::SongProvider>()) {
            std::shared_ptr<catalogue::SongProvider> songs = c->get<catalogue::SongProvider>();
            // The lookup takes a list of ids, so the single id goes in as a list of one. The
            // captured pointer keeps the song provider alive as long as the loader.
            loaders.songs = [songs](QString id, QString storefront) {
                return songs->lookup().getSongsByIdAsync(QStringList{id}, storefront);
            };
        }
        if (c->isRegistered<catalogue::AlbumProvider>()) {
            std::shared_ptr<catalogue::AlbumProvider> albums = c->get<catalogue::AlbumProvider>();
            loaders.album = [albums](QString id, QString storefront) {
                return albums->fetchAlbumStateAsync(id, storefront, true);
            };
        }
        if (c->isRegistered<catalogue::PlaylistDetailProvider>()) {
            std::shared_ptr<catalogue::PlaylistDetailProvider> playlists =
                c->get<catalogue::PlaylistDetailProvider>();
            // This loader takes the storefront first, unlike the song, album and station loaders,
            // which take the id first. The compiler cannot catch a swap, since both are strings.
            loaders.playlist = [playlists](QString storefront, QString id) {
                return playlists->fetchAsync(std::move(storefront), std::move(id));
            };
        }
        // The catalogue service is registered under a name, so the check and the get must pass the
        // same one.
        if (c->isRegistered<services::network::CatalogAppleHttpsService>(
                kMusicLinkCatalogService)) {
            std::shared_ptr<services::network::CatalogAppleHttpsService> catalog =
                c->get<services::network::CatalogAppleHttpsService>(kMusicLinkCatalogService);
            loaders.station = [catalog](QString id, QString storefront) {
                return catalog->getStationByIdCatalog(id, storefront);
            };
        }
        if (c->isRegistered<cache::SettingsDriftManager>()) {
            // Both history callbacks share this one repository and keep it alive. Without the
            // settings database both stay unset.
            auto repository = std::make_shared<catalogue::AppleMusicLinkRepository>(
                *c->get<cache::SettingsDriftManager>(), host);
            loaders.loadHistory = [repository]() { return repository->loadHistory(); };
            loaders.saveHistory =
                [repository](std::vector<catalogue::AppleMusicLinkHistoryItem> items) {
                    return repository->saveHistory(std::move(items));
                };
        }
        return std::make_shared<catalogue::AppleMusicLinkProvider>(std::move(loaders), host);
    });
}

void AppleMusicLinkDi::registerScreenBaseScope(ServiceContainer &container) {
    registerMusicLinkPage(container);
}

// Needs registerServiceBaseScope to have run on this container. The first call builds the
// provider.
std::shared_ptr<catalogue::AppleMusicLinkProvider>
AppleMusicLinkDi::provider(ServiceContainer &container) {
    return container.get<catalogue::AppleMusicLinkProvider>();
}

void registerMusicLinkPage(ServiceContainer &container) {
    ServiceContainer *c = &container;
    base::navigation::NavigationDi::pages(container)->set(
        base::navigation::RouteId::appleMusicLink,
        [c](const router::RouteState &state) -> std::unique_ptr<QWidget> {
            const ui::UiContext ui = pages::pageUi(*c);
            // The manager is a raw pointer taken when the page is built, while the bloc, the
            // storefront and the host are looked up at each call and so follow later changes.
            playback_adapters::CurrentPlayStationPlayback::Deps stationDeps;
            stationDeps.bloc = [c]() { return playback::CurrentPlayDi::bloc(*c); };
            stationDeps.manager = playback::CurrentPlayDi::manager(*c).get();
            stationDeps.selectedStorefront = [c]() {
                return c->get<auth::AuthStoreReader>()->selectedStoreFrontId();
            };
            stationDeps.musicWebHost = [c]() { return musicWebHost(*c); };
            stationDeps.openNowPlaying = [c]() {
                c->get<services::common::PlayControlService>()->open();
            };
            auto stations =
                std::make_shared<playback_adapters::CurrentPlayStationPlayback>(stationDeps);
            screens::link_opener::LinkOpenerActions actions;
            actions.playSong = [c](const apple::SongPtr &song) {
                const std::shared_ptr<playback::SongPlayPort> port =
                    playback::CurrentPlayDi::play(*c);
                // Does nothing when there is no play port or the song is null; the song is
                // dereferenced just below.
                if (!port || !song) {
                    return;
                }
                // A song without attributes gives a queue without a name. The queue holds just
                // this one song.
                const std::optional<QString> name =
                    song->attributes ? song->attributes->name : std::nullopt;
                port->playSongs(
                    playback::CurrentPlayModel(name, {.songs = std::vector<apple::SongPtr>{song}}),
                    song, {.openNowPlaying = true});
            };
            // The storefront comes from the link's target and not from the album. The loaded album
            // goes along with its id.
            actions.openAlbum = [c](const apple::Album &album,
                                    const catalogue::AppleMusicLinkTarget &target) {
                base::navigation::AlbumNavigate::open(*base::navigation::NavigationDi::homeI(*c),
                                                      album.id, target.storefront, album);
            };
            // Unlike the album action, this passes only the id and the storefront, not the
            // playlist already loaded.
            actions.openPlaylist = [c](const apple::Playlist &playlist,
                                       const catalogue::AppleMusicLinkTarget &target) {
                base::navigation::PlaylistDetailArgs args;
                args.id = playlist.id;
                args.store = target.storefront;
                base::navigation::PlaylistDetailNavigate::open(
                    *base::navigation::NavigationDi::homeI(*c), args);
            };
            actions.playStation = [stations](const catalogue::AppleMusicLinkTarget &target) {
                // Refused while playing elsewhere or listening together,
                // with the reason in a snack bar.
                apple::Station station;
                // The station is put together from the link alone, with the target's fallback
                // title as its name; this action makes no catalogue request.
                station.id = target.id;
                station.type = QStringLiteral("stations");
                apple::StationAttributes attributes;
                attributes.name = target.stationTitleFallback();
                attributes.url = target.url;
                station.attributes = attributes;
                components::cards::playStation(station, *stations);
            };
            actions.openOther = [c](const QString &link) {
                // The second check runs only when the first returns false. False from both tells
                // the screen that nothing was opened.
                return musicLinkOpenOwn(*c, link) || musicLinkOpenStreaming(*c, link);
            };
            auto page = std::make_unique<QWidget>();
            page->setObjectName(QStringLiteral("AppleMusicLinkPage"));
            auto *column = new QVBoxLayout(page.get());
            column->setContentsMargins(0, 0, 0, 0);
            // The page is the screen's parent and deletes it, so the bare new needs no owner of
            // its own.
            column->addWidget(new screens::link_opener::LinkOpenerScreen(
                ui, *AppleMusicLinkDi::provider(*c), std::move(actions),
                base::navigation::AppleMusicLinkNavigate::settings(state), page.get()));
            // playStation gets the playback only by reference, so the page holds a share of it for
            // its own lifetime.
            utils::keepAliveWith(page.get(), stations);
            return page;
        });
}

} // namespace lirva::app::core::search
