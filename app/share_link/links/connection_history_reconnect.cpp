/*
 * Decides from a past connection whether and how it can be joined again, and picks the entries to
 * offer. The predicates build on each other: the short id and the backend's permission make an
 * item reconnectable, and both selections filter by that. Nothing is kept between calls apart from
 * the local epoch.
 */
#include "app/share_link/links/connection_history_reconnect.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <set>

namespace lirva::app::share_link {

namespace {

QString trimmedShortId(const ConnectionHistoryView &item) {
    return item.shortId.value_or(QString()).trimmed();
}

// An undated item counts as the start of 1970 in local time.
qint64 connectedAtUs(const ConnectionHistoryView &item) {
    if (item.connectedAtUs) {
        return *item.connectedAtUs;
    }
    // Computed once, on the first undated item. At UTC+3 it is -10,800,000,000, three hours before
    // the UTC epoch.
    static const qint64 localEpochUs =
        QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch() * 1000;
    return localEpochUs;
}

} // namespace

bool isRemoteOnly(const ConnectionHistoryView &item) {
    return item.remoteOnly;
}

bool supportsRemoteControl(const ConnectionHistoryView &item) {
    const std::optional<ShareRole> role = item.connectionRole ? item.connectionRole : item.role;
    // An item with no role at all is not an owner and goes on to the checks below.
    if (role == ShareRole::owner) {
        return false;
    }
    return isRemoteOnly(item) || item.mode == ShareLinkMode::control ||
           role == ShareRole::controller;
}

bool hasReconnectShortId(const ConnectionHistoryView &item) {
    return !trimmedShortId(item).isEmpty();
}

bool isReconnectable(const ConnectionHistoryView &item) {
    return item.canReconnect && hasReconnectShortId(item);
}

ShareJoinMode preferredJoinMode(const ConnectionHistoryView &item) {
    return supportsRemoteControl(item) && isRemoteOnly(item) ? ShareJoinMode::remoteControl
                                                             : ShareJoinMode::listen;
}

std::vector<ConnectionHistoryView>
quickReconnectInvitations(const std::vector<ConnectionHistoryView> &items) {
    std::vector<ConnectionHistoryView> sorted = items;
    // Stable, so items of the same time keep their input order, which then decides which duplicate
    // wins.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ConnectionHistoryView &a, const ConnectionHistoryView &b) {
                         return connectedAtUs(a) > connectedAtUs(b);
                     });
    std::set<QString> seen;
    std::vector<ConnectionHistoryView> result;
    for (ConnectionHistoryView &item : sorted) {
        const QString shortId = trimmedShortId(item);
        // The id is marked as seen before the item is judged: if the newest "abc" is revoked, an
        // older usable "abc" is dropped too.
        if (shortId.isEmpty() || !seen.insert(shortId).second) {
            continue;
        }
        if (isReconnectable(item) && !item.revoked && !item.personal) {
            result.push_back(std::move(item));
        }
    }
    return result;
}

std::optional<ConnectionHistoryView>
latestQuickReconnect(const std::vector<ConnectionHistoryView> &items) {
    // Unlike in the list above, revoked and personal items can win here, and of equal dates the
    // first in the input stays.
    const ConnectionHistoryView *latest = nullptr;
    for (const ConnectionHistoryView &item : items) {
        if (!isReconnectable(item)) {
            continue;
        }
        if (latest == nullptr) {
            latest = &item;
            continue;
        }
        // Dated items come before undated ones; among dated, the newest.
        if (item.connectedAtUs &&
            (!latest->connectedAtUs || *item.connectedAtUs > *latest->connectedAtUs)) {
            latest = &item;
        }
    }
    return latest ? std::optional<ConnectionHistoryView>(*latest) : std::nullopt;
}

} // namespace lirva::app::share_link
