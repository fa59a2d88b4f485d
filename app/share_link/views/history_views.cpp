#include "app/share_link/views/history_views.h"

#include "api/models/connection_history_item.h"
#include "api/models/share_local_playback_mode.h"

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
        view.revoked = item.link->isRevoked == true;
        view.personal = item.link->isPersonal == true;
    }
    if (item.role) {
        view.role = shareRole(*item.role);
    }
    if (item.connection) {
        if (item.connection->role) {
            view.connectionRole = shareRole(*item.connection->role);
        }
        view.active = item.connection->isActive.value_or(false);
        view.remoteOnly =
            item.connection->localPlaybackMode == api::models::ShareLocalPlaybackMode::RemoteOnly;
    }
    view.canReconnect = item.canReconnect == true;
    if (item.connectedAt) {
        view.connectedAt = item.connectedAt->toDateTime();
        view.connectedAtUs = item.connectedAt->microsecondsSinceEpoch();
    }
    return view;
}

std::vector<ConnectionHistoryView>
connectionHistoryViews(const std::vector<api::models::ConnectionHistoryItem> &items) {
    std::vector<ConnectionHistoryView> views;
    views.reserve(items.size());
    for (const api::models::ConnectionHistoryItem &item : items) {
        views.push_back(connectionHistoryView(item));
    }
    return views;
}

} // namespace lirva::app::share_link
