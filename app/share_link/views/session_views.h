#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <optional>

namespace lirva::app::share_link {

// Who is connected to the session this computer is in, as the last
// heartbeat answered it and as the pages show it. Absent values are
// unknown: a count shows as 0, an unknown host is not taken as away.
struct SharePresenceView {
    std::optional<bool> hostOnline{};
    // The session waits for its playback device to report what it plays.
    std::optional<bool> requiresHostObservation{};
    std::optional<qint64> remoteControllers{};
    std::optional<qint64> listeningControllers{};
    std::optional<qint64> listeners{};
    std::optional<qint64> connectedClients{};
    // Which connections the counts cover: "session", "family" or, for any
    // other text, the participants of the invitation.
    std::optional<QString> visibility{};

    friend bool operator==(const SharePresenceView &, const SharePresenceView &) = default;
};

} // namespace lirva::app::share_link
