/*
 * Keeps the output volume of a shared session in step between the host, whose output it is, and
 * remote-only participants, who steer it through the backend. User changes, coordinator states and
 * volume events mostly just record what is wanted and schedule a timer. One run at a time then
 * works in a fixed order: local change, fetch, expiry, and last either sending a command or
 * applying and reporting one. Backend states enter through accept, which filters them by session,
 * generation and revision. What is held belongs to one session key, and a run that finds the key
 * changed after a wait stops by throwing. Nothing is scheduled before start or after dispose.
 */
#include "app/shared_playback/shared_volume_controller.h"

#include "app/services/network/realtime/realtime_client.h"
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "app/shared_playback/shared_playback_coordinator_support.h"
#include "app/shared_playback/shared_playback_http_exception.h"
#include "utils/spawn.h"

#include <QtCore/QDateTime>
#include <QtCore/QUuid>

#include <cmath>

namespace lirva::app::shared_playback {

namespace common = services::common;

namespace {

// A run that outlived its session ends quietly.
class SharedVolumeSessionChanged : public std::runtime_error {
public:
    // Thrown by the checks after a wait, so it unwinds nested steps up to run, which catches it
    // without counting a failure.
    SharedVolumeSessionChanged() : std::runtime_error("shared volume session changed") {}
};

// A missing key and a value of another type, JSON null included, both read as no text.
std::optional<QString> volumeText(const Json &object, const char *key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(found->get<std::string>());
}

// Reads through a double and cuts the fraction towards zero, so 7.9 gives 7 and a missing or
// non-numeric value gives 0. The 9.0e18 bound keeps the cast inside qint64, whose limit is about
// 9.22e18; anything beyond it also gives 0.
qint64 volumeInteger(const Json &object, const char *key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number()) {
        return 0;
    }
    const double number = found->get<double>();
    return std::isfinite(number) && std::fabs(number) < 9.0e18 ? qint64(std::trunc(number)) : 0;
}

// Empty means the change does not concern the volume, which must stay distinct from a wanted
// volume of 0.0.
std::optional<double> volumeReal(const Json &object, const char *key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number()) {
        return std::nullopt;
    }
    return found->get<double>();
}

std::optional<bool> volumeFlag(const Json &object, const char *key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_boolean()) {
        return std::nullopt;
    }
    return found->get<bool>();
}

// A malformed output becomes no output, so the rest of the state around it can still be used
// instead of the whole run failing.
std::optional<common::AudioOutputVolume> volumeOutputOf(const Json &value) {
    try {
        return common::AudioOutputVolume::fromJson(value);
    } catch (const common::OutputVolumeFormatError &) {
        return std::nullopt;
    }
}

} // namespace

// Can be empty although pendingCommand is set, when the wrapper holds no command object. The host
// then has nothing to apply, while runs go on fetching because pendingCommand itself is still
// there.
std::optional<Json> HostVolumeState::command() const {
    if (!pendingCommand) {
        return std::nullopt;
    }
    const auto found = pendingCommand->find("command");
    if (found == pendingCommand->end() || !found->is_object()) {
        return std::nullopt;
    }
    return *found;
}

// The expiry lies beside the command in the wrapper, not inside it. Missing or unreadable text
// gives no value, which applyAndReport treats like a command that has already expired.
std::optional<qint64> HostVolumeState::expiresAtMs() const {
    if (!pendingCommand) {
        return std::nullopt;
    }
    const std::optional<QString> text = volumeText(*pendingCommand, "expiresAtUtc");
    if (!text) {
        return std::nullopt;
    }
    const QDateTime at = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!at.isValid()) {
        return std::nullopt;
    }
    return at.toMSecsSinceEpoch();
}

// Does not throw on odd field types: each falls back to its empty value, and a non-object gives a
// default state. Whether the result is usable is decided later by accept, which compares session
// id and generation.
HostVolumeState HostVolumeState::fromJson(const Json &json) {
    HostVolumeState state;
    if (!json.is_object()) {
        return state;
    }
    state.sessionId = volumeText(json, "sessionId").value_or(QString());
    state.generation = volumeInteger(json, "generation");
    state.revision = volumeInteger(json, "revision");
    if (const auto output = json.find("output"); output != json.end() && output->is_object()) {
        state.output = volumeOutputOf(*output);
    }
    if (const auto pending = json.find("pendingCommand");
        pending != json.end() && pending->is_object()) {
        state.pendingCommand = *pending;
    }
    state.sourceCommandId = volumeText(json, "sourceCommandId");
    state.errorCode = volumeText(json, "errorCode");
    return state;
}

