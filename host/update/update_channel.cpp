/*
 * Mirrors the updater's progress to the application library and stands between the updater and the
 * desktop's dialogs. Signals from the attached updater change the stored state, and publish()
 * sends the whole map, so the app needs no history to understand a message. Calls from the app
 * come in through the handler set in the constructor. As a user driver the class shows nothing
 * itself: it hands an event to the fallback only while the app has no handler for the channel.
 */
#include "host/update/update_channel.h"

#include "host/update/updater.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/channel_names.h"

#include <QtCore/QFile>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

namespace lirva::host::update {

UpdateChannel::UpdateChannel(toolkit::BinaryMessenger &messenger,
                             std::shared_ptr<UpdateUserDriver> fallback, QObject *parent)
    : QObject(parent)
    , m_channel(messenger, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kUpdate))
    , m_fallback(std::move(fallback)) {
    m_channel.setMethodCallHandler([this](const toolkit::MethodCall &call,
                                          std::shared_ptr<toolkit::MethodResponder> responder) {
        if (call.method == QStringLiteral("state")) {
            responder->respond(state());
        } else if (call.method == QStringLiteral("check")) {
            // m_updater empties itself when the updater is destroyed, so this test covers that
            // case as well as no updater attached. If no check is running, checkForUpdates emits
            // checkStarted before it returns, so "checking" is sent ahead of this answer.
            if (m_updater) {
                m_updater->checkForUpdates();
            }
            responder->respond(toolkit::Value(m_updater != nullptr));
        } else if (call.method == QStringLiteral("install")) {
            // Only the package the updater verified, never a path from
            // the other side.
            const bool ready =
                m_updater && m_updater->offer() && QFile::exists(m_updater->offer()->packagePath);
            if (ready) {
                QDesktopServices::openUrl(QUrl::fromLocalFile(m_updater->offer()->packagePath));
            }
            responder->respond(toolkit::Value(ready));
        } else {
            responder->respond(toolkit::NotImplemented{});
        }
    });
}

UpdateChannel::~UpdateChannel() {
    // The handler captures this, so it must not stay registered once the object is gone.
    m_channel.clearMethodCallHandler();
}

void UpdateChannel::attach(Updater *updater) {
    // Without this the former updater would still write into the state, and attaching the same one
    // twice would run each slot twice.
    if (m_updater) {
        disconnect(m_updater, nullptr, this, nullptr);
    }
    m_updater = updater;
    if (updater != nullptr) {
        connect(updater, &Updater::checkStarted, this, [this] {
            m_message.clear();
            set(QStringLiteral("checking"));
        });
        connect(updater, &Updater::updateFound, this,
                [this](const QString &, const QString &displayVersion, qint64 size) {
                    m_version = displayVersion;
                    m_received = 0;
                    m_total = size;
                    set(QStringLiteral("available"));
                });
        connect(updater, &Updater::downloadProgress, this, [this](qint64 received, qint64 total) {
            m_received = received;
            m_total = total;
            // Whole percent, rounded down: 1500 of 4000 bytes gives 37. A total of 0 gives 0
            // instead of a division by zero.
            const int percent = total > 0 ? static_cast<int>(received * 100 / total) : 0;
            // Only repeats within one download are held back. The first progress after "available"
            // goes out even if m_sentPercent holds the same number from an earlier download. The
            // byte counts are stored before this test, so state() has them either way.
            if (m_status == QStringLiteral("downloading") && percent == m_sentPercent) {
                return;
            }
            m_sentPercent = percent;
            set(QStringLiteral("downloading"));
        });
        connect(updater, &Updater::checkFinished, this,
                [this](const UpdateCheckResult &result) { onFinished(result); });
    }
    // Runs for a null updater too, which is how the app learns that "active" has become false.
    publish();
}

toolkit::Value UpdateChannel::state() const {
    toolkit::Value map = toolkit::Value::object();
    map["active"] = m_updater != nullptr;
    map["status"] = toolkit::toStdString(m_status);
    map["version"] = toolkit::toStdString(m_version);
    map["received"] = m_received;
    map["total"] = m_total;
    map["message"] = toolkit::toStdString(m_message);
    return map;
}

bool UpdateChannel::appListens() const {
    const toolkit::BinaryMessenger &messenger = m_channel.messenger();
    return messenger.peer() != nullptr && messenger.peer()->hasHandler(m_channel.name());
}

void UpdateChannel::set(const QString &status) {
    m_status = status;
    publish();
}

void UpdateChannel::onFinished(const UpdateCheckResult &result) {
    switch (result.outcome) {
    case UpdateCheckResult::Outcome::UpdateReady:
        m_version = result.offer->displayVersion;
        // Closes the gap between the last progress signal and the total.
        m_received = m_total;
        m_message.clear();
        set(QStringLiteral("ready"));
        break;
    case UpdateCheckResult::Outcome::UpToDate:
        m_message.clear();
        set(QStringLiteral("idle"));
        break;
    case UpdateCheckResult::Outcome::Failed:
        m_message = result.message;
        set(QStringLiteral("failed"));
        break;
    }
}

void UpdateChannel::publish() {
    m_channel.invokeMethod(QStringLiteral("status"), state());
}

void UpdateChannel::showUpdateReady(const UpdateOffer &offer, const QString &currentVersion) {
    // A listening app gets the news from "status", so the dialog would be a second notice of the
    // same event.
    if (!appListens() && m_fallback) {
        m_fallback->showUpdateReady(offer, currentVersion);
    }
}

void UpdateChannel::showUpToDate(const QString &currentVersion) {
    if (!appListens() && m_fallback) {
        m_fallback->showUpToDate(currentVersion);
    }
}

void UpdateChannel::showCheckFailed(const QString &message) {
    if (!appListens() && m_fallback) {
        m_fallback->showCheckFailed(message);
    }
}

} // namespace lirva::host::update
