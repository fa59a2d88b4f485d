/*
 * Hands the request for a share id to the facade and answers none when there is no facade to ask.
 */
#include "app/core/backend_adapters/lirva_share_link_source.h"

#include "app/services/common/lirva/lirva_service.h"

namespace lirva::app::core::backend_adapters {

QCoro::Task<std::optional<QString>> LirvaShareLinkSource::getShareAsync(bool liked) {
    // Held in the coroutine frame, so the facade outlives the wait.
    const std::shared_ptr<services::common::lirva::LirvaService> service =
        m_service ? m_service() : nullptr;
    if (!service) {
        co_return std::nullopt;
    }
    std::optional<QString> id = co_await service->getShare(liked);
    co_return id;
}

} // namespace lirva::app::core::backend_adapters
