#pragma once

#include "host/update/update_user_driver.h"
#include "toolkit/method_channel.h"
#include "toolkit/value.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>

namespace lirva::toolkit {
class BinaryMessenger;
}

namespace lirva::host::update {

class Updater;
struct UpdateCheckResult;

// The updater as the application library sees it, over "/update". The host
// sends "status" with the whole state whenever it changes:
//   {"active", "status" ("idle", "checking", "available", "downloading",
//    "ready", "failed"), "version", "received", "total", "message"}.
// The app may call "state" (the same map), "check" (a check the user asked
// for) and "install" (opens the verified package that the updater itself
// offered; the app names no file). While the app listens it shows the
// updates; otherwise the fallback driver (the desktop's dialogs) does.
class UpdateChannel final
    : public QObject
    , public UpdateUserDriver {
    Q_OBJECT
public:
    UpdateChannel(toolkit::BinaryMessenger &messenger, std::shared_ptr<UpdateUserDriver> fallback,
                  QObject *parent = nullptr);
    ~UpdateChannel() override;

    // The running updater, or none when this copy does not update itself.
    void attach(Updater *updater);

    [[nodiscard]] toolkit::Value state() const;
    // Whether the application library handles "/update".
    [[nodiscard]] bool appListens() const;

    void showUpdateReady(const UpdateOffer &offer, const QString &currentVersion) override;
    void showUpToDate(const QString &currentVersion) override;
    void showCheckFailed(const QString &message) override;

private:
    void set(const QString &status);
    void onFinished(const UpdateCheckResult &result);
    void publish();

    toolkit::MethodChannel m_channel;
    std::shared_ptr<UpdateUserDriver> m_fallback;
    QPointer<Updater> m_updater;
    QString m_status = QStringLiteral("idle");
    QString m_version;
    qint64 m_received = 0;
    qint64 m_total = 0;
    QString m_message;
    // The last whole percent sent, so a large download sends about a hundred
    // updates, not one per network chunk.
    int m_sentPercent = -1;
};

} // namespace lirva::host::update
