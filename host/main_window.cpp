#include "host/main_window.h"

#include "host/identity_channel.h"
#include "host/platform/music_token_vault.h"
#include "host/platform_plugins.h"
#include "toolkit/view_controller.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProxyStyle>

namespace lirva::host {

namespace {

// The application menu takes no keyboard on Alt pressed and let go on its
// own; it opens by its mnemonic (Alt+L) or a click. With a screen reader on,
// the menu bar sees every key twice, as the display gives it and again once
// the bridge's registry has seen it, and an Alt+Left whose two kinds
// interleaved read to it as a lone Alt: it took the keyboard, with nothing
// drawn to show it, and the next Esc only gave the keyboard back instead of
// going back (the walk through every page, once in four whole runs).
class MenuBarStyle final : public QProxyStyle {
public:
    explicit MenuBarStyle(QObject *owner)
        : QProxyStyle(QApplication::style() != nullptr ? QApplication::style()->name()
                                                       : QString()) {
        setParent(owner);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override {
        if (hint == SH_MenuBar_AltKeyNavigation) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Lirva"));
    setMinimumSize(360, 600);
    resize(1200, 800);
    setupApplicationMenu();
}

void MainWindow::setupApplicationMenu() {
    // The application menu comes first; the update checker adds its item
    // right after "About Lirva".
    menuBar()->setStyle(new MenuBarStyle(menuBar()));
    QMenu *menu = menuBar()->addMenu(QStringLiteral("&Lirva"));
    menu->addAction(QStringLiteral("About Lirva"), this, [this]() {
        QMessageBox::about(this, QStringLiteral("About Lirva"),
                           QStringLiteral("Lirva %1").arg(QCoreApplication::applicationVersion()));
    });
    menu->addSeparator();
    QAction *quitAction = menu->addAction(QStringLiteral("Quit Lirva"), this, &MainWindow::quit);
    quitAction->setShortcut(QKeySequence::Quit);
}

void MainWindow::quit() {
    // Closing the last window would end the loop too, but not while a dialog
    // of ours is still open.
    if (close()) {
        QCoreApplication::quit();
    }
}

MainWindow::~MainWindow() = default;

void MainWindow::load() {
    if (m_viewController != nullptr) {
        return;
    }
    auto *controller = new toolkit::ViewController(this);
    const QRect frame = geometry();
    setCentralWidget(controller);
    // Installing content may resize the window to the content's hint; the
    // window keeps the frame it had.
    setGeometry(frame);
    m_viewController = controller;

    registerPlugins(*controller);
    if (!m_secretItems) {
        m_secretItems = m_identityKeychain ? std::make_shared<secure_storage::MemorySecretItems>()
                                           : defaultSecretItems();
    }
    // The music-service token the host keeps lives for the run where there
    // is no secret store; the app's own secrets keep their own rules.
    m_secretItems = std::make_shared<secure_storage::RunMemorySecretItems>(
        m_secretItems, std::vector<QString>{QString::fromLatin1(platform::MusicTokenVault::kKey)});
    if (!m_identityKeychain) {
        m_identityKeychain = defaultIdentityKeychain();
    }
    m_identityChannel = makeIdentityChannel(controller->messenger(), m_identityKeychain, this,
                                            m_secretItems, &m_secretsWorker);
}

} // namespace lirva::host
