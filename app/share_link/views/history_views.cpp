/*
 * Flattens a backend history record, with its nested invitation and connection, into one plain
 * view for the pages. A nested part that is absent leaves its fields at the view's defaults, so no
 * page has to look into the record itself. The time of connecting is kept twice, as a date and as
 * microseconds, and both are set together.
 */
#include "app/share_link/views/history_views.h"

#include "api/models/connection_history_item.h"
#include "api/models/share_local_playback_mode.h"
#include "app/share_link/views/views_of.h"

namespace lirva::app::share_link {

ConnectionHistoryView connectionHistoryView(const api::models::ConnectionHistoryItem &item) {
    ConnectionHistoryView view;
    view.shortId = item.shortId;
    view.linkName = item.linkName;
    if (item.link) {
        view.name = item.link->name;
        if (item.link->mode) {
            view.mode = shareLinkMode(*item.link->mode);
        }
        // Comparing with true makes an absent flag read as false.
        view.revoked = item.link->isRevoked == true;
        view.personal = item.link->isPersonal == true;
    }
    if (item.role) {
        view.role = shareRole(*item.role);
    }
    if (item.connection) {
        if (item.connection->role) {
            // Stored beside the recorded role, not over it, so a page can still fall back on the
            // other when one is absent.
            view.connectionRole = shareRole(*item.connection->role);
        }
        view.active = item.connection->isActive.value_or(false);
        view.remoteOnly =
            item.connection->localPlaybackMode == api::models::ShareLocalPlaybackMode::RemoteOnly;
    }
    view.canReconnect = item.canReconnect == true;
    if (item.connectedAt) {
        view.connectedAt = item.connectedAt->toDateTime();
        // Taken from the record and not from the date above, which holds only milliseconds: a time
        // ending in .123456 s would lose the 456.
        view.connectedAtUs = item.connectedAt->microsecondsSinceEpoch();
    }
    return view;
}

void setConnectedAt(ConnectionHistoryView &view, const QDateTime &at) {
    view.connectedAt = at;
    // 1500 ms becomes 1500000. Views are compared on both fields, so changing one without the
    // other would make equal times differ.
    view.connectedAtUs = at.toMSecsSinceEpoch() * 1000;
}

std::vector<ConnectionHistoryView>
connectionHistoryViews(const std::vector<api::models::ConnectionHistoryItem> &items) {
    return viewsOf(items, &connectionHistoryView);
}

} // namespace lirva::app::share_link