// Adapts the application's output to the interface the controller works with and passes its change
// signal on. Only a pointer is kept, so the output must outlive this object.
OutputVolumeLocalOutput::OutputVolumeLocalOutput(common::OutputVolume &output, QObject *parent)
    : SharedVolumeLocalOutput(parent), m_output(&output) {
    QObject::connect(m_output, &common::OutputVolume::valueChanged, this,
                     &SharedVolumeLocalOutput::valueChanged);
}

std::optional<common::AudioOutputVolume> OutputVolumeLocalOutput::value() const {
    return m_output->value();
}

QCoro::Task<void> OutputVolumeLocalOutput::start() {
    return m_output->start();
}

QCoro::Task<std::optional<common::AudioOutputVolume>> OutputVolumeLocalOutput::refresh() {
    return m_output->refresh();
}

QCoro::Task<common::AudioOutputVolume> OutputVolumeLocalOutput::set(QString outputId,
                                                                    std::optional<double> volume,
                                                                    std::optional<bool> muted) {
    return m_output->set(std::move(outputId), volume, muted);
}

// Keeps unowned pointers to the coordinator, the local output and the scheduler, which must all
// outlive the controller. No signal is connected until start.
SharedVolumeController::SharedVolumeController(SharedPlaybackCoordinator &coordinator,
                                               SharedVolumeLocalOutput &local,
                                               utils::Scheduler &scheduler, QObject *parent)
    : common::SharedVolumeController(parent)
    , m_coordinator(&coordinator)
    , m_local(&local)
    , m_scheduler(&scheduler)
    , m_timer(scheduler) {}

// A run still suspended here is not cancelled; when it resumes it finds its QPointer cleared and
// leaves without touching the object.
SharedVolumeController::~SharedVolumeController() {
    dispose();
}

// The guard keeps a second call from connecting the signals twice, and a disposed controller
// cannot be started again. The flag has to be set before the steps below, since schedule does
// nothing without it.
void SharedVolumeController::start() {
    if (m_started || m_disposed) {
        return;
    }
    m_started = true;
    QObject::connect(m_local, &SharedVolumeLocalOutput::valueChanged, this, [this]() {
        // The host has to report its own change to the session. A remote-only participant shows
        // the host's output, so a change of its own device is no news to its listeners.
        if (m_coordinator->context() && isHost()) {
            schedule();
        }
        if (!remoteOnly()) {
            notify();
        }
    });
    utils::spawn(m_local->start());
    QObject::connect(m_coordinator, &SharedPlaybackCoordinator::states, this,
                     [this](const SharedPlaybackViewState &) { checkSession(); });
    QObject::connect(m_coordinator, &SharedPlaybackCoordinator::volumeEvents, this,
                     [this](const std::optional<Json> &event) { onVolumeEvent(event); });
    // Picks up a session that was joined before the signals were connected.
    checkSession();
}

void SharedVolumeController::dispose() {
    if (m_disposed) {
        return;
    }
    // Set first, because schedule, notify and the checks inside a running coroutine all go by this
    // flag.
    m_disposed = true;
    m_timer.stop();
    QObject::disconnect(m_local, nullptr, this, nullptr);
    QObject::disconnect(m_coordinator, nullptr, this, nullptr);
}

bool SharedVolumeController::isHost() const {
    const ShareSessionContextPtr &context = m_coordinator->context();
    return context && context->capabilities.isHost;
}

bool SharedVolumeController::remoteOnly() const {
    const ShareSessionContextPtr &context = m_coordinator->context();
    return context && !context->capabilities.isHost &&
           context->localPlaybackMode == SharedPlaybackLocalMode::remoteOnly;
}

// The snapshot's generation wins over the context's, which serves only until there is a snapshot;
// with neither the answer is 0.
qint64 SharedVolumeController::generation() const {
    if (const PlaybackSnapshotPtr &snapshot = m_coordinator->snapshot()) {
        return snapshot->generation;
    }
    const ShareSessionContextPtr &context = m_coordinator->context();
    return context ? context->generation : 0;
}

