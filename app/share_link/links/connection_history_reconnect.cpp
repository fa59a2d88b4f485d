#include "app/share_link/links/connection_history_reconnect.h"

#include "api/models/session_mode.h"
#include "api/models/share_local_playback_mode.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <set>

namespace lirva::app::share_link {

namespace {

using api::models::SessionMode;
using api::models::ShareLocalPlaybackMode;

QString trimmedShortId(const ConnectionHistoryItem &item) {
    return item.shortId.value_or(QString()).trimmed();
}

// An undated item counts as the start of 1970 in local time.
qint64 connectedAtUs(const ConnectionHistoryItem &item) {
    if (item.connectedAt) {
        return item.connectedAt->microsecondsSinceEpoch();
    }
    static const qint64 localEpochUs =
        QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch() * 1000;
    return localEpochUs;
}

} // namespace

bool isRemoteOnly(const ConnectionHistoryItem &item) {
    return item.connection &&
           item.connection->localPlaybackMode == ShareLocalPlaybackMode::RemoteOnly;
}

bool supportsRemoteControl(const ConnectionHistoryItem &item) {
    std::optional<SessionRole> role = item.connection ? item.connection->role : std::nullopt;
    if (!role) {
        role = item.role;
    }
    if (role == SessionRole::Owner) {
        return false;
    }
    return isRemoteOnly(item) || (item.link && item.link->mode == SessionMode::Control) ||
           role == SessionRole::Controller;
}

bool hasReconnectShortId(const ConnectionHistoryItem &item) {
    return !trimmedShortId(item).isEmpty();
}

bool isReconnectable(const ConnectionHistoryItem &item) {
    return item.canReconnect == true && hasReconnectShortId(item);
}

ShareJoinMode preferredJoinMode(const ConnectionHistoryItem &item) {
    return supportsRemoteControl(item) && isRemoteOnly(item) ? ShareJoinMode::remoteControl
                                                             : ShareJoinMode::listen;
}

std::vector<ConnectionHistoryItem>
quickReconnectInvitations(const std::vector<ConnectionHistoryItem> &items) {
    std::vector<ConnectionHistoryItem> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ConnectionHistoryItem &a, const ConnectionHistoryItem &b) {
                         return connectedAtUs(a) > connectedAtUs(b);
                     });
    std::set<QString> seen;
    std::vector<ConnectionHistoryItem> result;
    for (ConnectionHistoryItem &item : sorted) {
        const QString shortId = trimmedShortId(item);
        if (shortId.isEmpty() || !seen.insert(shortId).second) {
            continue;
        }
        const bool revoked = item.link && item.link->isRevoked == true;
        const bool personal = item.link && item.link->isPersonal == true;
        if (isReconnectable(item) && !revoked && !personal) {
            result.push_back(std::move(item));
        }
    }
    return result;
}

std::optional<ConnectionHistoryItem>
latestQuickReconnect(const std::vector<ConnectionHistoryItem> &items) {
    const ConnectionHistoryItem *latest = nullptr;
    for (const ConnectionHistoryItem &item : items) {
        if (!isReconnectable(item)) {
            continue;
        }
        if (latest == nullptr) {
            latest = &item;
            continue;
        }
        // Dated items come before undated ones; among dated, the newest.
        if (item.connectedAt &&
            (!latest->connectedAt || item.connectedAt->microsecondsSinceEpoch() >
                                         latest->connectedAt->microsecondsSinceEpoch())) {
            latest = &item;
        }
    }
    return latest ? std::optional<ConnectionHistoryItem>(*latest) : std::nullopt;
}

} // namespace lirva::app::share_link
