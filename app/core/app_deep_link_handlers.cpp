#include "app/core/app_deep_link_handlers.h"

#include "app/apple/song/song.h"
#include "app/auth/spotify/auth_spotify_di.h"
#include "app/auth/spotify/spotify_callback_exchange.h"
#include "app/base/deep_link/share_link_short_id.h"
#include "app/base/di/service_container.h"
#include "app/catalogue/song_provider.h"
#include "app/core/pages/page_theme.h"
#include "app/core/share_link/share_link_di.h"
#include "app/playback/current_play_di.h"
#include "app/playback/song_play_port.h"
#include "app/screens/share_link/share_join_mode_prompt.h"
#include "app/services/common/play_control_service.h"
#include "app/services/reporting/analytic_service.h"
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_session_events.h"
#include "app/share_link/share_link_state.h"
#include "app/share_link/views/share_link_views.h"
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "app/shared_playback/shared_playback_di.h"
#include "app/ui/app_window.h"
#include "utils/logger.h"
#include "utils/scheduler.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <stdexcept>

namespace lirva::app::core {

namespace {

const QString kAppDeepLinkTag = QStringLiteral("DeepLink");

// How long a joined link may take to answer: the REST client's bounds, and
// the user's time to answer a switch-sessions question.
constexpr qint64 kJoinOutcomeBoundMs = 180'000;

// Opens the now-playing page once the bloc has joined the link `shortId`.
// A join that fails opens nothing (its error shows over the window); one
// that meets another session waits for the user's answer to the
// switch-sessions question, whose retry may join it after all.
void openNowPlayingOnceJoined(app::share_link::ShareLinkBloc &bloc, const QString &shortId,
                              std::shared_ptr<services::common::PlayControlService> playControl,
                              utils::Scheduler &scheduler, QObject *parent) {
    auto *watch = new QObject(parent);
    auto settled = std::make_shared<bool>(false);
    const auto finish = [watch, settled]() {
        *settled = true;
        watch->deleteLater();
    };
    bloc.listen(watch, [shortId, playControl, settled,
                        finish](const app::share_link::ShareLinkState &state) {
        if (*settled || state.isLoading) {
            return;
        }
        // (One of this computer's own links is activated on its own session.)
        const bool joined =
            (state.activeSession && state.activeSession->shortId == shortId) ||
            (state.activePublicInvitation && state.activePublicInvitation->shortId == shortId);
        if (joined) {
            finish();
            playControl->open();
        } else if (state.error && !state.sessionConflict) {
            finish();
        }
    });
    scheduler.schedule(kJoinOutcomeBoundMs, watch, finish);
}

} // namespace

AppDeepLinkHandlers::AppDeepLinkHandlers(base::di::ServiceContainer &container,
                                         utils::Scheduler &scheduler, utils::Logger &logger,
                                         SongLookup lookup, PromptHost promptHost)
    : container_(container)
    , scheduler_(scheduler)
    , logger_(logger)
    , lookup_(std::move(lookup))
    , promptHost_(promptHost ? std::move(promptHost) : PromptHost(&ui::appWindowOnScreen)) {}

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
    if (!container_.isRegistered<shared_playback::SharedPlaybackCoordinator>() ||
        !container_.isRegistered<app::share_link::ShareLinkBloc>()) {
        warnOnce(QStringLiteral("share"),
                 QStringLiteral("Share links cannot open: shared listening is not registered "
                                "(signed out?)."));
        co_return;
    }
    // The prompt needs a window to stand over; without one on screen the
    // link is not joined behind the user's back.
    QPointer<QWidget> window = promptHost_();
    if (!window) {
        logger_.w(QStringLiteral("Share link not opened: no app window on screen."),
                  kAppDeepLinkTag);
        co_return;
    }
    // Everything the rest needs is taken now: the handlers may be replaced
    // while the user decides.
    base::di::ServiceContainer *const container = &container_;
    utils::Scheduler *const scheduler = &scheduler_;
    const std::shared_ptr<shared_playback::SharedPlaybackApi> api =
        std::dynamic_pointer_cast<shared_playback::SharedPlaybackApi>(
            shared_playback::SharedPlaybackDi::coordinator(*container)->api());
    if (!api) {
        throw std::runtime_error("the shared playback REST client is not available");
    }
    const ui::UiContext ui{pages::pageTheme(*container), *scheduler};
    // The prompt shows the link's name and what it offers; a failure here
    // (an unknown link) goes to the caller, which logs it.
    const api::models::ShareLink link = co_await api->getLink(shortId);
    if (!window) {
        co_return;
    }
    const app::share_link::ShareLinkView shown = app::share_link::shareLinkView(link);
    const std::optional<app::share_link::ShareJoinMode> mode =
        co_await screens::share_link::showShareJoinModePrompt(window, ui, shown);
    if (!mode || !container->isRegistered<app::share_link::ShareLinkBloc>()) {
        co_return;
    }
    const std::shared_ptr<app::share_link::ShareLinkBloc> bloc =
        core::share_link::ShareLinkDi::bloc(*container);
    if (window && container->isRegistered<services::common::PlayControlService>()) {
        // Watching from before the event: its first state may come at once.
        openNowPlayingOnceJoined(*bloc, shortId,
                                 container->get<services::common::PlayControlService>(), *scheduler,
                                 window.data());
    }
    bloc->add(std::make_shared<app::share_link::JoinShareLinkEvent>(shortId, *mode));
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
        return provider->lookup().getSongsByIsrcAsync(QStringList{std::move(isrc)});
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
