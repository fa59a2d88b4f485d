#pragma once

#include "app/share_link/views/share_link_views.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <optional>
#include <vector>

namespace lirva::api::models {
struct ConnectionHistoryItem;
} // namespace lirva::api::models

namespace lirva::app::share_link {

// One past connection of this user to a session, as the pages show it and
// offer it again. Texts as the backend sent them; absent fields stay
// absent, absent flags read as false.
struct ConnectionHistoryView {
    std::optional<QString> shortId{};
    // The name the history recorded for the invitation.
    std::optional<QString> linkName{};
    // The invitation's own name, its mode and what became of it.
    std::optional<QString> name{};
    std::optional<ShareLinkMode> mode{};
    bool revoked = false;
    bool personal = false;
    // The part the history recorded, and the part the connection itself
    // had (which says more where it is known).
    std::optional<ShareRole> role{};
    std::optional<ShareRole> connectionRole{};
    // The connection still runs.
    bool active = false;
    // The connection only steered playback that happened elsewhere.
    bool remoteOnly = false;
    // The backend allows joining it again.
    bool canReconnect = false;
    // As the backend wrote it, in the zone it wrote; the microseconds the
    // backend orders by, which the date drops, beside it.
    std::optional<QDateTime> connectedAt{};
    std::optional<qint64> connectedAtUs{};

    friend bool operator==(const ConnectionHistoryView &, const ConnectionHistoryView &) = default;
};

[[nodiscard]] ConnectionHistoryView
connectionHistoryView(const api::models::ConnectionHistoryItem &item);
// Dates `view` at `at`, a time this computer made (the gallery's samples),
// whose microseconds are those of its milliseconds.
void setConnectedAt(ConnectionHistoryView &view, const QDateTime &at);
// The backend's list, in its order.
[[nodiscard]] std::vector<ConnectionHistoryView>
connectionHistoryViews(const std::vector<api::models::ConnectionHistoryItem> &items);

} // namespace lirva::app::share_link