// Needs the subscription, a connected link and a status other than hostUnavailable. It gates the
// backend steps of the host itself as well as those of a remote-only participant.
bool SharedVolumeController::hostAvailable() const {
    return m_coordinator->isSubscribed() &&
           m_coordinator->connectionState() ==
               services::network::realtime::RealtimeClientState::Connected &&
           m_coordinator->status() != SharedPlaybackUiStatus::hostUnavailable;
}

// Outside remote-only mode the user controls the local output, so no session condition applies.
// Past the first test the context is known to exist, because remoteOnly is true only with one.
bool SharedVolumeController::canControl() const {
    if (!remoteOnly()) {
        return true;
    }
    return m_coordinator->context()->capabilities.canControl && hostAvailable() && m_state &&
           m_state->generation == generation();
}

// A remote-only participant sees the host's last accepted output, and nothing until a state has
// arrived; everyone else sees the local device.
std::optional<common::AudioOutputVolume> SharedVolumeController::output() const {
    if (!remoteOnly()) {
        return m_local->value();
    }
    return m_state ? m_state->output : std::nullopt;
}

// Looks from the newest change to the oldest: queued, being sent, then sent and awaiting its
// result. The first one found decides even if it names no volume, so a queued mute gives an empty
// answer while a volume of 0.4 is on its way.
std::optional<double> SharedVolumeController::desiredVolume() const {
    for (const std::optional<Json> *change : {&m_queued, &m_outgoing}) {
        if (*change) {
            if (const std::optional<double> volume = volumeReal(**change, "volume")) {
                return volume;
            }
            return std::nullopt;
        }
    }
    // The remembered value outlives its command, so it counts only while m_commandId says that one
    // is still open.
    return m_commandId ? m_commandVolume : std::nullopt;
}

std::optional<bool> SharedVolumeController::desiredMuted() const {
    for (const std::optional<Json> *change : {&m_queued, &m_outgoing}) {
        if (*change) {
            return volumeFlag(**change, "muted");
        }
    }
    return m_commandId ? m_commandMuted : std::nullopt;
}

bool SharedVolumeController::pending() const {
    return m_queued || m_outgoing || m_commandId;
}

// Ignores NaN, infinities and values outside 0.0 to 1.0, as well as outputs whose volume cannot be
// set.
void SharedVolumeController::setVolume(double volume) {
    const std::optional<common::AudioOutputVolume> target = output();
    if (!std::isfinite(volume) || volume < 0.0 || volume > 1.0 || !canControl() || !target ||
        !target->canSetVolume) {
        return;
    }
    queueChange(Json{{"volume", volume}});
}

void SharedVolumeController::setMuted(bool muted) {
    const std::optional<common::AudioOutputVolume> target = output();
    if (!canControl() || !target || !target->canMute) {
        return;
    }
    queueChange(Json{{"muted", muted}});
}

// Merges into a change already queued for the same output: volume 0.3 followed by a mute is sent
// as one change with both fields, and a repeated field takes the later value. A change queued for
// another output is replaced, so its values never carry over to a different device.
void SharedVolumeController::queueChange(Json change) {
    const std::optional<common::AudioOutputVolume> target = output();
    if (!target || !target->outputId) {
        return;
    }
    const std::string outputId = target->outputId->toStdString();
    Json next = Json::object();
    if (m_queued && volumeText(*m_queued, "outputId") == *target->outputId) {
        next = *m_queued;
    }
    next["outputId"] = outputId;
    for (auto it = change.begin(); it != change.end(); ++it) {
        next[it.key()] = it.value();
    }
    m_queued = std::move(next);
    // A new wish of the user clears the old error and gets the full number of attempts again.
    m_error.reset();
    m_failures = 0;
    notify();
    // A dragged slider sends only its last value.
    schedule(kDebounceMs);
}

// In remote-only mode the reading comes from the backend, through a scheduled run. Otherwise the
// local device is read directly, and a failure there shows up as an error.
void SharedVolumeController::refreshOutput() {
    m_error.reset();
    m_failures = 0;
    if (remoteOnly()) {
        m_refresh = true;
        schedule();
    } else {
        QPointer<SharedVolumeController> self(this);
        // The lambda takes what it needs as parameters, which are copied into the coroutine's
        // frame. Captures would live in the closure, which is gone once this function returns.
        auto reread = [](QPointer<SharedVolumeController> controller,
                         SharedVolumeLocalOutput *local) -> QCoro::Task<void> {
            try {
                (void)co_await local->refresh();
            } catch (...) {
                if (controller && !controller->m_disposed) {
                    controller->m_error = QStringLiteral("volume_unavailable");
                    controller->notify();
                }
            }
        };
        utils::spawn(reread(self, m_local));
    }
    notify();
}

