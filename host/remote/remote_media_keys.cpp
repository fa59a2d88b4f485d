/*
 * Decides when media keys are captured and turns captured presses into commands for the app. An
 * "update" replaces m_state, and evaluate() then starts or stops the monitor from that state, the
 * active application and the access right. Events from the monitor come back through
 * handleEvent(), which returns an event to pass it on or none to consume it. evaluate() and
 * handleEvent() both read the wanted binding from m_state, so they follow the latest update.
 */
#include "host/remote/remote_media_keys.h"

#include "toolkit/channels/remote_control_methods.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

namespace lirva::host::remote {

namespace rc = toolkit::channels::remote_controls;

namespace {

Q_LOGGING_CATEGORY(lcRemoteMediaKeys, "lirva.host.RemoteMediaKeys")

using toolkit::Value;

} // namespace

RemoteMediaKeys::RemoteMediaKeys(RemoteMediaKeysDeps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)) {}

RemoteMediaKeys::~RemoteMediaKeys() {
    if (m_deps.monitor) {
        // Stops the events while the members that the handler reaches still exist.
        m_deps.monitor->stop();
    }
}

toolkit::MethodResult RemoteMediaKeys::handleCall(const toolkit::MethodCall &call) {
    if (call.method == QLatin1String(rc::kUpdate)) {
        // Rejected before anything is stored, so the earlier state and capture stay as they were.
        if (!call.arguments.is_object()) {
            return toolkit::MethodError{QStringLiteral("invalidArguments"),
                                        QStringLiteral("Expected remote control state"), nullptr};
        }
        // Replaced as a whole, not merged: an update that leaves out "enabled" or "binding" ends
        // the capture.
        m_state = call.arguments;
        // Runs before the reply is built, so the reply carries the status that this update led to.
        evaluate();
        // What the monitor publishes (playing, title) may have changed.
        if (m_deps.monitor) {
            m_deps.monitor->stateChanged();
        }
        return Value(toolkit::toStdString(m_captureStatus));
    }
    if (call.method == QLatin1String(rc::kAccessibilityPermission)) {
        return Value(m_deps.hasAccess());
    }
    if (call.method == QLatin1String(rc::kOpenAccessibilitySettings)) {
        return Value(openAccessibilitySettings());
    }
    return toolkit::NotImplemented{};
}

std::optional<QString> RemoteMediaKeys::wantedBinding() const {
    const auto enabled = m_state.find(rc::kEnabledKey);
    const auto binding = m_state.find(rc::kBindingKey);
    // "enabled" must be a real boolean and "binding" a string; an empty string still counts as a
    // binding.
    if (enabled == m_state.end() || !enabled->is_boolean() || !enabled->get<bool>() ||
        binding == m_state.end() || !binding->is_string()) {
        return std::nullopt;
    }
    return toolkit::toQString(binding->get<std::string>());
}

void RemoteMediaKeys::evaluate() {
    // Tested before access, so the user is not asked for permission until the app wants the keys
    // and is active.
    if (!wantedBinding() || !m_deps.isActive()) {
        m_deps.monitor->stop();
        setCaptureStatus(QString::fromLatin1(kInactive));
        return;
    }
    if (!m_deps.hasAccess()) {
        m_deps.monitor->stop();
        setCaptureStatus(QString::fromLatin1(kPermissionRequired));
        // Access is requested at most once per object. The flag is shared with
        // openAccessibilitySettings(), so repeated evaluations do not ask again.
        if (!m_requestedAccess) {
            m_requestedAccess = true;
            m_deps.requestAccess();
        }
        return;
    }
    // A running monitor needs no restart for a new binding, because handleEvent() looks the
    // binding up for each event.
    if (m_deps.monitor->isRunning()) {
        setCaptureStatus(QString::fromLatin1(kMonitoring));
        return;
    }
    const QPointer<RemoteMediaKeys> self(this);
    const bool started =
        m_deps.monitor->start([self](const MediaKeyEvent &event) -> std::optional<MediaKeyEvent> {
            // An event that arrives after this object is gone is passed on unconsumed.
            if (!self) {
                return event;
            }
            // Activity is asked again per event, so keys pass through once the program is
            // inactive, even if evaluate() has not yet run.
            return self->handleEvent(event, self->m_deps.isActive());
        });
    setCaptureStatus(QString::fromLatin1(started ? kMonitoring : kUnavailable));
}

