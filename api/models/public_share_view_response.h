/*
 * Describes the public view of a share link as a plain struct plus a compile-time table,
 * `fields()`, that pairs key texts with member pointers. The members are optional, so a value that
 * was not given stays distinct from false or an empty text.
 */
#pragma once

#include "api/models/model_codec.h"
#include "api/models/public_share_history_item_dto.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// What the public view of a share link shows; `mode` and `sessionStatus` stay plain texts.
struct PublicShareViewResponse {
    std::optional<QString> shortId;
    std::optional<QString> name;
    std::optional<QString> mode;
    // Empty means not given. Read the held value, because testing the optional itself is true even
    // when it holds false.
    std::optional<bool> isRevoked;
    std::optional<bool> canListen;
    std::optional<bool> canRemoteControl;
    std::optional<QString> sessionStatus;
    std::optional<PublicShareHistoryItemDto> currentTrack;
    // An unset history and a set but empty one are two different states.
    std::optional<std::vector<PublicShareHistoryItemDto>> history;

    LIRVA_API_MODEL(PublicShareViewResponse);
    static constexpr auto fields() {
        return std::tuple{field("shortId", &PublicShareViewResponse::shortId),
                          field("name", &PublicShareViewResponse::name),
                          field("mode", &PublicShareViewResponse::mode),
                          field("isRevoked", &PublicShareViewResponse::isRevoked),
                          field("canListen", &PublicShareViewResponse::canListen),
                          field("canRemoteControl", &PublicShareViewResponse::canRemoteControl),
                          field("sessionStatus", &PublicShareViewResponse::sessionStatus),
                          field("currentTrack", &PublicShareViewResponse::currentTrack),
                          field("history", &PublicShareViewResponse::history)};
    }
};

} // namespace lirva::api::models
