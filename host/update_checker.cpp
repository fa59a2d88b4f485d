/*
 * Turns an UpdateCheckerDeps into a running updater and its menu entry. The constructor fills the
 * gaps that need no window, and start() does the rest: it tests eligibility, builds the
 * configuration, picks the network manager and the user driver, starts the updater and then adds
 * the menu item. Each way out of start() emits started(), so a listener learns that the decision
 * was made, not that updates are on; controller() tells that.
 */
#include "host/update_checker.h"

#include "host/update/desktop_update_config.h"
#include "host/update/dialog_update_user_driver.h"
#include "host/update/update_rules.h"
#include "host/update/updater.h"
#include "utils/qt_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtNetwork/QNetworkAccessManager>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

namespace lirva::host {

namespace {

UpdateCheckerDeps desktopUpdateCheckerDeps() {
    UpdateCheckerDeps deps;
    deps.info = update::desktopUpdateInfo();
    deps.hasStoreReceipt = []() { return update::hasStoreReceipt(); };
    deps.expectedFeedUrl = update::expectedFeedUrl();
    deps.downloadDirectory = update::defaultDownloadDirectory();
    return deps;
}

// The application's translations; the key itself comes back when there is
// none.
QString translatedText(const QString &key, const QString &table, const QString &defaultValue) {
    const QByteArray context = table.toUtf8();
    const QByteArray source = key.toUtf8();
    const QString text = QCoreApplication::translate(context.constData(), source.constData());
    return text == key ? defaultValue : text;
}

} // namespace

UpdateChecker::UpdateChecker(QObject *parent) : UpdateChecker(desktopUpdateCheckerDeps(), parent) {}

UpdateChecker::UpdateChecker(UpdateCheckerDeps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)) {
    // The network manager and the user driver are left alone here: start() picks them, because the
    // default driver needs the menu's window and setUserDriver() may still be called until then.
    if (!m_deps.scheduler) {
        m_deps.scheduler = &utils::QtScheduler::instance();
    }
    if (!m_deps.localizedText) {
        m_deps.localizedText = translatedText;
    }
    // Read once, at construction, so the application's version has to be set before the checker is
    // made.
    if (m_deps.currentVersion.isEmpty()) {
        m_deps.currentVersion = QCoreApplication::applicationVersion();
    }
}

// The pointer is a QPointer: when the menu has already deleted the item it is null, and the delete
// does nothing.
UpdateChecker::~UpdateChecker() {
    // The menu item may outlive the checker in the window's menu.
    delete m_menuItem.data();
}

void UpdateChecker::start(QMenuBar *mainMenu) {
    m_started = true;
    // Only a running updater stops a second call here. After an ineligible or failed start the
    // whole decision is made again.
    if (m_controller) {
        emit started();
        return;
    }
    const bool receipt = m_deps.hasStoreReceipt && m_deps.hasStoreReceipt();
    if (!update::isEligible(m_deps.info, receipt, m_deps.expectedFeedUrl)) {
        emit started();
        return;
    }
    update::UpdaterConfig config;
    config.feedUrl = QUrl(m_deps.info.value(QString::fromLatin1(update::kFeedUrlKey)).toString());
    config.publicKey = update::decodeStrictBase64(
                           m_deps.info.value(QString::fromLatin1(update::kPublicKeyKey)).toString())
                           .value_or(QByteArray());
    config.currentVersion = m_deps.currentVersion;
    config.downloadDirectory = m_deps.downloadDirectory;
    config.firstCheckDelayMs = m_deps.firstCheckDelayMs;
    config.checkIntervalMs = m_deps.checkIntervalMs;

    QNetworkAccessManager *network = m_deps.network;
    if (network == nullptr) {
        m_ownNetwork = std::make_unique<QNetworkAccessManager>();
        network = m_ownNetwork.get();
    }
    // Kept in a member because the updater holds the driver by reference, as it does the network
    // manager; both must live longer than it.
    m_userDriver = m_deps.userDriver;
    if (!m_userDriver) {
        m_userDriver = std::make_shared<update::DialogUpdateUserDriver>(
            mainMenu != nullptr ? mainMenu->window() : nullptr);
    }
    auto controller = std::make_unique<update::Updater>(std::move(config), *network,
                                                        *m_deps.scheduler, *m_userDriver);
    // The updater stays local until it has started, so after a failure controller() is null and no
    // menu item exists.
    if (const auto failure = controller->start()) {
        qWarning("Lirva updater could not start: %s", qUtf8Printable(*failure));
        emit started();
        return;
    }
    m_controller = std::move(controller);
    addMenuItem(mainMenu);
    emit started();
}

void UpdateChecker::addMenuItem(QMenuBar *mainMenu) {
    if (mainMenu == nullptr) {
        return;
    }
    const QList<QAction *> menus = mainMenu->actions();
    if (menus.isEmpty() || menus.first()->menu() == nullptr) {
        return;
    }
    QMenu *applicationMenu = menus.first()->menu();
    const QString title = m_deps.localizedText(QString::fromLatin1(kMenuTitleKey),
                                               QString::fromLatin1(kMenuTitleTable),
                                               QStringLiteral("Check for Updates\u2026"));
    auto *item = new QAction(title, applicationMenu);
    item->setShortcut(QKeySequence());
    // With the updater as context object the connection ends when it is destroyed, so the captured
    // raw pointer is not used after that.
    connect(item, &QAction::triggered, m_controller.get(),
            [controller = m_controller.get()]() { controller->checkForUpdates(); });
    const QList<QAction *> entries = applicationMenu->actions();
    // Inserting before the second entry puts the item in second place: A, B becomes A, item, B.
    // With one entry or none, appending has the same effect.
    if (entries.size() >= 2) {
        applicationMenu->insertAction(entries.at(1), item);
    } else {
        applicationMenu->addAction(item);
    }
    m_menuItem = item;
}

} // namespace lirva::host
