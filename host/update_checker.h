#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

class QAction;
class QMenuBar;
class QNetworkAccessManager;

namespace lirva::utils {
class Scheduler;
}

namespace lirva::host {

namespace update {
class Updater;
class UpdateUserDriver;
} // namespace update

// What the update checker reads and uses; the desktop defaults fill every
// field the default constructor leaves out.
struct UpdateCheckerDeps {
    // The host configuration ("SUPublicEDKey", "SUFeedURL").
    QVariantMap info;
    std::function<bool()> hasStoreReceipt;
    QString expectedFeedUrl;
    QString currentVersion;
    QString downloadDirectory;
    utils::Scheduler *scheduler = nullptr;
    // Null: the checker keeps its own.
    QNetworkAccessManager *network = nullptr;
    // Null: message boxes on the main menu's window.
    std::shared_ptr<update::UpdateUserDriver> userDriver;
    // The localised text of `key` in `table`, `defaultValue` when it has none.
    std::function<QString(const QString &key, const QString &table, const QString &defaultValue)>
        localizedText;
    qint64 firstCheckDelayMs = 60'000;
    qint64 checkIntervalMs = qint64(24) * 3600 * 1000;
};

// Decides once, after the channels have opened, whether this copy updates
// itself: with no store managing it, a 32-byte signing key and exactly the
// expected feed address it starts the updater and puts "Check for Updates…"
// into the application menu, right after its first entry. An ineligible copy
// gets neither, and says nothing.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    static constexpr auto kMenuTitleKey = "LirvaCheckForUpdates";
    static constexpr auto kMenuTitleTable = "InfoPlist";

    // The desktop's configuration, clock and windows.
    explicit UpdateChecker(QObject *parent = nullptr);
    explicit UpdateChecker(UpdateCheckerDeps deps, QObject *parent = nullptr);
    ~UpdateChecker() override;

    // What the user sees of updates, when set before start().
    void setUserDriver(std::shared_ptr<update::UpdateUserDriver> driver) {
        m_deps.userDriver = std::move(driver);
    }

    // `mainMenu` is the window's menu bar, if any; its first menu is the
    // application menu.
    void start(QMenuBar *mainMenu);

    // start() has run (whether or not the updater is on).
    [[nodiscard]] bool isStarted() const { return m_started; }
    // The running updater; none when this copy does not update itself.
    [[nodiscard]] update::Updater *controller() const { return m_controller.get(); }
    [[nodiscard]] QAction *menuItem() const { return m_menuItem; }

signals:
    void started();

private:
    void addMenuItem(QMenuBar *mainMenu);

    UpdateCheckerDeps m_deps;
    std::unique_ptr<QNetworkAccessManager> m_ownNetwork;
    std::shared_ptr<update::UpdateUserDriver> m_userDriver;
    // Declared last: it goes before what it uses.
    std::unique_ptr<update::Updater> m_controller;
    QPointer<QAction> m_menuItem;
    bool m_started = false;
};

} // namespace lirva::host
