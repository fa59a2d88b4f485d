#pragma once

#include "app/base/di/di_delegate.h"

#include <QtCore/QObject>

#include <memory>

namespace lirva::app::core::home {

class HomeWarmUp;
struct HomeTourHost;

// Asks every home page on screen to build again, when what home shows
// depends on something that changed (a setting). Home has no data of its
// own to hold, so this is a signal, not a bloc.
class HomeRebuilds final : public QObject {
    Q_OBJECT
public:
    void request() { emit requested(); }

signals:
    void requested();
};

// Home put together: in the screen-base scope the page of the route "home"
// and the tour host the frame fills in; in the screen-user scope home's
// rebuild signal and the warm-up, one per process, started by the first
// home page.
class HomeDi final
    : public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("HomeDi"); }
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;

    [[nodiscard]] static std::shared_ptr<HomeRebuilds>
    rebuilds(const base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<HomeWarmUp>
    warmUp(const base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<HomeTourHost>
    tourHost(const base::di::ServiceContainer &container);
};

} // namespace lirva::app::core::home
