/*
 * Mirrors the host's update state over a method channel and sends the app's requests back to the
 * host. State arrives in two ways, pushed by "status" calls and fetched by one "state" call on
 * attach. Both pass through progressOf, which rejects unreadable maps, and then apply, which
 * stores the state and emits signals for what changed. Requests need a channel, so checkForUpdates
 * and install do nothing before attach or after detach.
 */
#include "app/services/update/updater_service.h"

#include "toolkit/binary_messenger.h"
#include "toolkit/channel_names.h"
#include "toolkit/method_channel.h"
#include "utils/logger_di.h"

#include <algorithm>
#include <optional>

namespace lirva::app::services::update {

namespace {

constexpr auto kTag = "UpdaterService";

// An unknown name gives nothing, which makes progressOf reject the whole map, so the current state
// stays.
std::optional<UpdateStatus> statusNamed(const std::string &name) {
    if (name == "idle") {
        return UpdateStatus::idle;
    }
    if (name == "checking") {
        return UpdateStatus::checking;
    }
    if (name == "available") {
        return UpdateStatus::available;
    }
    if (name == "downloading") {
        return UpdateStatus::downloading;
    }
    if (name == "ready") {
        return UpdateStatus::readyToInstall;
    }
    if (name == "failed") {
        return UpdateStatus::failed;
    }
    return std::nullopt;
}

// A missing, non-integer or negative count becomes 0, so the progress arithmetic gets no negative
// size.
qint64 countOf(const toolkit::Value &map, const char *key) {
    const auto it = map.find(key);
    if (it == map.end() || !it->is_number_integer()) {
        return 0;
    }
    return std::max<qint64>(0, it->get<qint64>());
}

QString textOf(const toolkit::Value &map, const char *key) {
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? toolkit::toQString(it->get<std::string>())
                                              : QString();
}

// The host's state map; none when it is not one.
std::optional<UpdateProgress> progressOf(const toolkit::Value &map) {
    if (!map.is_object()) {
        return std::nullopt;
    }
    const auto status = map.find("status");
    // Only the status is mandatory; the other fields fall back to false, an empty string or 0.
    if (status == map.end() || !status->is_string()) {
        return std::nullopt;
    }
    const std::optional<UpdateStatus> known = statusNamed(status->get<std::string>());
    if (!known) {
        return std::nullopt;
    }
    UpdateProgress progress;
    const auto active = map.find("active");
    progress.active = active != map.end() && active->is_boolean() && active->get<bool>();
    progress.status = *known;
    progress.version = textOf(map, "version");
    progress.total = countOf(map, "total");
    // Capped at the total, which keeps the fraction between 0 and 1: 150 received of 100 becomes
    // 100, and a missing total makes this 0 as well.
    progress.received = std::min(countOf(map, "received"), progress.total);
    progress.message = textOf(map, "message");
    return progress;
}

} // namespace

double UpdateProgress::fraction() const {
    // A total of 0 gives 0.0 instead of a division by zero; 50 of 200 gives 0.25.
    return total > 0 ? static_cast<double>(received) / static_cast<double>(total) : 0.0;
}

UpdaterService::UpdaterService()
    : m_logger(&utils::LoggerDi::logger(QStringLiteral("UpdaterService"))) {}

UpdaterService::~UpdaterService() = default;

UpdaterService &UpdaterService::instance() {
    static UpdaterService service;
    return service;
}

void UpdaterService::attach(toolkit::BinaryMessenger &messenger) {
    // Drops an earlier channel and its handler, so a repeated attach starts again from the default
    // state.
    detach();
    m_channel = std::make_unique<toolkit::MethodChannel>(
        messenger, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kUpdate));
    m_channel->setMethodCallHandler([this](const toolkit::MethodCall &call,
                                           std::shared_ptr<toolkit::MethodResponder> responder) {
        if (call.method == QStringLiteral("status")) {
            if (const auto progress = progressOf(call.arguments)) {
                apply(*progress);
            } else {
                m_logger->w(QStringLiteral("Unreadable update status"), QString::fromLatin1(kTag));
            }
            // The host gets its answer even when the map was unreadable.
            responder->respond(toolkit::Value());
            return;
        }
        responder->respond(toolkit::NotImplemented{});
    });
    // Where the host is now: a check may have begun before the app listened.
    const QPointer<UpdaterService> self(this);
    m_channel->invokeMethod(QStringLiteral("state"), toolkit::Value(),
                            [self](const toolkit::MethodResult &result) {
                                // The pointer is null if the service was destroyed before the
                                // reply came.
                                if (!self) {
                                    return;
                                }
                                // Another kind of result, or an unreadable map, leaves the state
                                // as it was.
                                if (const auto *value = std::get_if<toolkit::Value>(&result)) {
                                    if (const auto progress = progressOf(*value)) {
                                        self->apply(*progress);
                                    }
                                }
                            });
}

void UpdaterService::detach() {
    if (m_channel) {
        m_channel->clearMethodCallHandler();
        m_channel.reset();
    }
    // Going back to the default state through apply also tells listeners, unless the state was
    // already the default.
    apply(UpdateProgress{});
}

void UpdaterService::checkForUpdates() {
    if (m_channel) {
        // The reply is not looked at; state changes come in through "status" calls.
        m_channel->invokeMethod(QStringLiteral("check"), toolkit::Value());
    }
}

void UpdaterService::install() {
    if (!m_channel || m_progress.status != UpdateStatus::readyToInstall) {
        return;
    }
    const QPointer<UpdaterService> self(this);
    m_channel->invokeMethod(
        QStringLiteral("install"), toolkit::Value(), [self](const toolkit::MethodResult &result) {
            const auto *value = std::get_if<toolkit::Value>(&result);
            // Only a boolean true counts as opened; an error result or another value leads to
            // installFailed.
            const bool opened = value != nullptr && value->is_boolean() && value->get<bool>();
            if (self && !opened) {
                self->m_logger->w(QStringLiteral("The update did not open"),
                                  QString::fromLatin1(kTag));
                emit self->installFailed();
            }
        });
}

void UpdaterService::apply(const UpdateProgress &progress) {
    if (progress == m_progress) {
        return;
    }
    // The old state is copied and the new one stored before the signals, so a slot that reads the
    // service sees the new state while the comparisons still have the old one.
    const UpdateProgress before = m_progress;
    m_progress = progress;
    if (before.status != progress.status) {
        m_logger->i(QStringLiteral("Update status %1").arg(static_cast<int>(progress.status)),
                    QString::fromLatin1(kTag));
        emit statusChanged(progress.status);
    }
    // Going from 50 to 100 of 200 in the same status emits progressChanged with 0.5 and then
    // changed, but no statusChanged.
    if (before.fraction() != progress.fraction()) {
        emit progressChanged(progress.fraction());
    }
    emit changed(m_progress);
}

} // namespace lirva::app::services::update
