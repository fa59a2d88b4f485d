/*
 * Describes a share link with its ids, owner, mode, revocation state and times. The members are
 * all optional, and `fields()` binds each to its key text without needing an instance.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/session_mode.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// An invitation into the owner's shared session, or the personal link of an owner playback device
// (distinct from the application's link builder).
struct ShareLink {
    std::optional<QString> id;
    // Separate from id; do not use one where the other is expected.
    std::optional<QString> shortId;
    std::optional<QString> ownerId;
    std::optional<QString> ownerUserId;
    std::optional<bool> isPersonal;
    std::optional<QString> devicePlatform;
    std::optional<QString> name;
    // Typed as an enum here, while PublicShareViewResponse holds its mode as plain text, so the
    // two cannot be compared directly.
    std::optional<SessionMode> mode;
    // Stored beside revokedAt, not derived from it: either can be set while the other is empty.
    std::optional<bool> isRevoked;
    std::optional<Timestamp> createdAt;
    std::optional<Timestamp> revokedAt;
    std::optional<Timestamp> updatedAt;

    LIRVA_API_MODEL(ShareLink);
    static constexpr auto fields() {
        return std::tuple{field("id", &ShareLink::id),
                          field("shortId", &ShareLink::shortId),
                          field("ownerId", &ShareLink::ownerId),
                          field("ownerUserId", &ShareLink::ownerUserId),
                          field("isPersonal", &ShareLink::isPersonal),
                          field("devicePlatform", &ShareLink::devicePlatform),
                          field("name", &ShareLink::name),
                          field("mode", &ShareLink::mode),
                          field("isRevoked", &ShareLink::isRevoked),
                          field("createdAt", &ShareLink::createdAt),
                          field("revokedAt", &ShareLink::revokedAt),
                          field("updatedAt", &ShareLink::updatedAt)};
    }
};

} // namespace lirva::api::models
