#pragma once

#include "utils/json_sync.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lirva::app::services::developing {

// The debug information a developer copies (a long press on an icon button,
// a double tap on the settings page's version line): {"deviceId": the
// "DeviceId" claim of the stored account token, "" without one}.
class DevelopingService {
public:
    // The claims of the stored account token, none without a token; fails
    // when the token cannot be decoded.
    using Claims = std::function<QCoro::Task<std::optional<utils::Json>>()>;
    // Copies the text and confirms it to the user.
    using Copy = std::function<QCoro::Task<void>(QString text)>;

    DevelopingService(Claims claims, Copy copy)
        : m_claims(std::move(claims)), m_copy(std::move(copy)) {}

    // Failures (an undecodable token) reach the caller; nothing is copied.
    [[nodiscard]] QCoro::Task<void> debugInfo() const;

    // The JSON text copied for the claims.
    [[nodiscard]] static QString debugText(const std::optional<utils::Json> &claims);

private:
    Claims m_claims;
    Copy m_copy;
};

} // namespace lirva::app::services::developing
