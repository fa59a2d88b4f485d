#pragma once

#include "app/base/navigation/route_id.h"
#include "router/route_state.h"

#include <QtCore/QHash>

#include <functional>
#include <memory>

class QWidget;

namespace lirva::app::base::navigation {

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

    // The not-found page: the page of every route without one of its own
    // (the unknown route's too, unless it has one). Empty until the app
    // installs it; routes then show an empty page.
    void setFallback(Builder builder) { m_fallback = std::move(builder); }
    [[nodiscard]] Builder fallback() const { return m_fallback; }

private:
    QHash<int, Builder> m_builders;
    Builder m_fallback;
};

} // namespace lirva::app::base::navigation
