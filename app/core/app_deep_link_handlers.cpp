#include "app/core/app_deep_link_handlers.h"

#include "app/apple/song/song.h"
#include "app/auth/spotify/auth_spotify_di.h"
#include "app/auth/spotify/spotify_callback_exchange.h"
#include "app/base/deep_link/share_link_short_id.h"
#include "app/base/di/service_container.h"
#include "app/catalogue/song_provider.h"
#include "app/playback/current_play_di.h"
#include "app/playback/song_play_port.h"
#include "app/services/common/play_control_service.h"
#include "app/services/reporting/analytic_service.h"
#include "utils/logger.h"
#include "utils/scheduler.h"

#include <QtCore/QPointer>

#include <stdexcept>

namespace lirva::app::core {

namespace {

const QString kAppDeepLinkTag = QStringLiteral("DeepLink");

} // namespace

AppDeepLinkHandlers::AppDeepLinkHandlers(base::di::ServiceContainer &container,
                                         utils::Scheduler &scheduler, utils::Logger &logger,
                                         SongLookup lookup)
    : container_(container), scheduler_(scheduler), logger_(logger), lookup_(std::move(lookup)) {}

AppDeepLinkHandlers::~AppDeepLinkHandlers() = default;

void AppDeepLinkHandlers::warnOnce(const QString &topic, const QString &message) {
    if (warned_.contains(topic)) {
        return;
    }
    warned_ << topic;
    logger_.w(message, kAppDeepLinkTag);
}

QCoro::Task<void> AppDeepLinkHandlers::openShareLinkAsync(QString shortId) {
    // Whoever calls, a link's id reaches the session work only in the
    // short-id form.
    if (!base::deep_link::isShareLinkShortId(shortId)) {
        logger_.w(QStringLiteral("Share link not opened: its id is not a share link id."),
                  kAppDeepLinkTag);
        co_return;
    }
    // Joining asks first whether to play here or only steer (the join-mode
    // prompt), which comes with the shared-listening screens.
    warnOnce(QStringLiteral("share"),
             QStringLiteral("Share links open once the shared-listening screens are in place; "
                            "until then they are not opened."));
    co_return;
}

AppDeepLinkHandlers::SongLookup AppDeepLinkHandlers::songLookup() {
    if (lookup_) {
        return lookup_;
    }
    if (!container_.isRegistered<catalogue::SongProvider>()) {
        return {};
    }
    // Made on first use; it needs the account's state, which may be missing.
    const std::shared_ptr<catalogue::SongProvider> provider =
        container_.get<catalogue::SongProvider>();
    // Songs are resolved in the user's own storefront, whatever the link's.
    return [provider](QString isrc, QString storefront) {
        Q_UNUSED(storefront);
        return provider->getSongsByIsrcAsync(QStringList{std::move(isrc)});
    };
}

QCoro::Task<void> AppDeepLinkHandlers::playSongByIsrcAsync(QString isrc, QString storefront) {
    SongLookup lookup;
    try {
        lookup = songLookup();
    } catch (const base::di::ServiceContainerError &missing) {
        warnOnce(QStringLiteral("songLookup"),
                 QStringLiteral("Song links cannot play yet: the song lookup is missing a "
                                "service (") +
                     QString::fromUtf8(missing.what()) + QLatin1Char(')'));
        co_return;
    }
    const std::shared_ptr<playback::SongPlayPort> port = playback::CurrentPlayDi::play(container_);
    if (!lookup || !port) {
        warnOnce(QStringLiteral("songPlayback"),
                 QStringLiteral("Song links cannot play yet: the song lookup or current play is "
                                "not registered."));
        co_return;
    }
    const std::vector<std::shared_ptr<apple::Song>> songs = co_await lookup(isrc, storefront);
    if (songs.empty()) {
        logger_.w(QStringLiteral("Song link: no song for the ISRC ") + isrc, kAppDeepLinkTag);
        co_return;
    }
    port->playSongs(
        playback::CurrentPlayModel(std::nullopt, playback::CurrentPlayModel::Args{0, songs}),
        nullptr);
    if (container_.isRegistered<services::common::PlayControlService>()) {
        // On the next turn, once the bloc has taken the queue.
        const std::shared_ptr<services::common::PlayControlService> playControl =
            container_.get<services::common::PlayControlService>();
        scheduler_.schedule(0, &context_, [playControl]() { playControl->open(); });
    }
}

QCoro::Task<void> AppDeepLinkHandlers::exchangeSpotifyCodeAsync(QString code, QString redirectUri,
                                                                std::optional<QString> state) {
    if (!container_.isRegistered<auth::spotify::SpotifyCallbackExchange>()) {
        throw std::runtime_error("the Spotify sign-in is not available");
    }
    const std::shared_ptr<auth::spotify::SpotifyCallbackExchange> exchange =
        auth::spotify::AuthSpotifyDi::callbackExchange(container_);
    const std::optional<auth::spotify::SpotifyTokenResponseModel> stored =
        co_await exchange->exchangeAsync(std::move(code), std::move(redirectUri), std::move(state));
    if (!stored) {
        // Not a flow of this process, or no token: not a success to report.
        throw std::runtime_error("the Spotify callback connected no account");
    }
}

void AppDeepLinkHandlers::sharedOpen(const QString &kind, const QString &id,
                                     const QString &storefront) {
    if (!container_.isRegistered<services::reporting::AnalyticService>()) {
        return;
    }
    const auto analytics = container_.get<services::reporting::AnalyticService>();
    if (kind == QStringLiteral("playlist")) {
        analytics->sharedOpenPlaylist(id, storefront);
    } else if (kind == QStringLiteral("album")) {
        analytics->sharedOpenAlbum(id, storefront);
    } else if (kind == QStringLiteral("artist")) {
        analytics->sharedOpenArtist(id, storefront);
    } else if (kind == QStringLiteral("song")) {
        analytics->sharedOpenSong(id, storefront);
    }
}

} // namespace lirva::app::core
