#pragma once

#include "app/base/navigation/page_registry.h"
#include "router/base_router_delegate.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace lirva::app::base::navigation {

// What the Navigates' opens report besides the push: the tap's haptic
// feedback first, then the analytics of opening an album or a playlist.
struct NavigateFeedback {
    std::function<void()> tap;
    std::function<void(const QString &albumId)> albumOpened;
    std::function<void()> playlistOpened;
};

// The application's router delegate: every state it builds or matches has
// an absolute path.
class NavlvRouterDelegate final : public router::BaseRouterDelegate {
    Q_OBJECT
public:
    void setFeedback(NavigateFeedback feedback) { m_feedback = std::move(feedback); }
    [[nodiscard]] const NavigateFeedback &feedback() const { return m_feedback; }

    // The delegate of the route table (registered as "home_name").
    [[nodiscard]] static std::shared_ptr<NavlvRouterDelegate>
    home(std::shared_ptr<const PageRegistry> pages);

    // A state whose path does not begin with "/" gets one ("" becomes "/").
    [[nodiscard]] static router::RouteState absolute(router::RouteState state);

    NavlvRouterDelegate(std::vector<router::RouteConfig> routes, router::RouteConfig initialRoute,
                        router::RouteConfig unknownRoute);

protected:
    [[nodiscard]] router::RouteState prepare(router::RouteState state) const override {
        return absolute(std::move(state));
    }

private:
    NavigateFeedback m_feedback;
};

// The route of the table entry `id`, its page taken from `pages` (the
// registry's not-found page when the route has none).
[[nodiscard]] router::RouteConfig makeRoute(RouteId id, std::shared_ptr<const PageRegistry> pages);

} // namespace lirva::app::base::navigation
