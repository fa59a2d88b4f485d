/*
 * Links the updater service to the user interface. Registration hands the service a messenger when
 * one is registered, sets up an opener that listens for new versions, and stores a factory for the
 * update route's page. Both the opener and the page hang on the service's changed signal: the
 * opener decides whether to navigate, while the page turns progress into screen state through
 * screenState and renders it. The container has to outlive both, because they keep a plain pointer
 * to it.
 */
#include "app/core/update/update_di.h"

#include "app/base/di/service_container.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/navlv_router_delegate.h"
#include "app/base/navigation/page_registry.h"
#include "app/components/custom_snack_bar.h"
#include "app/core/pages/page_theme.h"
#include "app/screens/update/update_page.h"
#include "app/ui/theme/custom_theme.h"
#include "toolkit/binary_messenger.h"
#include "utils/base_exception.h"

#include <QtCore/QPointer>

namespace lirva::app::core::update {

namespace {

using base::di::ServiceContainer;
using screens::update::UpdateScreenState;
using services::update::UpdateProgress;
using services::update::UpdaterService;
using services::update::UpdateStatus;

// Guards homeI in onChanged: the updater can report before the home delegate is registered.
bool hasHome(const ServiceContainer &container) {
    return container.isRegistered<base::navigation::NavlvRouterDelegate>(
        QString::fromLatin1(base::navigation::NavigationDi::kHomeName));
}

// Opens the update screen when the updater finds a version it has not
// shown yet. Lives as long as the updater service.
class UpdateOpener final : public QObject {
public:
    // The updater becomes the QObject parent and so owns the opener. The container is kept by
    // address only.
    UpdateOpener(ServiceContainer &container, UpdaterService &updater)
        : QObject(&updater), m_container(&container) {
        connect(&updater, &UpdaterService::changed, this,
                [this](const UpdateProgress &progress) { onChanged(progress); });
        // A failed install is an error the user can open and read.
        connect(&updater, &UpdaterService::installFailed, this, [] {
            // The exception is wrapped without being thrown, since the snack bar takes an
            // exception pointer.
            components::CustomSnackBar::showError(std::make_exception_ptr(utils::BaseException(
                utils::L10NMessage(QStringLiteral("An unknown error occurred."),
                                   QStringLiteral("updaterUnknownError")))));
        });
    }

private:
    void onChanged(const UpdateProgress &progress) {
        if (progress.status != UpdateStatus::available || progress.version == m_shownVersion ||
            !hasHome(*m_container)) {
            return;
        }
        // The order matters. The version is stored only after the home check, so one found too
        // early is tried again at the next change. It is stored before the top-page check, so a
        // version reported while the update page is on top counts as shown. Two reports of version
        // 2.0 therefore open the screen once.
        m_shownVersion = progress.version;
        const auto home = base::navigation::NavigationDi::homeI(*m_container);
        const auto &pages = home->pages();
        if (pages && !pages->empty() &&
            pages->back().name ==
                QString::fromLatin1(
                    base::navigation::routeInfo(base::navigation::RouteId::update).pageName)) {
            return;
        }
        base::navigation::UpdateNavigate::open(*home, std::nullopt);
    }

    ServiceContainer *m_container;
    QString m_shownVersion;
};

} // namespace

// Version, fraction and message are copied in every case, but the phase is set only for an active
// updater; otherwise it keeps the default of UpdateScreenState.
UpdateScreenState UpdateDi::screenState(const UpdateProgress &progress) {
    UpdateScreenState state;
    state.version = progress.version;
    state.fraction = progress.fraction();
    state.message = progress.message;
    if (!progress.active) {
        return state;
    }
    // There is no default branch, so a compiler can warn when a new status is not mapped here.
    switch (progress.status) {
    case UpdateStatus::idle:
        state.phase = UpdateScreenState::Phase::none;
        break;
    case UpdateStatus::checking:
        state.phase = UpdateScreenState::Phase::checking;
        break;
    case UpdateStatus::available:
        state.phase = UpdateScreenState::Phase::available;
        break;
    case UpdateStatus::downloading:
        state.phase = UpdateScreenState::Phase::downloading;
        break;
    case UpdateStatus::readyToInstall:
        state.phase = UpdateScreenState::Phase::verified;
        break;
    case UpdateStatus::failed:
        state.phase = UpdateScreenState::Phase::failed;
        break;
    }
    return state;
}

void UpdateDi::registerScreenBaseScope(ServiceContainer &container) {
    UpdaterService &updater = UpdaterService::instance();
    // The messenger is optional; without it the opener and the page are still set up.
    if (container.isRegistered<toolkit::BinaryMessenger>()) {
        updater.attach(*container.get<toolkit::BinaryMessenger>());
    }
    // One opener per container: a new start-up replaces the last one.
    for (QObject *child : updater.children()) {
        if (dynamic_cast<UpdateOpener *>(child) != nullptr) {
            delete child;
        }
    }
    new UpdateOpener(container, updater);
    // Without a page registry there is nowhere to put the factory, but the opener is already in
    // place.
    if (!container.isRegistered<base::navigation::PageRegistry>()) {
        return;
    }
    // The factory runs long after this method has returned, so it captures the container's address
    // rather than a reference to the parameter.
    ServiceContainer *c = &container;
    base::navigation::NavigationDi::pages(container)->set(
        base::navigation::RouteId::update,
        [c](const router::RouteState &state) -> std::unique_ptr<QWidget> {
            UpdaterService &service = UpdaterService::instance();
            const ui::UiContext ui = pages::pageUi(*c);
            screens::update::UpdateScreen::Actions actions;
            actions.install = [] { UpdaterService::instance().install(); };
            actions.checkAgain = [] { UpdaterService::instance().checkForUpdates(); };
            auto page = std::make_unique<screens::update::UpdatePage>(
                ui, base::navigation::UpdateNavigate::settings(state), std::move(actions));
            screens::update::UpdateScreen *screen = page->screen();
            // The signal reports only later changes, so the current progress is drawn once by
            // hand.
            screen->render(screenState(service.progress()));
            // The screen is the context object of the connection: Qt drops the connection when the
            // screen is destroyed, so the captured pointer is not used after that.
            QObject::connect(&service, &UpdaterService::changed, screen,
                             [screen](const UpdateProgress &progress) {
                                 screen->render(screenState(progress));
                             });
            return page;
        });
}

} // namespace lirva::app::core::update
