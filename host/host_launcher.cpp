/*
 * Brings the program up in stages: quit requests are connected to the window first, then the
 * window is loaded and shown, and the application library starts once the event loop runs. If the
 * library fails to start, the window stays and shows the error in place of the application.
 */
#include "host/host_launcher.h"

#include "host/app_delegate.h"
#include "host/main_window.h"
#include "host/quit_requests.h"
#include "toolkit/view_controller.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>

namespace lirva::host {

namespace {
Q_LOGGING_CATEGORY(lcHost, "lirva.host")
}

HostLauncher::HostLauncher()
    : m_quitRequests(std::make_unique<QuitRequests>())
    , m_delegate(std::make_unique<AppDelegate>())
    , m_window(std::make_unique<MainWindow>()) {
    // As early as possible: a signal before this ends the program at once.
    m_quitRequests->watchSignals();
    // Queued, so the window quits from the event loop and not from inside the code that emits the
    // signal.
    QObject::connect(m_quitRequests.get(), &QuitRequests::quitRequested, m_window.get(),
                     &MainWindow::quit, Qt::QueuedConnection);
}

HostLauncher::~HostLauncher() = default;

void HostLauncher::launch(const QString &libraryPath, bool quitWhenInputEnds) {
    if (quitWhenInputEnds) {
        m_quitRequests->watchStandardInputEnd();
    }
    m_window->load();
    m_window->show();
    m_delegate->applicationDidFinishLaunching(*m_window);

    const QString path =
        libraryPath.isEmpty() ? toolkit::ViewController::defaultApplicationPath() : libraryPath;
    // A zero delay postpones the start until control is back in the event loop, after launch() has
    // returned. The window is the timer's context object, so the start is dropped if the window is
    // destroyed first.
    QTimer::singleShot(0, m_window.get(), [this, path]() {
        QString error;
        if (!m_window->viewController()->runApplication(path, &error)) {
            qCCritical(lcHost).noquote() << "cannot start the application library:" << error;
            auto label = std::make_unique<QLabel>(
                QStringLiteral("The application could not be started.\n%1").arg(error));
            label->setAlignment(Qt::AlignCenter);
            label->setWordWrap(true);
            m_window->viewController()->setRootView(std::move(label));
        }
    });
}

} // namespace lirva::host
