/*
 * Connects the share-link bloc to the tabs and the session panel in both directions. The input
 * builders read the bloc and its state into plain structs, and the action builders return
 * callbacks that add events to the bloc, so no widget changes the state directly. The tab actions
 * hold a bare pointer to the bloc, while the session panel's hold a weak one and check it on each
 * call.
 */
#include "app/screens/share_link/share_tabs_binding.h"

#include "app/share_link/links/share_link_links_events.h"
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_recovery_events.h"
#include "app/share_link/share_link_session_events.h"
#include "app/share_link/share_link_switching_events.h"

namespace lirva::app::screens::share_link {

using app::share_link::CloseShareSessionEvent;
using app::share_link::DeleteShareLinkEvent;
using app::share_link::JoinShareLinkEvent;
using app::share_link::LoadConnectionHistoryEvent;
using app::share_link::LoadMyShareLinksEvent;
using app::share_link::RenameShareLinkEvent;
using app::share_link::RestoreShareLinkEvent;
using app::share_link::RevokeShareLinkEvent;
using app::share_link::ShareJoinMode;
using app::share_link::ShareLinkBloc;
using app::share_link::ShareLinkState;

// The call inside has four arguments and so picks another overload of the same name; this one only
// gathers its values from the bloc. The null string goes in as the second argument of the error
// lookup.
MyLinksTabInputs myLinksTabInputs(const ShareLinkBloc &bloc, const ShareLinkState &state) {
    return myLinksTabInputs(state, bloc.links().state(),
                            LoadMyShareLinksEvent::loadErrorMessage(bloc, QString()),
                            bloc.context().services().webHost);
}

HistoryTabInputs historyTabInputs(const ShareLinkBloc &bloc, const ShareLinkState &state,
                                  bool embedded) {
    // As above, the argument count picks the other overload. `embedded` passes through unchanged.
    return historyTabInputs(state, bloc.links().state(),
                            LoadConnectionHistoryEvent::loadErrorMessage(bloc, QString()),
                            embedded);
}

MyLinksTabActions myLinksTabActions(ShareLinkBloc &bloc) {
    // The closures copy this pointer, which keeps nothing alive: running one after the bloc is
    // destroyed would use a dangling pointer.
    ShareLinkBloc *target = &bloc;
    // The list shows what the backend holds after each change.
    const auto reload = [target] { target->add(std::make_shared<LoadMyShareLinksEvent>()); };
    MyLinksTabActions actions;
    // The reload is handed to the event as its callback and not added here, so the list isn't
    // requested again before the change has been made.
    actions.onRevoke = [target, reload](const QString &shortId) {
        target->add(std::make_shared<RevokeShareLinkEvent>(shortId, reload));
    };
    actions.onRestore = [target, reload](const QString &shortId) {
        target->add(std::make_shared<RestoreShareLinkEvent>(shortId, reload));
    };
    actions.onDelete = [target, reload](const QString &shortId) {
        target->add(std::make_shared<DeleteShareLinkEvent>(shortId, reload));
    };
    actions.onRename = [target, reload](const QString &shortId, const QString &name) {
        // The callback must accept the renamed link, but drops it: the reload fetches the whole
        // list anyway.
        target->add(std::make_shared<RenameShareLinkEvent>(
            shortId, name, [reload](const app::share_link::ShareLinkView &) { reload(); }));
    };
    actions.onJoin = [target](const QString &shortId, ShareJoinMode mode) {
        target->add(std::make_shared<JoinShareLinkEvent>(shortId, mode));
    };
    actions.onDisconnect = [target] { target->add(std::make_shared<CloseShareSessionEvent>()); };
    actions.onRetry = reload;
    return actions;
}

HistoryTabActions historyTabActions(ShareLinkBloc &bloc) {
    ShareLinkBloc *target = &bloc;
    HistoryTabActions actions;
    actions.reconnect = [target](const QString &shortId, ShareJoinMode mode) {
        target->add(std::make_shared<JoinShareLinkEvent>(shortId, mode));
    };
    actions.onRetry = [target] { target->add(std::make_shared<LoadConnectionHistoryEvent>()); };
    return actions;
}

SharedSessionPanelActions sharedSessionPanelActions(const std::weak_ptr<ShareLinkBloc> &bloc) {
    SharedSessionPanelActions actions;
    // The lock is taken when the callback runs, not when it is built, and the resulting shared
    // pointer keeps the bloc alive until `add` returns.
    actions.onModeChanged = [bloc](app::playback::ControllerMode mode) {
        if (const auto target = bloc.lock()) {
            target->add(std::make_shared<app::share_link::ChangeControllerModeEvent>(mode));
        }
    };
    actions.onSync = [bloc]() {
        if (const auto target = bloc.lock()) {
            target->add(std::make_shared<app::share_link::ForceSyncEvent>());
        }
    };
    actions.onDisconnect = [bloc]() {
        if (const auto target = bloc.lock()) {
            // The empty function stands for no callback and is there to reach the second argument.
            // The tab's disconnect leaves both at their defaults, so the two ways of closing a
            // session are not interchangeable.
            target->add(std::make_shared<CloseShareSessionEvent>(std::function<void()>{}, true));
        }
    };
    return actions;
}

} // namespace lirva::app::screens::share_link
