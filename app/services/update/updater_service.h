#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

namespace lirva::toolkit {
class BinaryMessenger;
class MethodChannel;
} // namespace lirva::toolkit

namespace lirva::utils {
class Logger;
}

namespace lirva::app::services::update {

// Where the host's updater is with an update.
enum class UpdateStatus {
    idle,
    checking,
    // The feed lists a newer version; its download is about to start.
    available,
    downloading,
    // Downloaded and its signature verified.
    readyToInstall,
    failed
};

// What the host last said about its updater.
struct UpdateProgress {
    // The host updates this copy itself.
    bool active = false;
    UpdateStatus status = UpdateStatus::idle;
    // The version found, as the user is shown it.
    QString version;
    qint64 received = 0;
    qint64 total = 0;
    // Why the last check failed.
    QString message;

    // The part of the package downloaded, 0 to 1.
    [[nodiscard]] double fraction() const;

    friend bool operator==(const UpdateProgress &, const UpdateProgress &) = default;
};

// The app's view of the host's signed updater, over the "/update" channel:
// the host checks, downloads and verifies; this service follows it, and asks
// it to check again or to open the verified package.
class UpdaterService final : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] static UpdaterService &instance();

    [[nodiscard]] bool isActive() const { return m_progress.active; }
    [[nodiscard]] const UpdateProgress &progress() const { return m_progress; }

    // Follows the host on `messenger` (and asks where it is now); replaces
    // an earlier messenger.
    void attach(toolkit::BinaryMessenger &messenger);
    void detach();

    // A check the user asked for.
    void checkForUpdates();
    // Opens the package the host verified.
    void install();

    // Takes a new state (what the host reported).
    void apply(const UpdateProgress &progress);

signals:
    void statusChanged(lirva::app::services::update::UpdateStatus status);
    void progressChanged(double fraction);
    void changed(const lirva::app::services::update::UpdateProgress &progress);
    // The host could not open the verified package (it is gone).
    void installFailed();

private:
    UpdaterService();
    ~UpdaterService() override;

    std::unique_ptr<toolkit::MethodChannel> m_channel;
    UpdateProgress m_progress;
    utils::Logger *m_logger;
};

} // namespace lirva::app::services::update
