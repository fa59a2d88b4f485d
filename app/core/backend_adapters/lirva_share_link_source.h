#pragma once

#include "app/components/share_resource_link.h"

#include <functional>
#include <memory>

namespace lirva::app::services::common::lirva {
class LirvaService;
}

namespace lirva::app::core::backend_adapters {

// The app bar's share of the liked or disliked list asks the legacy backend
// for the list's share id. No facade or no id is none, which the share flow
// shows as an error instead of copying a link without an id.
class LirvaShareLinkSource final : public components::ShareLinkSource {
public:
    explicit LirvaShareLinkSource(
        std::function<std::shared_ptr<services::common::lirva::LirvaService>()> service)
        : m_service(std::move(service)) {}

    [[nodiscard]] QCoro::Task<std::optional<QString>> getShareAsync(bool liked) override;

private:
    std::function<std::shared_ptr<services::common::lirva::LirvaService>()> m_service;
};

} // namespace lirva::app::core::backend_adapters
