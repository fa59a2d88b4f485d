#include "app/core/share_link/share_links_page.h"

#include "api/rest/share_link_api.h"
#include "app/auth/lirva/apple_sign_in_web_flow.h"
#include "app/auth/lirva/auth_lirva_di.h"
#include "app/auth/lirva/auth_lirva_provider.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_registry.h"
#include "app/catalogue/song_provider.h"
#include "app/core/pages/page_theme.h"
#include "app/core/share_link/share_link_di.h"
#include "app/playback/current_play_di.h"
#include "app/screens/share_link/share_links_wrapper.h"
#include "app/screens/share_link/shared_listening_page.h"
#include "app/services/di/share_link_api_di.h"
#include "app/share_link/family_quick_access.h"
#include "app/share_link/relationships/generated_relationships_gateway.h"
#include "app/share_link/share_link_bloc.h"
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "app/shared_playback/shared_playback_di.h"
#include "utils/logger.h"
#include "utils/logger_di.h"

#include <QtWidgets/QWidget>

#include <stdexcept>

namespace lirva::app::core::share_link {

namespace {

using base::di::ServiceContainer;
using screens::share_link::ShareSignInOutcome;

constexpr auto kShareLinksPageTag = "ShareLinksPage";

utils::Logger &shareLinksPageLog() {
    return utils::LoggerDi::logger(QString::fromLatin1(kShareLinksPageTag));
}

// The account sign-in of the page: a new account token through Sign in
// with Apple in the browser. The user closing or ignoring the browser page
// is no failure to show.
QCoro::Task<ShareSignInOutcome> shareLinksSignIn(ServiceContainer *c) {
    ShareSignInOutcome outcome = ShareSignInOutcome::failed;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<auth::lirva::AuthLirvaProvider> provider =
            auth::lirva::AuthLirvaDi::provider(*c);
        QCoro::Task<QString> token = provider->getToken(true, true);
        (void)co_await std::move(token);
        outcome = ShareSignInOutcome::signedIn;
    } catch (const auth::lirva::AppleSignInException &error) {
        if (error.kind() == auth::lirva::AppleSignInErrorKind::cancelled) {
            outcome = ShareSignInOutcome::cancelled;
        } else {
            failure = std::current_exception();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        shareLinksPageLog().e(QStringLiteral("Share links sign-in failed"),
                              utils::LogError(failure), QString::fromLatin1(kShareLinksPageTag));
    }
    co_return outcome;
}

// The songs of the user's storefront with these ISRCs; fails when the
// catalogue is not there, so that the sheet says so instead of "not in your
// region".
QCoro::Task<std::vector<apple::SongPtr>> shareLinksSongsByIsrc(ServiceContainer *c,
                                                               QStringList isrcs) {
    if (!c->isRegistered<catalogue::SongProvider>()) {
        throw std::runtime_error("The catalogue is not available");
    }
    const std::shared_ptr<catalogue::SongProvider> provider = c->get<catalogue::SongProvider>();
    QCoro::Task<std::vector<apple::SongPtr>> lookup =
        provider->getSongsByIsrcAsync(std::move(isrcs));
    std::vector<apple::SongPtr> songs = co_await std::move(lookup);
    co_return songs;
}

QCoro::Task<shared_playback::PublicShareView> shareLinksPublicShare(ServiceContainer *c,
                                                                    QString shortId) {
    const std::shared_ptr<shared_playback::SharedPlaybackApi> api =
        std::dynamic_pointer_cast<shared_playback::SharedPlaybackApi>(
            shared_playback::SharedPlaybackDi::coordinator(*c)->api());
    if (!api) {
        throw std::runtime_error("No shared playback REST client");
    }
    QCoro::Task<shared_playback::PublicShareView> view = api->getPublicShare(std::move(shortId));
    shared_playback::PublicShareView result = co_await std::move(view);
    co_return result;
}

std::unique_ptr<app::share_link::FamilyQuickAccess> shareLinksFamily(ServiceContainer &c) {
    if (!c.isRegistered<api::rest::ShareLinkApi>()) {
        return nullptr;
    }
    return std::make_unique<app::share_link::FamilyQuickAccess>(
        app::share_link::relationships::GeneratedRelationshipsGateway(
            *services::di::shareLinkApi(c)));
}

std::unique_ptr<QWidget> makeShareLinksPage(ServiceContainer *c, const router::RouteState &state) {
    if (!c->isRegistered<app::share_link::ShareLinkBloc>()) {
        // Signed out there is no bloc: the page is the not-found page.
        const base::navigation::PageRegistry::Builder fallback =
            base::navigation::NavigationDi::pages(*c)->fallback();
        return fallback ? fallback(state) : std::make_unique<QWidget>();
    }
    screens::share_link::ShareLinksWrapperDeps deps;
    deps.bloc = ShareLinkDi::bloc(*c);
    deps.family = shareLinksFamily(*c);
    if (c->isRegistered<auth::lirva::AuthLirvaProvider>()) {
        deps.signIn = [c]() { return shareLinksSignIn(c); };
    }
    deps.openFamily = [c]() {
        base::navigation::FamilyNavigate::open(*base::navigation::NavigationDi::homeI(*c));
    };
    deps.openDevices = [c]() {
        base::navigation::OwnerDevicesNavigate::open(*base::navigation::NavigationDi::homeI(*c));
    };
    deps.playbackHistory = sharePlaybackHistoryDeps(*c);
    const ui::UiContext ui = pages::pageUi(*c);
    return screens::share_link::sharedListeningPage(
        ui, screens::share_link::SharedListeningSection::session,
        std::make_unique<screens::share_link::ShareLinksWrapper>(ui, std::move(deps)),
        *base::navigation::NavigationDi::homeI(*c));
}

} // namespace

screens::share_link::SharePlaybackHistoryDeps
sharePlaybackHistoryDeps(ServiceContainer &container) {
    ServiceContainer *const c = &container;
    screens::share_link::SharePlaybackHistoryDeps deps;
    deps.publicShare = [c](QString shortId) {
        return shareLinksPublicShare(c, std::move(shortId));
    };
    deps.songsByIsrc = [c](QStringList isrcs) {
        return shareLinksSongsByIsrc(c, std::move(isrcs));
    };
    deps.play = playback::CurrentPlayDi::play(container);
    return deps;
}

void registerShareLinksPage(ServiceContainer &container) {
    ServiceContainer *const c = &container;
    base::navigation::NavigationDi::pages(container)->set(
        base::navigation::RouteId::shareLinks,
        [c](const router::RouteState &state) { return makeShareLinksPage(c, state); });
}

} // namespace lirva::app::core::share_link