// Clearing the failure count lets attempts resume after the limit was reached. A failed local
// reading is ignored here, unlike in refreshOutput.
void SharedVolumeController::appResumed() {
    m_refresh = true;
    m_failures = 0;
    auto reread = [](SharedVolumeLocalOutput *local) -> QCoro::Task<void> {
        try {
            (void)co_await local->refresh();
        } catch (...) {
        }
    };
    utils::spawn(reread(m_local));
    schedule();
}

// While a run is working, only a wish for another one is noted and the delay is dropped; run then
// schedules the follow-up itself with kRetryMs. This keeps two runs from overlapping.
void SharedVolumeController::schedule(qint64 delayMs) {
    if (!m_started || m_disposed) {
        return;
    }
    if (m_working) {
        m_rerun = true;
        return;
    }
    m_timer.startSingleShot(delayMs, this, [this]() { utils::spawn(run()); });
}

// A new connection or generation counts as a new session too: going from s1/c1/3 to s1/c1/4 drops
// what was held under the first key.
std::optional<QString> SharedVolumeController::sessionKey() const {
    const ShareSessionContextPtr &context = m_coordinator->context();
    if (!context) {
        return std::nullopt;
    }
    return context->sessionId + QLatin1Char('/') + context->connectionId + QLatin1Char('/') +
           QString::number(generation());
}

// Called for each coordinator state, so it acts only on differences from the last call: a changed
// key, or a host that went away or came back.
void SharedVolumeController::checkSession() {
    if (m_disposed) {
        return;
    }
    const std::optional<QString> key = sessionKey();
    if (key != m_sessionKey) {
        // Store the new key before anything else, since a suspended run compares its own key with
        // this one to see that it is outdated. The held state must go as well, or its revision
        // could make accept refuse the new session's first one.
        m_sessionKey = key;
        m_state.reset();
        m_queued.reset();
        m_outgoing.reset();
        m_applied.reset();
        m_commandId.reset();
        m_error.reset();
        m_failures = 0;
        m_refresh = true;
        schedule();
    }
    const bool available = hostAvailable();
    if (m_hostWasAvailable && !available) {
        // Changes are dropped, not held for a host that may not come back.
        m_queued.reset();
        m_outgoing.reset();
        m_commandId.reset();
    }
    if (!m_hostWasAvailable && available) {
        // The volume may have changed while the host was away, so the held state is fetched again.
        m_refresh = true;
        schedule();
    }
    m_hostWasAvailable = available;
    notify();
}

// An event with a payload is taken over at once. One without only says that something changed, so
// the next run has to fetch it.
void SharedVolumeController::onVolumeEvent(const std::optional<Json> &event) {
    if (event) {
        accept(HostVolumeState::fromJson(*event));
    } else {
        m_refresh = true;
    }
    schedule();
}

// Answers and events can overtake each other, so an older revision is dropped: with 7 held, 6 is
// ignored, while another 7 is accepted.
void SharedVolumeController::accept(const HostVolumeState &state) {
    const ShareSessionContextPtr &context = m_coordinator->context();
    if (!context || state.sessionId != context->sessionId || state.generation != generation() ||
        (m_state && state.revision < m_state->revision)) {
        return;
    }
    const std::optional<QString> heldOutput =
        m_state && m_state->output ? m_state->output->outputId : std::nullopt;
    const std::optional<QString> newOutput = state.output ? state.output->outputId : std::nullopt;
    // Changes aimed at the previous output are dropped when the host moves to another one or
    // reports none, so they cannot land on the wrong device.
    if (heldOutput && heldOutput != newOutput) {
        m_queued.reset();
        m_outgoing.reset();
        m_commandId.reset();
    }
    m_state = state;
    // A state naming the open command as its source settles it. Its error code replaces the
    // current error, and having none clears it.
    if (m_commandId && state.sourceCommandId == m_commandId) {
        m_error = state.errorCode;
        m_commandId.reset();
        m_outgoing.reset();
    }
    notify();
}

