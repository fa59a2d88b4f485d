#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

namespace lirva::router {
class BaseRouterDelegate;
}

namespace lirva::app::core::ui::navigation {

class AdaptiveScaffold;

// Keeps the scaffold in step with the router: the top page's menu entry
// titles the app bar and is marked in the navigation, and a page that comes
// in (a push or a replace, not a pop) plays the content transition.
class RouterScaffoldBinding final : public QObject {
    Q_OBJECT

public:
    RouterScaffoldBinding(AdaptiveScaffold &scaffold, router::BaseRouterDelegate &router);

    void sync();

private:
    QPointer<AdaptiveScaffold> scaffold_;
    QPointer<router::BaseRouterDelegate> router_;
    QString topKey_;
    std::size_t depth_ = 0;
};

} // namespace lirva::app::core::ui::navigation
