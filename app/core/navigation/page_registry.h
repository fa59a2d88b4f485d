#pragma once

#include "app/core/navigation/route_id.h"
#include "router/route_state.h"

#include <QtCore/QHash>

#include <functional>
#include <memory>

class QWidget;

namespace lirva::app::core::navigation {

// Where screens add the page of their route, from their screen-base hook.
// A route without a page shows the not-found page.
class PageRegistry {
public:
    using Builder = std::function<std::unique_ptr<QWidget>(const router::RouteState &state)>;

    void set(RouteId route, Builder builder) {
        m_builders.insert(static_cast<int>(route), std::move(builder));
    }
    [[nodiscard]] bool has(RouteId route) const {
        return m_builders.contains(static_cast<int>(route));
    }
    // Empty when the route has no page yet.
    [[nodiscard]] Builder builderFor(RouteId route) const {
        return m_builders.value(static_cast<int>(route));
    }

private:
    QHash<int, Builder> m_builders;
};

} // namespace lirva::app::core::navigation
