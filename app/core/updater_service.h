#pragma once

#include <QtCore/QObject>

namespace lirva::utils {
class Logger;
}

namespace lirva::app::core {

// The states an update can be in; nothing in the application library
// produces them: the host carries out software updates.
enum class UpdateStatus {
    idle,
    checking,
    available,
    downloading,
    readyToInstall,
    failed
};

// A process-wide service made on first use. Its two streams (status and
// progress) exist for screens that may listen; the library neither sends
// into them nor listens itself.
class UpdaterService final : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] static UpdaterService &instance();

    [[nodiscard]] bool isActive() const { return m_active; }

signals:
    void statusChanged(lirva::app::core::UpdateStatus status);
    void progressChanged(double fraction);

private:
    UpdaterService();

    bool m_active = false;
    utils::Logger *m_logger;
};

} // namespace lirva::app::core
