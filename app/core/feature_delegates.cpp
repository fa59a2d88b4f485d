/*
 * Assembles the list of registration classes from which the app's container is filled. A constant
 * table fixes the order and the scopes by name, and applicationDelegates supplies the class or the
 * factory behind each name. The two are joined in the registry, which is given the table before
 * any class is added. A new feature therefore needs both an entry in the table, placed after
 * whatever it depends on, and an `add` call; the position of the `add` call does not express a
 * dependency.
 */
#include "app/core/feature_delegates.h"

#include "app/auth/apple/auth_apple_di.h"
#include "app/auth/lirva/auth_lirva_di.h"
#include "app/auth/spotify/auth_spotify_di.h"
#include "app/base/config/app_settings.h"
#include "app/base/deep_link/deep_link_di.h"
#include "app/base/di/main_di_configurator.h"
#include "app/base/navigation/navigation_di.h"
#include "app/catalogue/song_di.h"
#include "app/core/app_deep_link_handlers.h"
#include "app/core/app_root/app_di.h"
#include "app/core/artist/artist_di.h"
#include "app/core/backend_adapters/backend_adapters_di.h"
#include "app/core/core_delegates.h"
#include "app/core/developing/developing_di.h"
#include "app/core/discovery/discovery_di.h"
#include "app/core/error/error_di.h"
#include "app/core/home/home_di.h"
#include "app/core/library/library_di.h"
#include "app/core/listening_filter/di/listening_filter_di.h"
#include "app/core/now_playing/now_playing_di.h"
#include "app/core/playback_adapters/playback_adapters_di.h"
#include "app/core/playlist/all_playlist_di.h"
#include "app/core/playlist/playlist_di.h"
#include "app/core/rating/rating_di.h"
#include "app/core/recent/recent_di.h"
#include "app/core/relationships/relationships_pages.h"
#include "app/core/relationships_invite/relationship_invite_di.h"
#include "app/core/search/search_di.h"
#include "app/core/settings/di/settings_page_di.h"
#include "app/core/share_link/share_link_di.h"
#include "app/core/sign_in/auth_di.h"
#include "app/core/update/update_di.h"
#include "app/playback/current_play_di.h"
#include "app/playback/song_slider_di.h"
#include "app/services/common/di/common_di.h"
#include "app/services/di/app_services_di.h"
#include "app/services/di/push_service_di.h"
#include "app/services/di/reporting_di.h"
#include "app/services/di/settings_di.h"
#include "app/services/network/https/apis/apis_service_di.h"
#include "app/ui/relative_size.h"
#include "app/ui/theme/theme_di.h"
#include "utils/logger_di.h"

