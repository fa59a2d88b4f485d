#pragma once

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lirva::app::services::network {

// The realtime server's tokens from the product backend: the connection token
// without a channel, the channel's subscription token with one; none when the
// backend gives none. The backend's auth service provides it, so a refused
// account token is renewed as for its other requests.
class RealtimeTokenSource {
public:
    virtual ~RealtimeTokenSource() = default;
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>>
    realtimeToken(std::optional<QString> channel) = 0;
};

} // namespace lirva::app::services::network