bool RemoteMediaKeys::openAccessibilitySettings() {
    if (!m_deps.hasAccess() && !m_requestedAccess) {
        m_requestedAccess = true;
        m_deps.requestAccess();
    }
    if (m_deps.accessibilitySettingsUrl.isEmpty()) {
        return false;
    }
    return m_deps.openURL(m_deps.accessibilitySettingsUrl);
}

std::optional<MediaKeyEvent> RemoteMediaKeys::handleEvent(const MediaKeyEvent &event, bool active) {
    if (!active) {
        return event;
    }
    const std::optional<QString> binding = wantedBinding();
    if (!binding) {
        return event;
    }
    if (event.type != MediaKeyEvent::kSystemDefinedType ||
        event.subtype != MediaKeyEvent::kAuxControlButtonsSubtype) {
        return event;
    }
    const std::optional<QString> action = actionForKey(event.keyCode());
    if (!action) {
        return event;
    }
    const bool isVolume =
        *action == QLatin1String("volumeUp") || *action == QLatin1String("volumeDown");
    const bool keyDown = event.keyState() == MediaKeyEvent::kKeyDown;
    // Holding volume up sends a command for the first key down and for each repeat; holding play
    // sends one for the first key down only.
    const bool commands = keyDown && (isVolume || !event.isRepeat());
    if (!commands) {
        // Repeats and key ups of a mapped key are consumed without a command, so others do not see
        // part of a press.
        return std::nullopt;
    }
    // Both Shift and Option must be held; either one alone leaves "fine" false.
    const bool fine = (event.modifierFlags & MediaKeyEvent::kShiftFlag) != 0 &&
                      (event.modifierFlags & MediaKeyEvent::kOptionFlag) != 0;
    ++m_commandCount;
    Value command = Value::object();
    command[rc::kBindingKey] = toolkit::toStdString(*binding);
    command[rc::kActionKey] = toolkit::toStdString(*action);
    command[rc::kFineKey] = fine;
    m_deps.send(command);
    return std::nullopt;
}

std::optional<QString> RemoteMediaKeys::actionForKey(int keyCode) {
    switch (keyCode) {
    case media_key::kSoundUp:
        return QString::fromLatin1(rc::kVolumeUp);
    case media_key::kSoundDown:
        return QString::fromLatin1(rc::kVolumeDown);
    case media_key::kMute:
        return QString::fromLatin1(rc::kMute);
    case media_key::kPlay:
        return QString::fromLatin1(rc::kTogglePlayPause);
    case media_key::kNext:
    // Fast and rewind keys act as next and previous.
    case media_key::kFast:
        return QString::fromLatin1(rc::kNext);
    case media_key::kPrevious:
    case media_key::kRewind:
        return QString::fromLatin1(rc::kPrevious);
    default:
        // With no action for the key, handleEvent() passes the event on.
        return std::nullopt;
    }
}

void RemoteMediaKeys::setCaptureStatus(const QString &status) {
    // evaluate() may reach the same status many times, but only a change is logged and sent. As
    // the status starts as inactive, a first evaluation that ends there sends nothing.
    if (status == m_captureStatus) {
        return;
    }
    // Stored before onStatus runs, so captureStatus() already gives the new value inside that
    // callback.
    m_captureStatus = status;
    qCInfo(lcRemoteMediaKeys).noquote() << "Remote hardware capture:" << status;
    m_deps.onStatus(status);
}

} // namespace lirva::host::remote
