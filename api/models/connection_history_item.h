/*
 * Joins a past connection with the link, role and time that belong to it. Each member is optional,
 * so an entry may be partly filled and a reader has to test each one it uses.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/session_role.h"
#include "api/models/share_link.h"
#include "api/models/shared_connection.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One past connection of the signed-in user.
struct ConnectionHistoryItem {
    // A nested model held by value, so copying a history item copies the connection and the link
    // with it.
    std::optional<SharedConnection> connection;
    std::optional<ShareLink> link;
    std::optional<QString> shortId;
    // Stored beside link under its own key, so a name can be present while link is unset.
    std::optional<QString> linkName;
    std::optional<SessionRole> role;
    std::optional<Timestamp> connectedAt;
    // Unset, false and true are three different states; use value_or(false) where unknown should
    // count as no.
    std::optional<bool> canReconnect;

    LIRVA_API_MODEL(ConnectionHistoryItem);
    static constexpr auto fields() {
        return std::tuple{field("connection", &ConnectionHistoryItem::connection),
                          field("link", &ConnectionHistoryItem::link),
                          field("shortId", &ConnectionHistoryItem::shortId),
                          field("linkName", &ConnectionHistoryItem::linkName),
                          field("role", &ConnectionHistoryItem::role),
                          field("connectedAt", &ConnectionHistoryItem::connectedAt),
                          field("canReconnect", &ConnectionHistoryItem::canReconnect)};
    }
};

} // namespace lirva::api::models
