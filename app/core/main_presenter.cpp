#include "app/core/main_presenter.h"

#include "app/screens/splash/splash_page.h"
#include "toolkit/root_view_slot.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorotimer.h>

namespace lirva::app::core {

namespace {

Q_LOGGING_CATEGORY(lcPresenter, "lirva.main")

// The error screen swallows clicks: there is nothing to do on it but read.
class ErrorScreen final : public QWidget {
public:
    explicit ErrorScreen(const QString &text) {
        auto *layout = new QVBoxLayout(this);
        auto *label = new QLabel(text, this);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setObjectName(QStringLiteral("errorText"));
        layout->addWidget(label);
    }
};

} // namespace

QCoro::Task<void> MainPresenter::showSplashAsync(toolkit::RootViewSlot &rootSlot) {
    qCDebug(lcPresenter) << "[MainPresenter] Show Splash";
    screens::splash::SplashPage::beginTransition();
    rootSlot.setRootView(std::make_unique<screens::splash::SplashPage>());
    // The end of the frame that shows it: paint events are posted, so one
    // turn of the loop later the splash is on screen.
    QTimer frame;
    frame.setSingleShot(true);
    frame.start(0);
    co_await qCoro(frame).waitForTimeout();
}

void MainPresenter::showErrorScreen(toolkit::RootViewSlot &rootSlot, const QString &text) {
    rootSlot.setRootView(std::make_unique<ErrorScreen>(text));
}

} // namespace lirva::app::core
