#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QPixmap>

namespace lirva::router {
class BaseRouterDelegate;
class RouterView;
} // namespace lirva::router

namespace lirva::app::components::scaffold {

class AdaptiveScaffold;

// Keeps the scaffold in step with the router: the top page's menu entry
// titles the app bar and is marked in the navigation, the page's frame
// (its app-bar actions, custom bar, mini player) applies while it is on top,
// a page that comes in (a push or a replace) plays the forward transition
// and one that leaves (a pop) the reverse one over the page below. `view`
// shows the router's pages and must be made before the binding, so that it
// has the new top page when the binding looks; without it the frame and the
// reverse transition stay as they are.
class RouterScaffoldBinding final : public QObject {
    Q_OBJECT

public:
    RouterScaffoldBinding(AdaptiveScaffold &scaffold, router::BaseRouterDelegate &router,
                          router::RouterView *view = nullptr);

    void sync();

private:
    QPointer<AdaptiveScaffold> scaffold_;
    QPointer<router::BaseRouterDelegate> router_;
    QPointer<router::RouterView> view_;
    QString topKey_;
    // The stack's page keys as last seen.
    QStringList keys_;
    // The top page as it looked just before it left the stack.
    QPixmap leaving_;
};

} // namespace lirva::app::components::scaffold
