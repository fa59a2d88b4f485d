#pragma once

#include "app/base/di/di_delegate.h"

#include <QtCore/QString>

#include <memory>

class QWidget;

namespace lirva::app::discovery {
class FeedBloc;
class FeedProvider;
class NotificationsBloc;
class RecommendationBloc;
class RecommendationProvider;
} // namespace lirva::app::discovery

namespace lirva::app::core::discovery {

// Recommendations: the provider over the music service (service-base
// scope), the page of the route "recommendation" (screen-base scope) and
// the one bloc the home page and the route share (screen-user scope).
class RecommendationDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override {
        return QStringLiteral("RecommendationDi");
    }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;

    [[nodiscard]] static std::shared_ptr<app::discovery::RecommendationBloc>
    bloc(base::di::ServiceContainer &container);
    // The recommendations as the body of home, over the same bloc, inside
    // home's own scrolling; none before the user's scope exists.
    [[nodiscard]] static QWidget *homeBody(base::di::ServiceContainer &container, QWidget *parent);
};

// The release feed: the provider the home page warms the caches with
// (service-base scope), the page of the route "feed", and a new bloc over a
// new provider for each page.
class FeedDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("FeedDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;

    [[nodiscard]] static std::shared_ptr<app::discovery::FeedBloc>
    bloc(base::di::ServiceContainer &container);
};

// Notifications: the logger (service-base scope), the page of the route
// "notifications" and a new bloc over the backend's list for each page
// (screen-user scope).
class NotificationsDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override {
        return QStringLiteral("NotificationsDi");
    }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;

    [[nodiscard]] static std::shared_ptr<app::discovery::NotificationsBloc>
    bloc(base::di::ServiceContainer &container);
};

} // namespace lirva::app::core::discovery
