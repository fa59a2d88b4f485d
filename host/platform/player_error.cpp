/*
 * Builds the exception that carries player and music-service failures, and the ready-made one for
 * an empty queue.
 */
#include "host/platform/player_error.h"

namespace lirva::host::platform {

// The base class is initialised first, so what() gets its UTF-8 copy before the description is
// moved away.
PlayerError::PlayerError(QString domain, int code, QString description, QString failureReason)
    : std::runtime_error(description.toStdString())
    , m_domain(std::move(domain))
    , m_code(code)
    , m_description(std::move(description))
    , m_failureReason(std::move(failureReason)) {}

PlayerError emptyQueueError() {
    return {QString::fromLatin1(error_domain::kPlayer), 2,
            QStringLiteral("There is nothing in the queue to play.")};
}

} // namespace lirva::host::platform
