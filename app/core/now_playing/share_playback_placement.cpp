/*
 * Builds the factory through which the player gets its shared-listening button. Each call of the
 * factory looks up the share-link bloc anew, gives up with null if it is unusable, and otherwise
 * wires the button's callbacks to it. Creating and joining become events added to the bloc, while
 * opening the list goes through the home navigator. The container is captured by address, so it
 * must outlive the factory and the buttons made by it.
 */
#include "app/core/now_playing/share_playback_placement.h"

#include "app/base/di/service_container.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/core/pages/page_theme.h"
#include "app/core/share_link/share_link_di.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/share_link/share_playback_button.h"
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_session_events.h"

namespace lirva::app::core::now_playing {

namespace {

using app::share_link::ShareLinkBloc;

screens::share_link::SharePlaybackActions
sharePlaybackActions(base::di::ServiceContainer *c, const std::shared_ptr<ShareLinkBloc> &bloc) {
    screens::share_link::SharePlaybackActions actions;
    // The callbacks own no share of the bloc, so they don't prolong its life. Each call locks it
    // again, and a bloc that is gone or closed makes the call do nothing.
    const std::weak_ptr<ShareLinkBloc> weak = bloc;
    actions.onCreateLink = [weak](app::share_link::ShareLinkMode mode) {
        if (const auto target = weak.lock(); target && !target->isClosed()) {
            // The bloc creates the invitation and then hands its text to the
            // clipboard with the app's "copied" message.
            target->add(std::make_shared<app::share_link::CreateShareLinkEvent>(
                l10n::CustomLocalization().shareNewLinkDefaultName(), mode, true));
        }
    };
    actions.onJoinLink = [weak](const QString &shortId, app::share_link::ShareJoinMode mode) {
        if (const auto target = weak.lock(); target && !target->isClosed()) {
            target->add(std::make_shared<app::share_link::JoinShareLinkEvent>(shortId, mode));
        }
    };
    actions.openShareLinks = [c]() {
        // Looked up at the moment of the call, not when the button is built; without a registered
        // home router the call does nothing.
        if (c->isRegistered<base::navigation::NavlvRouterDelegate>(
                QString::fromLatin1(base::navigation::NavigationDi::kHomeName))) {
            base::navigation::ShareLinksNavigate::open(*base::navigation::NavigationDi::homeI(*c));
        }
    };
    // An empty host leaves the default in actions.webHost untouched.
    if (!bloc->context().services().webHost.isEmpty()) {
        actions.webHost = bloc->context().services().webHost;
    }
    return actions;
}

} // namespace

screens::now_playing::SharePlaybackFactory
sharePlaybackFactory(base::di::ServiceContainer &container) {
    base::di::ServiceContainer *c = &container;
    return [c](const screens::now_playing::SharePlaybackPlacement &placement,
               QWidget *parent) -> QWidget * {
        // Tested before the lookup below, so the bloc is asked for only where it is registered.
        if (!c->isRegistered<ShareLinkBloc>()) {
            return nullptr;
        }
        const std::shared_ptr<ShareLinkBloc> bloc = share_link::ShareLinkDi::bloc(*c);
        // A closed bloc counts as none, since it could no longer handle the button's events.
        if (!bloc || bloc->isClosed()) {
            return nullptr;
        }
        screens::share_link::SharePlaybackButtonOptions options;
        options.dense = placement.dense;
        options.showSessionLabel = placement.showSessionLabel;
        options.pulseWhileBusy = placement.pulseWhileBusy;
        options.key = placement.key;
        return new screens::share_link::SharePlaybackButton(
            pages::pageUi(*c), bloc, sharePlaybackActions(c, bloc), options, parent);
    };
}

} // namespace lirva::app::core::now_playing