// Needs a joined context, which callers check beforehand. The answer sits in shared storage that
// the request holds too, so it does not depend on this coroutine's frame if the time limit strikes
// first.
QCoro::Task<Json> SharedVolumeController::call(QString method, QString path,
                                               std::optional<Json> body) {
    const ShareSessionContextPtr context = m_coordinator->context();
    const std::shared_ptr<SharedPlaybackBackend> api = m_coordinator->api();
    auto answer = std::make_shared<Json>();
    auto ask = [](std::shared_ptr<SharedPlaybackBackend> client, QString session, QString verb,
                  QString where, std::optional<Json> sent,
                  std::shared_ptr<Json> out) -> QCoro::Task<void> {
        *out = co_await client->volumeRequest(std::move(session), std::move(verb), std::move(where),
                                              std::move(sent));
    };
    co_await detail::sharedPlaybackWithin(
        m_scheduler, kRequestLimitMs, QStringLiteral("Shared volume request timed out"),
        ask(api, context->sessionId, std::move(method), std::move(path), std::move(body), answer));
    co_return *answer;
}

QCoro::Task<void> SharedVolumeController::run() {
    if (m_disposed || m_working) {
        co_return;
    }
    QPointer<SharedVolumeController> self(this);
    // Stays set across all waits of this run, which is what makes schedule defer instead of
    // starting a second one.
    m_working = true;
    m_rerun = false;
    const QString key = m_sessionKey.value_or(QString());
    // The exception is carried out of the handler so that the object's existence can be checked
    // before any member is touched.
    std::exception_ptr failure;
    try {
        co_await runSteps(key);
        if (self) {
            m_failures = 0;
        }
    } catch (const SharedVolumeSessionChanged &) {
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // A failure from an earlier session is not counted against the current one.
    if (failure && !m_disposed && m_sessionKey.value_or(QString()) == key) {
        ++m_failures;
        // The general code stands unless the backend gave a more precise one, which replaces it
        // below.
        m_error = QStringLiteral("volume_unavailable");
        m_refresh = true;
        try {
            std::rethrow_exception(failure);
        } catch (const SharedPlaybackHttpException &http) {
            if (http.errorCode()) {
                m_error = http.errorCode();
            }
            if (http.status() == 404) {
                // The session keeps no volume: no timed retries.
                m_state.reset();
                m_failures = kMaxFailures;
            } else if (http.status() == 409 && m_outgoing) {
                // A conflict means the command was built on an outdated state. Only the wanted
                // fields return to the queue, so the next run fetches first and then builds a
                // command with a new id and revision. A newer queued change takes precedence over
                // the refused one.
                if (!m_queued) {
                    Json again = Json::object();
                    for (const char *field : {"outputId", "volume", "muted"}) {
                        if (const auto found = m_outgoing->find(field);
                            found != m_outgoing->end()) {
                            again[field] = *found;
                        }
                    }
                    m_queued = std::move(again);
                }
                m_outgoing.reset();
            }
        } catch (...) {
        }
        // At the limit the waiting changes and a noted rerun are dropped, so timed retries end
        // until a new change, event, refresh or session starts them again.
        if (m_failures >= kMaxFailures) {
            m_queued.reset();
            m_outgoing.reset();
            m_commandId.reset();
            m_rerun = false;
        }
    }
    // Must be cleared before schedule below, which would otherwise only set m_rerun and start no
    // timer.
    m_working = false;
    if (m_disposed) {
        co_return;
    }
    notify();
    // A command still waiting at the backend keeps runs coming until a fetch shows it settled.
    const bool statePending = m_state && m_state->pendingCommand;
    const bool again =
        m_rerun || (m_failures < kMaxFailures &&
                    (m_refresh || m_queued || m_outgoing || m_commandId || statePending));
    const bool session = m_coordinator->context() && hostAvailable() && (isHost() || remoteOnly());
    // Without a reachable session only a queued change of the local output is worth another run.
    if (again && (session || (m_queued && !remoteOnly()))) {
        schedule(kRetryMs);
    }
}

// Each wait is followed by check before members are used again, because the controller may be gone
// or the session replaced by then. The check looks at self first for that reason.
QCoro::Task<void> SharedVolumeController::runSteps(QString key) {
    QPointer<SharedVolumeController> self(this);
    const auto check = [&self, this, &key]() {
        if (!self || m_disposed || m_sessionKey.value_or(QString()) != key) {
            throw SharedVolumeSessionChanged();
        }
    };
    // 1. A change of this computer's own output.
    if (!remoteOnly() && m_queued) {
        const Json change = *m_queued;
        // Taken out before the wait, so a change made meanwhile is queued afresh and not erased
        // with this one.
        m_queued.reset();
        SharedVolumeLocalOutput *const local = m_local;
        (void)co_await local->set(volumeText(change, "outputId").value_or(QString()),
                                  volumeReal(change, "volume"), volumeFlag(change, "muted"));
        check();
    }
    // 2. Only the host and a remote-only participant speak to the backend.
    const ShareSessionContextPtr context = m_coordinator->context();
    if (!context || !hostAvailable() || (!isHost() && !remoteOnly())) {
        co_return;
    }
    // 3. Refresh.
    if (m_refresh || m_commandId || (m_state && m_state->pendingCommand)) {
        // Cleared before the request, so a refresh asked for during it stays noted; a failed
        // request sets it again in run.
        m_refresh = false;
        const Json answer = co_await call(QStringLiteral("GET"), QStringLiteral("volume"));
        check();
        accept(HostVolumeState::fromJson(answer));
    }
    // 4. Expiry, on the monotonic clock.
    if (m_commandId && m_commandExpiresAtMs && m_scheduler->monotonicMs() > *m_commandExpiresAtMs) {
        m_commandId.reset();
        m_error = QStringLiteral("volume_command_expired");
    }
    // 5.
    if (!m_state) {
        co_return;
    }
    const std::optional<common::AudioOutputVolume> localOutput = m_local->value();
    const bool hostApplies = isHost() && localOutput && localOutput->canSetVolume;
    // A host whose output is unknown or cannot be set also goes this way, and sendRemoteCommand
    // returns at once because it is not remote-only.
    if (!hostApplies) {
        co_await sendRemoteCommand(key, context);
        co_return;
    }
    co_await applyAndReport(key, context, localOutput);
}

// 6. A remote-only participant sends its change as a command.
QCoro::Task<void> SharedVolumeController::sendRemoteCommand(QString key,
                                                            ShareSessionContextPtr context) {
    QPointer<SharedVolumeController> self(this);
    const auto check = [&self, this, &key]() {
        if (!self || m_disposed || m_sessionKey.value_or(QString()) != key) {
            throw SharedVolumeSessionChanged();
        }
    };
    // One command at a time: nothing is sent while the state shows one pending, whoever sent it,
    // or while the own one is open. The queued change stays and is looked at again in a later run.
    if (!remoteOnly() || !canControl() || m_state->pendingCommand || m_commandId ||
        (!m_queued && !m_outgoing)) {
        co_return;
    }
    // A command left over from a failed sending goes out again unchanged, with the same id; only
    // without one is the queue turned into a new command.
    if (!m_outgoing) {
        const Json change = *m_queued;
        m_queued.reset();
        const std::optional<QString> heldOutput =
            m_state->output ? m_state->output->outputId : std::nullopt;
        // The change was made for an output the host no longer reports, so it is dropped.
        if (!heldOutput || volumeText(change, "outputId") != heldOutput) {
            co_return;
        }
        Json outgoing{
            {"connectionId", context->connectionId.toStdString()},
            {"commandId", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
            {"generation", generation()},
            {"baseRevision", m_state->revision}};
        for (auto it = change.begin(); it != change.end(); ++it) {
            outgoing[it.key()] = it.value();
        }
        m_outgoing = std::move(outgoing);
    }
    // A copy, because an event or a new session may clear m_outgoing during the request. The two
    // values after it keep the wish visible once the command has left m_outgoing.
    const Json sent = *m_outgoing;
    m_commandVolume = volumeReal(sent, "volume");
    m_commandMuted = volumeFlag(sent, "muted");
    const Json answer =
        co_await call(QStringLiteral("POST"), QStringLiteral("volume/commands"), sent);
    check();
    // Set before accept, so that an answer already naming this command as its source settles it
    // right away.
    m_commandId = volumeText(sent, "commandId");
    m_commandExpiresAtMs = m_scheduler->monotonicMs() + kCommandLifeMs;
    m_outgoing.reset();
    accept(HostVolumeState::fromJson(answer));
}

// 7. The host carries out a waiting command, then reports its output.
QCoro::Task<void>
SharedVolumeController::applyAndReport(QString key, ShareSessionContextPtr context,
                                       std::optional<common::AudioOutputVolume> localOutput) {
    QPointer<SharedVolumeController> self(this);
    const auto check = [&self, this, &key]() {
        if (!self || m_disposed || m_sessionKey.value_or(QString()) != key) {
            throw SharedVolumeSessionChanged();
        }
    };
    const std::optional<Json> command = m_state->command();
    if (!command) {
        // No command is waiting any more, so a result kept for reporting has lost its purpose.
        m_applied.reset();
    } else {
        const std::optional<qint64> expiresAt = m_state->expiresAtMs();
        // The expiry is a server time, so it is compared with the estimated server clock and not
        // with this computer's own.
        if (!expiresAt || m_coordinator->clock().serverNowMs() >= *expiresAt) {
            // An expired command is never carried out.
            m_refresh = true;
            co_return;
        }
        const std::optional<QString> commandId = volumeText(*command, "commandId");
        // A result stays in m_applied until it is reported. If the report fails, the next run
        // finds the same command id and sends the result again without setting the device a second
        // time.
        if (!m_applied || volumeText(*m_applied, "sourceCommandId") != commandId) {
            const std::optional<QString> target = volumeText(*command, "outputId");
            const std::optional<double> volume = volumeReal(*command, "volume");
            const std::optional<bool> muted = volumeFlag(*command, "muted");
            std::optional<common::AudioOutputVolume> result;
            std::optional<QString> errorCode;
            if (!target || target != localOutput->outputId) {
                // Meant for an output this computer no longer plays on:
                // another device's volume is never changed.
                result = localOutput;
                errorCode = QStringLiteral("volume_not_observed");
            } else {
                SharedVolumeLocalOutput *const local = m_local;
                // The failure is carried out as a flag because co_await is not allowed inside a
                // catch handler.
                bool failed = false;
                try {
                    result = co_await local->set(*target, volume, muted);
                } catch (...) {
                    failed = true;
                }
                check();
                if (failed) {
                    errorCode = QStringLiteral("volume_unavailable");
                    // Read the device again, so the report shows what it really has after the
                    // failed attempt; if that fails too, an empty output is reported.
                    try {
                        result = co_await local->refresh();
                    } catch (...) {
                        result.reset();
                    }
                    check();
                } else {
                    // Success needs the same output and each requested field as asked; fields the
                    // command left out are not compared. The extra 1e-9 absorbs rounding: with a
                    // tolerance of 0.01, 0.51 minus 0.5 comes out slightly above 0.01 and would
                    // fail without it.
                    const bool observed =
                        result && result->outputId == target &&
                        (!volume || (result->volume &&
                                     std::fabs(*result->volume - *volume) <= kTolerance + 1e-9)) &&
                        (!muted || result->muted == muted);
                    if (!observed) {
                        errorCode = QStringLiteral("volume_not_observed");
                    }
                }
            }
            Json applied{
                {"sourceCommandId", commandId.value_or(QString()).toStdString()},
                {"output", result ? result->toJson() : common::AudioOutputVolume{}.toJson()}};
            if (errorCode) {
                applied["errorCode"] = errorCode->toStdString();
            }
            m_applied = std::move(applied);
        }
    }
    // Read anew, since localOutput dates from before the command was applied.
    const std::optional<common::AudioOutputVolume> current = m_local->value();
    // True also when the session holds no output yet, so the host's first known one gets reported.
    // An unknown local output never counts as a difference.
    const bool differs = current && !(m_state->output && *m_state->output == *current);
    if (m_applied || differs) {
        Json body{{"connectionId", context->connectionId.toStdString()},
                  {"hostLeaseId", context->hostLeaseId.value_or(QString()).toStdString()},
                  {"generation", generation()},
                  {"baseRevision", m_state->revision},
                  {"output", current ? current->toJson() : Json()}};
        // The kept result overrides the current reading under output and adds the command's id and
        // any error, which is how the sender learns the outcome.
        if (m_applied) {
            for (auto it = m_applied->begin(); it != m_applied->end(); ++it) {
                body[it.key()] = it.value();
            }
        }
        const Json answer =
            co_await call(QStringLiteral("PUT"), QStringLiteral("host/volume"), body);
        check();
        accept(HostVolumeState::fromJson(answer));
        // Reached only after the backend has answered; a request that throws leaves the result in
        // place for the next run.
        m_applied.reset();
    }
}

void SharedVolumeController::notify() {
    if (!m_disposed) {
        emit changed();
    }
}

} // namespace lirva::app::shared_playback
