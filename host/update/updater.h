#pragma once

#include "host/update/appcast_feed.h"
#include "host/update/update_http.h"
#include "host/update/update_user_driver.h"
#include "utils/scheduler.h"
#include "utils/shared_completion.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

class QNetworkAccessManager;

namespace lirva::host::update {

struct UpdaterConfig {
    QUrl feedUrl;
    // The raw 32-byte Ed25519 key packages are signed with.
    QByteArray publicKey;
    QString currentVersion;
    // Where packages are downloaded; made private to the user on start.
    QString downloadDirectory;
    // Background checks: the first a while after launch, then daily.
    qint64 firstCheckDelayMs = 60'000;
    qint64 checkIntervalMs = qint64(24) * 3600 * 1000;
};

struct UpdateCheckResult {
    enum class Outcome {
        UpToDate,
        UpdateReady,
        Failed
    };
    Outcome outcome = Outcome::UpToDate;
    std::optional<UpdateOffer> offer;
    std::optional<UpdateErrorKind> error;
    QString message;
};

// The updater of this program: reads the feed, and when it lists a newer
// version downloads the package into a private file, checks its Ed25519
// signature and only then offers it. A package that does not verify is
// deleted and never opened. One check runs at a time.
class Updater : public QObject {
    Q_OBJECT
public:
    // The collaborators outlive the updater.
    Updater(UpdaterConfig config, QNetworkAccessManager &network, utils::Scheduler &scheduler,
            UpdateUserDriver &userDriver, QObject *parent = nullptr);
    ~Updater() override;

    // Prepares the download folder, removes packages left from earlier runs
    // and schedules the background checks. A description when it cannot.
    [[nodiscard]] std::optional<QString> start();
    [[nodiscard]] bool isStarted() const { return m_started; }

    // The "check for updates" action: the user sees the outcome.
    void checkForUpdates();
    // One check; a check asked for while one runs joins it.
    [[nodiscard]] QCoro::Task<UpdateCheckResult> checkAsync(bool userInitiated);

    [[nodiscard]] bool isChecking() const { return m_checking; }
    [[nodiscard]] const std::optional<UpdateOffer> &offer() const { return m_offer; }

signals:
    // A check began (not one that joined a running check).
    void checkStarted();
    // The feed lists a newer version; its package download begins.
    void updateFound(const QString &version, const QString &displayVersion, qint64 size);
    // Bytes of the package written so far, of the size the feed announced.
    void downloadProgress(qint64 received, qint64 total);
    void checkFinished(const lirva::host::update::UpdateCheckResult &result);

private:
    [[nodiscard]] QCoro::Task<UpdateCheckResult> runCheckAsync();
    [[nodiscard]] QCoro::Task<UpdateOffer> downloadAsync(AppcastItem item);
    void report(const UpdateCheckResult &result);

    UpdaterConfig m_config;
    QNetworkAccessManager &m_network;
    utils::Scheduler &m_scheduler;
    UpdateUserDriver &m_userDriver;
    utils::Timer m_firstCheck;
    utils::Timer m_dailyCheck;
    bool m_started = false;
    bool m_checking = false;
    bool m_userWaiting = false;
    utils::SharedCompletion<UpdateCheckResult> m_running;
    std::optional<UpdateOffer> m_offer;
};

} // namespace lirva::host::update
