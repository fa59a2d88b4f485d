/*
 * Reads the account token's claims, reduces them to a one-field JSON text and hands that to the
 * copier; an exception while reading ends the coroutine before the copier runs.
 */
#include "app/services/developing/developing_service.h"

namespace lirva::app::services::developing {

QString DevelopingService::debugText(const std::optional<utils::Json> &claims) {
    std::string deviceId;
    if (claims && claims->is_object()) {
        const auto it = claims->find("DeviceId");
        if (it != claims->end() && !it->is_null()) {
            // A claim that is not a string keeps its JSON form: the number 42 becomes "42".
            deviceId = it->is_string() ? it->get<std::string>() : it->dump();
        }
    }
    utils::Json info = utils::Json::object();
    info["deviceId"] = deviceId;
    return QString::fromStdString(info.dump());
}

QCoro::Task<void> DevelopingService::debugInfo() const {
    // Local copies live in the coroutine frame, so nothing after a suspension reads this service's
    // members.
    const Claims claims = m_claims;
    const Copy copy = m_copy;
    const std::optional<utils::Json> read = claims ? co_await claims() : std::nullopt;
    if (copy) {
        co_await copy(debugText(read));
    }
}

} // namespace lirva::app::services::developing