namespace lirva::app::core {

namespace {

using enum base::di::DelegateHook;

// Every registration class of the app, in the order each scope runs them,
// with the scopes (hooks) it takes part in beside its name. A scope's list
// is this order with the names that do not take part in it left out.
constexpr base::di::DelegateOrderEntry kFeatureDelegateOrder[] = {
    {"LoggerDi", critical},
    {"CrashReportDi", critical},
    {"ComputerDi", critical},
    {"AppSettingsDi", critical},
    {"AnalyticServiceDi", critical},
    {"LocalizationDi", critical},
    {"CurrentTimeServiceDi", serviceBase},
    {"DeepLinkDi", serviceBase},
    {"ApisServiceDi", serviceBase},
    {"NavigationDi", screenBase},
    {"AuthDi", serviceBase | screenBase | screenUser},
    {"AuthLirvaDi", serviceBase},
    {"SettingsDi", serviceBase | screenBase | screenUser},
    {"PushServiceDi", serviceBase},
    {"ReviewServiceDi", serviceBase},
    {"RelativeSizeDi", context | serviceBase},
    {"ThemeDi", context | serviceBase},
    {"CommonDi", serviceBase},
    // The roads from the catalogue and the kit to the facade CommonDi
    // registers; before the catalogue, which asks for them.
    {"BackendAdaptersDi", serviceBase},
    // The settings page, beside the settings store.
    {"SettingsPageDi", screenBase | screenUser},
    {"AppDi", screenBase},
    {"ErrorDi", screenBase},
    // The update screen, right after the error one.
    {"UpdateDi", screenBase},
    {"LoginDi", screenBase | screenUser},
    {"HomeDi", screenBase | screenUser},
    {"SongDi", serviceBase | screenBase | screenUser},
    {"ArtistDi", serviceBase | screenBase | screenUser},
    {"PlaylistDetailDi", serviceBase | screenBase | screenUser},
    {"PlaylistRecentDi", serviceBase | screenUser},
    {"CurrentPlayDi", serviceBase | screenBase | screenUser},
    // The now-playing page, on the route current play registers.
    {"NowPlayingDi", screenBase},
    // Its group playback is made of current play's.
    {"PlaybackAdaptersDi", screenUser},
    {"ShareLinkDi", serviceBase | screenBase | screenUser},
    // The family, friends and invitations pages, and the signed-in user's
    // relationships bloc they share.
    {"RelationshipsDi", screenBase | screenUser},
    // The invitation page, inside the shared-listening page.
    {"RelationshipInviteDi", screenBase},
    {"SongRecentDi", serviceBase | screenBase | screenUser},
    {"AlbumDi", serviceBase | screenBase | screenUser},
    {"AllPlaylistDi", serviceBase | screenBase | screenUser},
    {"SongSliderDi", screenBase | screenUser},
    {"RatingSongDi", serviceBase | screenBase | screenUser},
    {"RecommendationDi", serviceBase | screenBase | screenUser},
    {"LibraryDi", serviceBase | screenBase | screenUser},
    {"AuthSpotifyDi", serviceBase},
    {"AuthAppleDi", serviceBase},
    {"SpotifyDi", serviceBase | screenBase | screenUser},
    {"PartnerSpotifyDi", serviceBase | screenBase | screenUser},
    {"TopPlaylistDi", serviceBase | screenBase | screenUser},
    {"GenresDi", serviceBase | screenBase | screenUser},
    {"CopyToLibraryDi", serviceBase | screenBase | screenUser},
    {"YearRangeDi", serviceBase | screenBase | screenUser},
    {"NotificationsDi", serviceBase | screenBase | screenUser},
    {"FeedDi", serviceBase | screenBase | screenUser},
    {"DevelopingDi", serviceBase | screenBase | screenUser},
    {"LikedPlaylistDi", serviceBase | screenUser},
    {"RatingArtistDi", serviceBase | screenUser},
    {"AlbumRecentDi", serviceBase | screenUser},
    // The pages of the search and of the music-link opener.
    {"SearchDi", serviceBase | screenBase | screenUser},
    {"AppleMusicLinkDi", serviceBase | screenBase},
    {"CarPlayDi", screenUser},
};

} // namespace

// The span refers to the constant array, which has static storage, so callers may keep it for the
// life of the program. It must not be pointed at a local table.
std::span<const base::di::DelegateOrderEntry> featureDelegateOrder() {
    return kFeatureDelegateOrder;
}

// Builds a new registry on each call, so code that has to work with the same set of delegates must
// share the returned pointer instead of calling again.
std::shared_ptr<base::di::FeatureDelegateRegistry> applicationDelegates() {
    // The order goes in first, so it is known before any delegate is added. The calls below are
    // grouped by feature and differ from it: CrashReportDi is second in the table but is added
    // well after AppSettingsDi and NavigationDi.
    auto registry = std::make_shared<base::di::FeatureDelegateRegistry>(featureDelegateOrder());
    registry->add<LoggerDelegate>();
    registry->add<ComputerDelegate>();
    registry->add<base::config::AppSettingsDi>();
    // Added by name with a factory because its constructor takes an argument. The string has to
    // match the table's entry letter for letter, as nothing at compile time links the two.
    registry->add(QStringLiteral("DeepLinkDi"), [] {
        return std::make_shared<base::deep_link::DeepLinkDi>(
            [](base::di::ServiceContainer &container, utils::Scheduler &scheduler) {
                // This inner function runs later, when the handlers are wanted with a container
                // and a scheduler. The logger is looked up at that point too, not while the
                // registry is being filled.
                return std::make_shared<AppDeepLinkHandlers>(
                    container, scheduler,
                    utils::LoggerDi::logger(QStringLiteral("serviceDeepLink")));
            });
    });
    // First of the table's screen-base entries. ErrorDi, further down that list, sets its route
    // only if the page registry is already there, so moving this entry below it could silently
    // lose the error page.
    registry->add<base::navigation::NavigationDi>();
    registry->add<error::ErrorDi>();
    registry->add<update::UpdateDi>();
    registry->add<developing::DevelopingDi>();
    // These three auth delegates take part in the service-base scope only. Their registerBuild
    // functions are also handed to ApisServiceDi below, which precedes all three in the table.
    registry->add<auth::lirva::AuthLirvaDi>();
    registry->add<auth::spotify::AuthSpotifyDi>();
    registry->add<auth::apple::AuthAppleDi>();
    registry->add<services::di::CrashReportDi>();
    registry->add<services::di::AnalyticServiceDi>();
    registry->add<services::di::LocalizationDi>();
    registry->add<services::di::CurrentTimeServiceDi>();
    // The return type is spelled out so that the pointer to the concrete class converts to the
    // base delegate type. The lambda captures nothing; all it passes on is constants and function
    // addresses.
    registry->add(QStringLiteral("ApisServiceDi"), []() -> std::shared_ptr<base::di::DIDelegate> {
        // The auth features' services are the registry's, one per name.
        return std::make_shared<services::network::ApisServiceDi>(
            services::network::AppVersionHeaders{
                .productSiteAddress = {},
                .appVersion = QString::fromLatin1(base::di::MainDIConfiguratorX::kAppVersion),
                .buildVersion = QString::number(base::di::MainDIConfiguratorX::kBuildNumber)},
            services::network::ApisServiceDi::Modules{
                .authSpotify = &auth::spotify::AuthSpotifyDi::registerBuild,
                .tokenLirva = &auth::apple::AuthAppleDi::registerBuild,
                .authLirva = &auth::lirva::AuthLirvaDi::registerBuild});
    });
    // Takes part in three scopes, and in the table precedes SettingsPageDi in both that they
    // share, so the settings store is registered before the page that shows it.
    registry->add<services::di::SettingsDi>();
    registry->add<services::di::ReviewServiceDi>();
    registry->add<services::di::PushServiceDi>();
    // Added early but run last: it closes the table and takes part in the screen-user scope alone.
    registry->add<services::di::CarPlayDi>();
    // RelativeSizeDi and ThemeDi are the only two entries with the context hook; both also take
    // part in the service-base scope.
    registry->add<ui::RelativeSizeDi>();
    registry->add<ui::theme::ThemeDi>();
    registry->add<services::common::di::CommonDi>();
    registry->add<backend_adapters::BackendAdaptersDi>();
    // From here on most features take part in the service-base, screen-base and screen-user
    // scopes, so one class is called up to three times, each time for a different set of
    // registrations.
    registry->add<catalogue::SongDi>();
    registry->add<artist::ArtistDi>();
    registry->add<artist::AlbumDi>();
    registry->add<playlist::PlaylistDetailDi>();
    registry->add<playlist::AllPlaylistDi>();
    registry->add<library::LibraryDi>();
    registry->add<library::CopyToLibraryDi>();
    registry->add<library::SpotifyDi>();
    registry->add<library::PartnerSpotifyDi>();
    registry->add<library::TopPlaylistDi>();
    // Must stay ahead of PlaybackAdaptersDi in the table's screen-user list, whatever the order of
    // these calls.
    registry->add<playback::CurrentPlayDi>();
    registry->add<playback_adapters::PlaybackAdaptersDi>();
    registry->add<share_link::ShareLinkDi>();
    registry->add<relationships_invite::RelationshipInviteDi>();
    registry->add<playback::SongSliderDi>();
    // Added late, yet it runs early: in the table it follows ApisServiceDi among the service-base
    // entries, NavigationDi among the screen-base ones, and it opens the screen-user list.
    registry->add<sign_in::AuthDi>();
    registry->add<sign_in::LoginDi>();
    registry->add<settings::SettingsPageDi>();
    registry->add<app_root::AppDi>();
    // Runs before the catalogue and discovery entries in the scopes they share, so anything home
    // shows from them has to be looked up when it is shown and not during registration.
    registry->add<home::HomeDi>();
    registry->add<now_playing::NowPlayingDi>();
    registry->add<listening_filter::GenresDi>();
    registry->add<listening_filter::YearRangeDi>();
    registry->add<search::SearchDi>();
    registry->add<search::AppleMusicLinkDi>();
    registry->add<rating::RatingSongDi>();
    // RatingArtistDi and LikedPlaylistDi skip the screen-base scope, unlike RatingSongDi, which
    // takes part in it as well.
    registry->add<rating::RatingArtistDi>();
    registry->add<rating::LikedPlaylistDi>();
    registry->add<recent::SongRecentDi>();
    registry->add<recent::AlbumRecentDi>();
    registry->add<recent::PlaylistRecentDi>();
    registry->add<relationships::RelationshipsDi>();
    // Comes after HomeDi in the table, which is why its homeBody checks for the bloc and may
    // return null.
    registry->add<discovery::RecommendationDi>();
    // The table has these last two the other way round, NotificationsDi before FeedDi, and that is
    // the order in which the scopes run them.
    registry->add<discovery::FeedDi>();
    registry->add<discovery::NotificationsDi>();
    return registry;
}

} // namespace lirva::app::core
