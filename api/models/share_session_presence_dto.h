#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// The presence report that answers each heartbeat. It is read and written by
// rules of its own: counts take any JSON number (a fraction is cut toward
// zero), an entry of another kind fails the whole report, and `toJson` writes
// all seven keys, absent ones as JSON null.
struct ShareSessionPresenceDto {
    std::optional<bool> hostOnline;
    std::optional<bool> requiresHostObservation;
    std::optional<qint64> remoteControllers;
    std::optional<qint64> listeningControllers;
    std::optional<qint64> listeners;
    std::optional<qint64> connectedClients;
    // Which connections the counts cover: "session", "family" or, for any
    // other text, the participants of the invitation.
    std::optional<QString> visibility;

    LIRVA_API_MODEL(ShareSessionPresenceDto);
    static constexpr auto fields() {
        return std::tuple{
            field("hostOnline", &ShareSessionPresenceDto::hostOnline),
            field("requiresHostObservation", &ShareSessionPresenceDto::requiresHostObservation),
            field("remoteControllers", &ShareSessionPresenceDto::remoteControllers),
            field("listeningControllers", &ShareSessionPresenceDto::listeningControllers),
            field("listeners", &ShareSessionPresenceDto::listeners),
            field("connectedClients", &ShareSessionPresenceDto::connectedClients),
            field("visibility", &ShareSessionPresenceDto::visibility)};
    }
};

} // namespace lirva::api::models
