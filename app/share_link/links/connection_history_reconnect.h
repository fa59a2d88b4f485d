#pragma once

#include "app/share_link/share_link_state.h"
#include "app/share_link/views/history_views.h"

#include <optional>
#include <vector>

namespace lirva::app::share_link {

// What a past connection offers for coming back to it: whether it can steer
// playback, whether it can be joined again and in which mode, and which
// past connections the screens offer as quick reconnections.

// The connection only steered playback that happened elsewhere.
[[nodiscard]] bool isRemoteOnly(const ConnectionHistoryView &item);
// Not for the owner; otherwise for a remote-only connection, a control
// link or a controller.
[[nodiscard]] bool supportsRemoteControl(const ConnectionHistoryView &item);
// The item names a short id that is not blank.
[[nodiscard]] bool hasReconnectShortId(const ConnectionHistoryView &item);
// The backend allows it (exactly true) and there is a short id to join.
[[nodiscard]] bool isReconnectable(const ConnectionHistoryView &item);
// Remote control for a remote-only connection that may steer, else listen.
[[nodiscard]] ShareJoinMode preferredJoinMode(const ConnectionHistoryView &item);

// Newest first, one per short id (the newest decides, even when it cannot
// be joined again), without revoked and personal links.
[[nodiscard]] std::vector<ConnectionHistoryView>
quickReconnectInvitations(const std::vector<ConnectionHistoryView> &items);
// The newest reconnectable item; undated ones come after all dated ones.
[[nodiscard]] std::optional<ConnectionHistoryView>
latestQuickReconnect(const std::vector<ConnectionHistoryView> &items);

} // namespace lirva::app::share_link
