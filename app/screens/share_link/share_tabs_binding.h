#pragma once

#include "app/screens/share_link/connection_history_views.h"
#include "app/screens/share_link/my_links_tab.h"
#include "app/screens/share_link/shared_session_panel.h"

#include <memory>

namespace lirva::app::share_link {
class ShareLinkBloc;
}

namespace lirva::app::screens::share_link {

// The tabs on the share-link bloc: their inputs from its state and its
// invitations (its links bloc), their actions as its events. The bloc must
// outlive the tabs the actions go to.

[[nodiscard]] MyLinksTabInputs myLinksTabInputs(const app::share_link::ShareLinkBloc &bloc,
                                                const app::share_link::ShareLinkState &state);
[[nodiscard]] HistoryTabInputs historyTabInputs(const app::share_link::ShareLinkBloc &bloc,
                                                const app::share_link::ShareLinkState &state,
                                                bool embedded);

// Renaming, disabling, restoring and deleting add the bloc's link events and
// list the links again once each is done; joining adds a join, disconnecting
// closes the session, retrying loads the links. The rename sheet and the
// playback history are the screen's to give.
[[nodiscard]] MyLinksTabActions myLinksTabActions(app::share_link::ShareLinkBloc &bloc);
// Reconnecting joins the past connection's invitation; retrying loads the
// history.
[[nodiscard]] HistoryTabActions historyTabActions(app::share_link::ShareLinkBloc &bloc);
// The session panel's controls: a mode change, a forced sync, and leaving
// the session with this computer registered again as a playback device.
// Nothing once the bloc is gone.
[[nodiscard]] SharedSessionPanelActions
sharedSessionPanelActions(const std::weak_ptr<app::share_link::ShareLinkBloc> &bloc);

} // namespace lirva::app::screens::share_link
