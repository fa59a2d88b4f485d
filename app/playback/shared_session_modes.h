#pragma once

#include <QtCore/QString>

namespace lirva::app::playback {

// How a controller of a shared session takes part: it plays along and
// steers, or it only steers what plays on the playback device.
enum class ControllerMode {
    listenLoose,
    controlOnly
};

enum class ShareConnectionStatus {
    disconnected,
    connecting,
    connected,
    reconnecting,
    error
};

enum class SharePublishStatus {
    idle
};

[[nodiscard]] QString toString(ControllerMode mode);

} // namespace lirva::app::playback
