/*
 * Turns the app's shared playback calls into backend requests and the answers into the app's own
 * models. Apart from the snapshot and the queue page, calls run as a request coroutine inside
 * sharedPlaybackGuard, which limits the wait and converts ApiException. Those two go through
 * download(), which streams the reply under a SharedPlaybackTransfer that can abort it, and a
 * worker thread then decodes the bytes. On both ways an answer that lacks a part it must have ends
 * as SharedPlaybackFormatError. Nothing here is kept between calls, so they may overlap.
 */
#include "app/shared_playback/shared_playback_api.h"

#include "api/client/api_exception.h"
#include "api/models/create_share_link_request.h"
#include "api/models/family_playback_device_session_dto.h"
#include "api/models/heartbeat_share_session_request.h"
#include "api/models/host_observation_request.h"
#include "api/models/join_share_session_request.h"
#include "api/models/leave_share_session_request.h"
#include "api/models/native_apply_ack_dto.h"
#include "api/models/owner_playback_device_session_dto.h"
#include "api/models/playback_command_request.h"
#include "api/models/playback_snapshot_dto.h"
#include "api/models/register_owner_playback_device_request.h"
#include "api/models/renew_host_lease_request.h"
#include "api/models/resume_share_session_request.h"
#include "api/models/update_share_link_request.h"
#include "api/rest/api_client.h"
#include "api/rest/public_share_api.h"
#include "api/rest/relationships_api.h"
#include "api/rest/share_link_api.h"
#include "app/shared_playback/shared_playback_http_exception.h"
#include "app/shared_playback/shared_playback_transfer.h"
#include "utils/bounded_json.h"
#include "utils/replies_in_flight.h"
#include "utils/scheduler.h"
#include "utils/shared_completion.h"
#include "utils/spawn.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QPointer>
#include <QtCore/QStringDecoder>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <qcoro/qcorofuture.h>

namespace lirva::app::shared_playback {

namespace {

namespace models = api::models;
using api::client::ApiException;

// A completion needs a value to hold, so a task without a result is stored as a bool that is set
// to true when it ends.
template <typename T>
using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;

// Runs the task to its end and passes its value or its exception on to `done`. Catching everything
// matters because this coroutine is spawned with nobody awaiting it: an exception that escaped
// here would leave the guard waiting until its time limit.
template <typename T>
QCoro::Task<void> sharedPlaybackSettle(QCoro::Task<T> task,
                                       utils::SharedCompletion<Stored<T>> done) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            done.complete(true);
        } else {
            T value = co_await std::move(task);
            done.complete(std::move(value));
        }
    } catch (...) {
        done.fail(std::current_exception());
    }
}

// The error guard of every call, with its time limit: an ApiException
// becomes a SharedPlaybackHttpException; everything else passes.
template <typename T>
QCoro::Task<T> sharedPlaybackGuard(utils::Scheduler *scheduler, QString operation,
                                   QCoro::Task<T> task) {
    // The task runs in a spawned coroutine of its own and the guard waits only for the completion.
    // The time limit therefore ends the wait and not the request: a call that timed out may still
    // take effect on the backend, and its late result goes to a completion nobody awaits.
    utils::SharedCompletion<Stored<T>> done;
    utils::spawn(sharedPlaybackSettle<T>(std::move(task), done));
    try {
        if constexpr (std::is_void_v<T>) {
            co_await done.waitAsync(scheduler, SharedPlaybackApi::kRequestLimitMs);
            co_return;
        } else {
            T value = co_await done.waitAsync(scheduler, SharedPlaybackApi::kRequestLimitMs);
            co_return value;
        }
    } catch (const SharedPlaybackTimeoutError &) {
        // A timeout that already has this form keeps its own message instead of being wrapped
        // again with the name of this operation.
        throw;
    } catch (const utils::TimeoutError &) {
        // The operation's name goes into the message, since the timeout itself does not tell which
        // call it belonged to.
        throw SharedPlaybackTimeoutError(
            (QStringLiteral("Shared playback request timed out: ") + operation).toStdString());
    } catch (const ApiException &error) {
        throw SharedPlaybackHttpException::fromApiException(error);
    }
}

// Moves the value out, or throws a SharedPlaybackFormatError with `message` when the answer or a
// part of it is absent. The guard lets that error pass as it is, so callers can tell an incomplete
// answer from an HTTP failure.
template <typename T>
T required(std::optional<T> value, const char *message) {
    if (!value) {
        throw SharedPlaybackFormatError(message);
    }
    return std::move(*value);
}

// Goes back through JSON so that the context is read by ShareSessionContext::fromJson, which keeps
// the rules for a valid context in one place instead of copying field by field here.
ShareSessionContextPtr contextFrom(const models::ShareSessionContextDto &dto) {
    return ShareSessionContext::fromJson(dto.toJson());
}

// Only remoteOnly maps to RemoteOnly. A mode added to SharedPlaybackLocalMode later would be sent
// as PlayOnThisDevice until it gets a case here.
models::ShareLocalPlaybackMode wireMode(SharedPlaybackLocalMode mode) {
    return mode == SharedPlaybackLocalMode::remoteOnly
               ? models::ShareLocalPlaybackMode::RemoteOnly
               : models::ShareLocalPlaybackMode::PlayOnThisDevice;
}

// The device, the link and the context are each required, so a caller gets a complete session or
// an exception, never one that is half filled.
SharedPlaybackDeviceSession ownerDeviceSession(const models::OwnerPlaybackDeviceSessionDto &dto) {
    SharedPlaybackDeviceSession session;
    session.device = required(dto.device, "Missing owner playback device");
    session.link = required(dto.link, "Missing owner playback device link");
    session.context = contextFrom(required(dto.context, "Missing owner playback context"));
    return session;
}

// The id is passed through pathSegment here, so callers hand in the plain id and append the rest
// themselves: for "s1" the snapshot is read from /api/share/sessions/s1/snapshot.
QString sessionPath(const QString &sessionId) {
    return QStringLiteral("/api/share/sessions/") + api::rest::pathSegment(sessionId);
}

// Refuses broken text instead of letting replacement characters into titles and ids. The Stateless
// flag makes a character cut off at the end of the bytes an error too, where a stateful decoder
// would wait for the rest.
QString decodeStrictUtf8(const QByteArray &bytes, const char *what) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The result must be a QString and not auto: decode() returns a lazy object that converts when
    // it is assigned, and hasError() is meaningful only after that conversion.
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        throw SharedPlaybackFormatError(std::string(what) + " is not valid UTF-8");
    }
    return text;
}

// Bad UTF-8, bad JSON and JSON that is not an object all end as SharedPlaybackFormatError. `what`
// begins the first two messages and `notObject` is the whole third one, so for a body of [1, 2]
// the caller reads `notObject`.
Json decodeObject(const QByteArray &bytes, const char *what, const char *notObject) {
    const QString text = decodeStrictUtf8(bytes, what);
    Json json;
    try {
        json = utils::BoundedJson::parse(text);
    } catch (const Json::exception &) {
        throw SharedPlaybackFormatError(std::string(what) + " is not valid JSON");
    }
    if (!json.is_object()) {
        throw SharedPlaybackFormatError(notObject);
    }
    return json;
}

// The answer of a raw request: its JSON object below 400, else the
// ApiException the guard converts.
Json rawAnswer(const api::rest::ApiResponse &response) {
    if (response.statusCode >= 400) {
        throw ApiException(response.statusCode, api::rest::partDecodeBodyBytes(response));
    }
    return decodeObject(response.body, "Answer", "Answer is not a JSON object");
}

// The worker's result: the value, or the error it threw (a worker's own
// exceptions would reach the caller only as an unnamed one).
template <typename T>
struct SharedPlaybackDecoded {
    // Exactly one of the two is set once the worker is done: the value if the decoder returned,
    // the error if it threw.
    std::optional<T> value;
    std::exception_ptr error;
};

// Runs on a thread of the pool. Nothing may be thrown out of it, so the exception travels back as
// a value and is thrown again on the caller's side.
template <typename T>
SharedPlaybackDecoded<T> sharedPlaybackDecodeOnWorker(T (*decoder)(const QByteArray &),
                                                      const QByteArray &bytes) {
    SharedPlaybackDecoded<T> decoded;
    try {
        decoded.value = decoder(bytes);
    } catch (...) {
        decoded.error = std::current_exception();
    }
    return decoded;
}

// Parses large answers away from the event loop so that the interface keeps running. The bytes are
// handed to the worker by value, which leaves it independent of the caller's buffer, and the
// decoder is a plain function pointer, so it brings no captured state across threads.
template <typename T>
QCoro::Task<T> sharedPlaybackDecodeOffLoop(T (*decoder)(const QByteArray &), QByteArray bytes) {
    QFuture<SharedPlaybackDecoded<T>> future =
        QtConcurrent::run(&sharedPlaybackDecodeOnWorker<T>, decoder, std::move(bytes));
    SharedPlaybackDecoded<T> decoded = co_await future;
    // The error has to be looked at first, because `value` is empty whenever the decoder threw.
    if (decoded.error) {
        std::rethrow_exception(decoded.error);
    }
    co_return std::move(*decoded.value);
}

} // namespace

// getSnapshot runs this on a worker thread, so it must work from its bytes alone and touch nothing
// that belongs to the event loop.
ShareSnapshotResponse decodeShareSnapshotResponse(const QByteArray &bytes) {
    return ShareSnapshotResponse::fromJson(
        decodeObject(bytes, "Playback snapshot", "Playback snapshot is not a JSON object"));
}

// Has the same signature as the snapshot's decoder, which is what lets getQueuePage pass it to the
// worker. The same limit applies: no use of objects that live on the event loop.
SharedQueuePage decodeSharedQueuePage(const QByteArray &bytes) {
    return SharedQueuePage::fromJson(
        decodeObject(bytes, "Shared queue page", "Shared queue page is not a JSON object"));
}

// The scheduler is kept as a bare pointer for the time limits, so it must outlive this object and
// the calls still waiting. The API client is shared instead.
SharedPlaybackApi::SharedPlaybackApi(std::shared_ptr<api::rest::ShareLinkApi> api,
                                     utils::Scheduler &scheduler)
    : m_api(std::move(api)), m_scheduler(&scheduler) {}

namespace {

// The helpers that send a request themselves take the shared pointer and the body by value. The
// coroutine frame then owns them across its suspensions, and a call under way does not depend on
// the SharedPlaybackApi that started it.
QCoro::Task<models::ShareLink>
sharedPlaybackCreateLink(std::shared_ptr<api::rest::ShareLinkApi> api,
                         models::CreateShareLinkRequest body) {
    std::optional<models::ShareLink> link = co_await api->apiShareLinksPost(std::move(body));
    co_return required(std::move(link), "Missing created share link");
}

// An answer without a list counts as an empty list, unlike the single objects below, where a
// missing answer is an error.
template <typename T>
QCoro::Task<std::vector<T>> sharedPlaybackList(QCoro::Task<std::optional<std::vector<T>>> task) {
    std::optional<std::vector<T>> list = co_await std::move(task);
    co_return list.value_or(std::vector<T>());
}

// Two things can be missing, the whole response or the link inside it, and each has its own
// message. usesPlaybackDeviceSession is passed on as it came.
QCoro::Task<ShareLinkDetails>
sharedPlaybackLinkDetails(std::shared_ptr<api::rest::ShareLinkApi> api, QString shortId) {
    const std::optional<models::ShareLinkDetailResponse> response =
        co_await api->apiShareLinksShortIdGet(std::move(shortId));
    const models::ShareLinkDetailResponse details =
        required(response, "Missing share link response");
    co_return ShareLinkDetails{required(details.link, "Missing share link"),
                               details.usesPlaybackDeviceSession};
}

// `message` is held as a bare pointer until the answer arrives, so callers must pass a string
// literal or other text that lives at least that long.
template <typename T>
QCoro::Task<T> sharedPlaybackRequired(QCoro::Task<std::optional<T>> task, const char *message) {
    std::optional<T> value = co_await std::move(task);
    co_return required(std::move(value), message);
}

QCoro::Task<ShareSessionContextPtr>
sharedPlaybackContext(QCoro::Task<std::optional<models::ShareSessionContextDto>> task,
                      const char *message) {
    const std::optional<models::ShareSessionContextDto> dto = co_await std::move(task);
    co_return contextFrom(required(dto, message));
}

QCoro::Task<SharedPlaybackDeviceSession>
sharedPlaybackOwnerSession(QCoro::Task<std::optional<models::OwnerPlaybackDeviceSessionDto>> task) {
    const std::optional<models::OwnerPlaybackDeviceSessionDto> dto = co_await std::move(task);
    co_return ownerDeviceSession(required(dto, "Missing owner playback device session"));
}

// The family answer brings a device and a context but no link, while SharedPlaybackDeviceSession
// has all three. The link is therefore built here from the ids and the device's name and platform,
// which lets family and owner devices be handled alike.
QCoro::Task<SharedPlaybackDeviceSession>
sharedPlaybackFamilySession(std::shared_ptr<api::rest::ShareLinkApi> api, QString relationshipId,
                            QString deviceId, SharedPlaybackLocalMode mode) {
    // A local of the coroutine, so it stays alive in the frame while its request is awaited.
    const api::rest::RelationshipsApi relationships(api->apiClient());
    const std::optional<models::FamilyPlaybackDeviceSessionDto> answer =
        co_await relationships.apiRelationshipsRelationshipIdDevicesDeviceIdConnectPost(
            relationshipId, deviceId, wireMode(mode));
    const models::FamilyPlaybackDeviceSessionDto dto =
        required(answer, "Missing family playback device session");
    const models::FamilyPlaybackDeviceDto device =
        required(dto.device, "Missing family playback device");
    const models::ShareSessionContextDto context =
        required(dto.context, "Missing family playback context");
    // The id the backend returned is preferred, without surrounding spaces: " d7 " becomes "d7".
    // If the answer has no id at all, the one that was asked for is used.
    const QString returnedId = device.deviceId ? device.deviceId->trimmed() : QString();
    const QString id = device.deviceId ? returnedId : deviceId;
    SharedPlaybackDeviceSession session;
    session.device.deviceId = id;
    session.device.name = device.name;
    session.device.platform = device.platform;
    session.device.isAvailable = device.isAvailable;
    session.device.nowPlaying = device.nowPlaying;
    session.device.isCurrentDevice = false;
    // Made from both ids so that the same device reached through two relationships gets two link
    // ids: relationship "r1" and device "d7" give "family:r1:d7". The backend did not issue this
    // id as a link.
    session.link.id = QStringLiteral("family:") + relationshipId + QLatin1Char(':') + id;
    session.link.ownerId = id;
    session.link.isPersonal = true;
    session.link.devicePlatform = device.platform;
    session.link.name = device.name;
    session.link.mode = models::SessionMode::Control;
    session.link.isRevoked = false;
    session.context = contextFrom(context);
    co_return session;
}

// Built on the same ApiClient as the other calls, and the answer is read through
// PublicShareView::fromJson, so a missing response is reported before any parsing.
QCoro::Task<PublicShareView> sharedPlaybackPublicShare(std::shared_ptr<api::rest::ShareLinkApi> api,
                                                       QString shortId) {
    const api::rest::PublicShareApi publicShare(api->apiClient());
    const std::optional<models::PublicShareViewResponse> answer =
        co_await publicShare.apiSharePublicShortIdGet(std::move(shortId));
    co_return PublicShareView::fromJson(required(answer, "Missing public share response").toJson());
}

QCoro::Task<SubmitPlaybackCommandResult>
sharedPlaybackSubmit(std::shared_ptr<api::rest::ShareLinkApi> api, QString sessionId,
                     models::PlaybackCommandRequest body) {
    const std::optional<models::SubmitPlaybackCommandResponse> answer =
        co_await api->apiShareSessionsSessionIdCommandsPost(std::move(sessionId), std::move(body));
    co_return SubmitPlaybackCommandResult::fromJson(
        required(answer, "Missing command result").toJson());
}

// Sends one observation by one of two routes with the same kind of result. The raw route puts the
// JSON on the wire as it was built, while the other first turns it into the typed request. Status
// and body have to be checked by hand on the raw route, which rawAnswer does.
QCoro::Task<PlaybackSnapshot>
sharedPlaybackObservation(std::shared_ptr<api::rest::ShareLinkApi> api, QString sessionId,
                          Json body, bool raw) {
    if (raw) {
        const std::shared_ptr<api::rest::ApiClient> client = api->apiClient();
        const api::rest::ApiResponse response = co_await client->invokeAPI(
            sessionPath(sessionId) + QStringLiteral("/host/observations"), QStringLiteral("PUT"),
            {}, std::move(body), {}, {}, QStringLiteral("application/json"));
        co_return PlaybackSnapshot::fromJson(rawAnswer(response));
    }
    const std::optional<models::HostObservationRequest> request =
        models::HostObservationRequest::fromJson(body);
    // A body the typed request cannot take is refused here, before anything has been sent.
    if (!request) {
        throw SharedPlaybackFormatError("Host observation cannot be written");
    }
    const std::optional<models::PlaybackSnapshotDto> answer =
        co_await api->apiShareSessionsSessionIdHostObservationsPut(std::move(sessionId), *request);
    co_return PlaybackSnapshot::fromJson(
        required(answer, "Missing committed observation").toJson());
}

// Serves reads and writes alike: the content type is set only when there is a body, so a request
// without one does not claim to carry JSON.
QCoro::Task<Json> sharedPlaybackVolume(std::shared_ptr<api::rest::ShareLinkApi> api,
                                       QString sessionId, QString method, QString path,
                                       std::optional<Json> body) {
    const std::shared_ptr<api::rest::ApiClient> client = api->apiClient();
    // Must be worked out before the request below, which moves `body` away.
    const std::optional<QString> contentType =
        body ? std::optional<QString>(QStringLiteral("application/json")) : std::nullopt;
    const api::rest::ApiResponse response =
        co_await client->invokeAPI(sessionPath(sessionId) + QLatin1Char('/') + path, method, {},
                                   std::move(body), {}, {}, contentType);
    co_return rawAnswer(response);
}

QCoro::Task<ShareClockSample>
sharedPlaybackClockSample(std::shared_ptr<api::rest::ShareLinkApi> api) {
    const std::optional<models::ShareClockResponse> answer = co_await api->apiShareClockGet();
    co_return ShareClockSample::fromJson(required(answer, "Missing clock response").toJson());
}

} // namespace

// Like most methods here this is not a coroutine itself: it builds the body at once and returns
// the guard's task. Without a playbackDeviceId the field stays unset in the body, and the link is
// created without naming a device.
QCoro::Task<models::ShareLink>
SharedPlaybackApi::createLink(models::SessionMode mode, QString name,
                              std::optional<QString> playbackDeviceId) const {
    models::CreateShareLinkRequest body;
    body.name = std::move(name);
    body.mode = mode;
    body.playbackDeviceId = std::move(playbackDeviceId);
    return sharedPlaybackGuard(m_scheduler, QStringLiteral("createLink"),
                               sharedPlaybackCreateLink(m_api, std::move(body)));
}

// QCoro tasks start when they are created, so the request is already on its way when the guard
// begins to count its time limit.
QCoro::Task<std::vector<models::ShareLink>> SharedPlaybackApi::getLinks() const {
    return sharedPlaybackGuard(m_scheduler, QStringLiteral("getLinks"),
                               sharedPlaybackList(m_api->apiShareLinksGet()));
}

QCoro::Task<std::vector<models::ConnectionHistoryItem>>
SharedPlaybackApi::getConnectionHistory() const {
    return sharedPlaybackGuard(m_scheduler, QStringLiteral("getConnectionHistory"),
                               sharedPlaybackList(m_api->apiShareLinksHistoryGet()));
}

QCoro::Task<ShareLinkDetails> SharedPlaybackApi::getLinkDetails(QString shortId) const {
    return sharedPlaybackGuard(m_scheduler, QStringLiteral("getLinkDetails"),
                               sharedPlaybackLinkDetails(m_api, std::move(shortId)));
}

// Not guarded a second time, since getLinkDetails already applies the limit and converts the
// errors, which simply pass through here.
QCoro::Task<models::ShareLink> SharedPlaybackApi::getLink(QString shortId) const {
    const ShareLinkDetails details = co_await getLinkDetails(std::move(shortId));
    co_return details.link;
}

// Only the name is set in the update, and the link in the answer is returned, so callers see what
// the backend stored and not what they sent.
QCoro::Task<models::ShareLink> SharedPlaybackApi::renameLink(QString shortId, QString name) const {
    models::UpdateShareLinkRequest body;
    body.name = std::move(name);
    return sharedPlaybackGuard(
        m_scheduler, QStringLiteral("renameLink"),
        sharedPlaybackRequired(m_api->apiShareLinksShortIdPut(std::move(shortId), std::move(body)),
                               "Missing updated share link"));
}

// The generated call has no result to check, so its task goes to the guard directly and finishing
// without an exception is the success.
QCoro::Task<void> SharedPlaybackApi::revokeLink(QString shortId) const {
    return sharedPlaybackGuard(m_scheduler, QStringLiteral("revokeLink"),
                               m_api->apiShareLinksShortIdRevokePost(std::move(shortId)));
}

QCoro::Task<void> SharedPlaybackApi::restoreLink(QString shortId) const {
    return sharedPlaybackGuard(m_scheduler, QStringLiteral("restoreLink"),
                               m_api->apiShareLinksShortIdRestorePost(std::move(shortId)));
}

QCoro::Task<void> SharedPlaybackApi::deleteLink(QString shortId) const {
    return sharedPlaybackGuard(m_scheduler, QStringLiteral("deleteLink"),
                               m_api->apiShareLinksShortIdDelete(std::move(shortId)));
}

QCoro::Task<ShareSessionContextPtr> SharedPlaybackApi::startSession(QString shortId) const {
    return sharedPlaybackGuard(
        m_scheduler, QStringLiteral("startSession"),
        sharedPlaybackContext(m_api->apiShareLinksShortIdSessionsPost(std::move(shortId)),
                              "Missing session context"));
}

// The mode is translated by wireMode and travels in the body. The answer must hold a session
// context: a join that returns none fails instead of giving the caller a null pointer.
QCoro::Task<ShareSessionContextPtr>
SharedPlaybackApi::joinSession(QString shortId, SharedPlaybackLocalMode mode) const {
    models::JoinShareSessionRequest body;
    body.localPlaybackMode = wireMode(mode);
    return sharedPlaybackGuard(
        m_scheduler, QStringLiteral("joinSession"),
        sharedPlaybackContext(m_api->apiShareLinksShortIdJoinPost(std::move(shortId), body),
                              "Missing joined session context"));
}

QCoro::Task<models::ShareLink> SharedPlaybackApi::bindLinkToPlaybackDevice(QString shortId,
                                                                           QString deviceId) const {
    return sharedPlaybackGuard(
        m_scheduler, QStringLiteral("bindLinkToPlaybackDevice"),
        sharedPlaybackRequired(m_api->apiShareLinksShortIdPlaybackDeviceDeviceIdPost(
                                   std::move(shortId), std::move(deviceId)),
                               "Missing bound share link"));
}

QCoro::Task<PublicShareView> SharedPlaybackApi::getPublicShare(QString shortId) const {
    return sharedPlaybackGuard(m_scheduler, QStringLiteral("getPublicShare"),
                               sharedPlaybackPublicShare(m_api, std::move(shortId)));
}

// Both ids are needed: the session is named in the path, the connection that leaves it in the
// body. close() below names only the session.
QCoro::Task<void> SharedPlaybackApi::leave(QString sessionId, QString connectionId) const {
    models::LeaveShareSessionRequest body;
    body.connectionId = std::move(connectionId);
    return sharedPlaybackGuard(
        m_scheduler, QStringLiteral("leave"),
        m_api->apiShareSessionsSessionIdLeavePost(std::move(sessionId), std::move(body)));
}

QCoro::Task<void> SharedPlaybackApi::close(QString sessionId) const {
    return sharedPlaybackGuard(m_scheduler, QStringLiteral("close"),
                               m_api->apiShareSessionsSessionIdClosePost(std::move(sessionId)));
}

// Takes the same way back as connectOwnerDevice, through sharedPlaybackOwnerSession, so
// registering a device also yields a link and a context that can be used at once.
QCoro::Task<SharedPlaybackDeviceSession>
SharedPlaybackApi::registerOwnerDevice(QString name, QString platform) const {
    models::RegisterOwnerPlaybackDeviceRequest body;
    body.name = std::move(name);
    body.platform = std::move(platform);
    return sharedPlaybackGuard(
        m_scheduler, QStringLiteral("registerOwnerDevice"),
        sharedPlaybackOwnerSession(m_api->apiShareDevicesRegisterPost(std::move(body))));
}

QCoro::Task<std::vector<models::OwnerPlaybackDeviceDto>>
SharedPlaybackApi::getOwnerDevices() const {
    return sharedPlaybackGuard(m_scheduler, QStringLiteral("getOwnerDevices"),
                               sharedPlaybackList(m_api->apiShareDevicesGet()));
}

QCoro::Task<SharedPlaybackDeviceSession>
SharedPlaybackApi::connectOwnerDevice(QString deviceId, SharedPlaybackLocalMode localMode) const {
    return sharedPlaybackGuard(m_scheduler, QStringLiteral("connectOwnerDevice"),
                               sharedPlaybackOwnerSession(m_api->apiShareDevicesDeviceIdConnectPost(
                                   std::move(deviceId), wireMode(localMode))));
}

QCoro::Task<void> SharedPlaybackApi::revokeOwnerDevice(QString deviceId) const {
    return sharedPlaybackGuard(m_scheduler, QStringLiteral("revokeOwnerDevice"),
                               m_api->apiShareDevicesDeviceIdDelete(std::move(deviceId)));
}

QCoro::Task<SharedPlaybackDeviceSession>
SharedPlaybackApi::connectFamilyDevice(QString relationshipId, QString deviceId,
                                       SharedPlaybackLocalMode localMode) const {
    return sharedPlaybackGuard(m_scheduler, QStringLiteral("connectFamilyDevice"),
                               sharedPlaybackFamilySession(m_api, std::move(relationshipId),
                                                           std::move(deviceId), localMode));
}

// The context must not be null, since its fields are read during the call itself. The optional is
// handed on unchecked: an answer without presence is not an error here, and the caller has to
// handle nullopt.
QCoro::Task<std::optional<models::ShareSessionPresenceDto>>
SharedPlaybackApi::heartbeat(ShareSessionContextPtr context) const {
    models::HeartbeatShareSessionRequest body;
    body.connectionId = context->connectionId;
    return sharedPlaybackGuard(
        m_scheduler, QStringLiteral("heartbeat"),
        m_api->apiShareSessionsSessionIdHeartbeatPut(context->sessionId, std::move(body)));
}

// Sends the connection, the lease and the generation together, all from the one context, so they
// cannot be mixed from different states. A context without a lease sends an empty lease id, so
// callers should renew only for a host that has one.
QCoro::Task<void> SharedPlaybackApi::renewHostLease(ShareSessionContextPtr context) const {
    models::RenewHostLeaseRequest body;
    body.connectionId = context->connectionId;
    body.hostLeaseId = context->hostLeaseId.value_or(QString());
    body.generation = context->generation;
    return sharedPlaybackGuard(
        m_scheduler, QStringLiteral("renewHostLease"),
        m_api->apiShareSessionsSessionIdHostLeasePut(context->sessionId, std::move(body)));
}

// Returns a whole new context instead of changing one in place, so the caller has to replace the
// context it was using with the answer.
QCoro::Task<ShareSessionContextPtr> SharedPlaybackApi::resumeHost(QString sessionId,
                                                                  QString connectionId) const {
    models::ResumeShareSessionRequest body;
    body.connectionId = std::move(connectionId);
    return sharedPlaybackGuard(m_scheduler, QStringLiteral("resumeHost"),
                               sharedPlaybackContext(m_api->apiShareSessionsSessionIdHostResumePost(
                                                         std::move(sessionId), std::move(body)),
                                                     "Missing resumed session context"));
}

// A coroutine, unlike its neighbours, so the error for an unknown type comes out of the awaited
// task and not out of the call. The type is converted by its number: inserting or reordering an
// entry in only one of the two enums would compile and send a different command.
QCoro::Task<SubmitPlaybackCommandResult>
SharedPlaybackApi::submitCommand(QString sessionId, PlaybackCommand command) const {
    // A command whose type was not recognised is refused before a request is made, and the check
    // also keeps the dereference of `type` below valid.
    if (!command.type) {
        throw SharedPlaybackFormatError("Shared playback command without a known type");
    }
    models::PlaybackCommandRequest body;
    body.connectionId = command.connectionId;
    body.commandId = command.commandId;
    body.generation = command.generation;
    body.baseRevision = command.baseRevision;
    body.queueRevision = command.queueRevision;
    // Both lists name the same commands in the same order.
    body.type = static_cast<models::PlaybackCommandType>(static_cast<int>(*command.type));
    body.expectedTrackInstanceId = command.expectedTrackInstanceId;
    body.targetTrackInstanceId = command.targetTrackInstanceId;
    body.payload = command.payload;
    co_return co_await sharedPlaybackGuard(
        m_scheduler, QStringLiteral("submitCommand"),
        sharedPlaybackSubmit(m_api, std::move(sessionId), std::move(body)));
}

// Builds the body as JSON once for both routes of sharedPlaybackObservation. The base revision
// tells which state the observation was made on, and the lease and generation tell which host made
// it.
QCoro::Task<PlaybackSnapshot> SharedPlaybackApi::commitHostObservation(QString sessionId,
                                                                       HostObservation body) const {
    Json json = Json::object();
    json["connectionId"] = body.connectionId.toStdString();
    json["hostLeaseId"] = body.hostLeaseId.toStdString();
    json["generation"] = body.generation;
    json["baseRevision"] = body.baseRevision;
    // The command id and the acknowledgement are left out when absent rather than written as null.
    if (body.sourceCommandId) {
        json["sourceCommandId"] = body.sourceCommandId->toStdString();
    }
    if (body.nativeAck) {
        json["nativeAck"] = body.nativeAck->toJson();
    }
    // Whether queueOps is present decides three things together: how the snapshot is written,
    // whether the change set is added and which route is taken. An empty change set still counts
    // as present and takes the raw route.
    const bool raw = body.queueOps.has_value();
    json["snapshot"] = body.snapshot.toJson(!raw);
    if (raw) {
        json["queueOps"] = *body.queueOps;
    }
    return sharedPlaybackGuard(
        m_scheduler, QStringLiteral("commitHostObservation"),
        sharedPlaybackObservation(m_api, std::move(sessionId), std::move(json), raw));
}

// `path` is relative to the session and has no leading slash, because the helper adds one:
// "volume" for session "s1" asks for /api/share/sessions/s1/volume. The JSON object comes back
// undecoded, for the caller to interpret.
QCoro::Task<Json> SharedPlaybackApi::volumeRequest(QString sessionId, QString method, QString path,
                                                   std::optional<Json> body) const {
    return sharedPlaybackGuard(m_scheduler, QStringLiteral("volumeRequest"),
                               sharedPlaybackVolume(m_api, std::move(sessionId), std::move(method),
                                                    std::move(path), std::move(body)));
}

QCoro::Task<ShareClockSample> SharedPlaybackApi::clock() const {
    return sharedPlaybackGuard(m_scheduler, QStringLiteral("clock"),
                               sharedPlaybackClockSample(m_api));
}

// Does not pass through the guard, so kRequestLimitMs does not apply. `transfer` is the way to
// stop it, and it must not be null and must stay alive until the download is over. Decoding starts
// only after the whole body has arrived.
QCoro::Task<ShareSnapshotResponse>
SharedPlaybackApi::getSnapshot(QString sessionId, std::optional<qint64> knownQueueRevision,
                               std::optional<qint64> queueWindow,
                               SharedPlaybackTransfer *transfer) const {
    std::vector<std::pair<QString, QString>> query;
    // Both parameters are optional and left out when unset. A known revision of 7 adds
    // knownQueueRevision=7, and with neither of them the address has no question mark.
    if (knownQueueRevision) {
        query.emplace_back(QStringLiteral("knownQueueRevision"),
                           QString::number(*knownQueueRevision));
    }
    if (queueWindow) {
        query.emplace_back(QStringLiteral("queueWindow"), QString::number(*queueWindow));
    }
    const QByteArray bytes =
        co_await download(sessionPath(sessionId) + QStringLiteral("/snapshot"), std::move(query),
                          transfer, QStringLiteral("Missing playback snapshot"));
    ShareSnapshotResponse response =
        co_await sharedPlaybackDecodeOffLoop(&decodeShareSnapshotResponse, bytes);
    co_return response;
}

// The revision is part of the path, so a page belongs to one state of the queue and pages of
// different revisions are not mixed. Revision 7, offset 100 and limit 50 ask for
// /queue/7?offset=100&limit=50.
QCoro::Task<SharedQueuePage>
SharedPlaybackApi::getQueuePage(QString sessionId, qint64 queueRevision, qint64 offset,
                                qint64 limit, SharedPlaybackTransfer *transfer) const {
    std::vector<std::pair<QString, QString>> query{
        {QStringLiteral("offset"), QString::number(offset)},
        {QStringLiteral("limit"), QString::number(limit)}};
    const QByteArray bytes = co_await download(
        sessionPath(sessionId) + QStringLiteral("/queue/") + QString::number(queueRevision),
        std::move(query), transfer, QStringLiteral("Missing shared queue page"));
    SharedQueuePage page = co_await sharedPlaybackDecodeOffLoop(&decodeSharedQueuePage, bytes);
    co_return page;
}

namespace {

// The reply goes on the next turn: the download resumes inside the reply's
// own signals.
// The reply's handlers read the download's transfer, which its owner may
// destroy with the download's frame while the reply still runs (a session
// torn down mid-download): the handlers are cut and the request dropped
// before the reply goes, so no late signal reaches a transfer that is gone.
struct SharedPlaybackReplyDeleter {
    void operator()(QNetworkReply *reply) const {
        // Has to come before abort(), which emits finished during the call and would otherwise run
        // the handlers once more. The handlers were connected with the reply as their context
        // object, which is why it is named here as the receiver too.
        QObject::disconnect(reply, nullptr, reply, nullptr);
        if (reply->isRunning()) {
            reply->abort();
        }
        reply->deleteLater();
    }
};

// What one download shares with its reply's signal handlers.
struct SharedPlaybackDownloadState {
    QByteArray body;
    // Lets the start be reported once, whichever of the two signals comes first and however often
    // they repeat.
    bool started = false;
    utils::SharedCompletion<bool> done;
};

// Streams one GET: it collects the headers, starts the request, lets the signal handlers fill the
// shared state and waits for the end. Only then is the outcome judged, in a fixed order: aborted,
// connection failed, HTTP error, nothing in the body, and last the bytes.
QCoro::Task<QByteArray> sharedPlaybackDownload(std::shared_ptr<api::rest::ApiClient> client,
                                               QString path,
                                               std::vector<std::pair<QString, QString>> query,
                                               SharedPlaybackTransfer *transfer,
                                               QString missingMessage) {
    api::rest::HeaderMap headers;
    if (client->authentication()) {
        // Copied into the frame because applyToParams is awaited, and the client's own
        // authentication could be replaced in the meantime.
        const api::rest::HttpBearerAuth authentication = *client->authentication();
        headers = co_await authentication.applyToParams(std::move(headers));
    }
    for (const auto &[name, value] : client->defaultHeaders()) {
        // emplace keeps an entry that is already there, so a header set by the authentication wins
        // over a default with the same name.
        headers.emplace(name, value);
    }
    QString address = client->basePath() + path;
    if (!query.empty()) {
        QStringList pairs;
        for (const auto &[name, value] : query) {
            pairs << api::rest::QueryParam{name, value}.toString();
        }
        address += QLatin1Char('?') + pairs.join(QLatin1Char('&'));
    }
    QNetworkRequest request{QUrl(address)};
    for (const auto &[name, value] : headers) {
        request.setRawHeader(name.toUtf8(), value.toUtf8());
    }
    auto state = std::make_shared<SharedPlaybackDownloadState>();
    // Owned by the coroutine frame, so the deleter runs on every way out: a return, an exception
    // or the frame being destroyed in mid-download.
    const std::unique_ptr<QNetworkReply, SharedPlaybackReplyDeleter> reply(
        client->client().get(request));
    QNetworkReply *const raw = reply.get();
    utils::countReplyInFlight(raw);
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [transfer, state]() {
        if (!state->started) {
            state->started = true;
            transfer->markResponseStarted();
        }
    });
    // Marks the start as well, so the transfer is marked as started before its first chunk is
    // counted even if no metadata signal came earlier.
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [transfer, raw, state]() {
        if (!state->started) {
            state->started = true;
            transfer->markResponseStarted();
        }
        const QByteArray chunk = raw->readAll();
        // A transfer that is already finished takes no more counts, but the bytes are still
        // appended to the body.
        if (!transfer->isFinished()) {
            transfer->countChunk(chunk.size());
        }
        state->body.append(chunk);
    });
    // Qt emits finished after errors too, so `true` means only that the reply has ended. Success
    // is decided below from the error and the status.
    QObject::connect(raw, &QNetworkReply::finished, raw, [state]() { state->done.complete(true); });
    // The transfer may outlive this download's reply (kept for its figures).
    transfer->setAbortHandler([alive = QPointer<QNetworkReply>(raw), state]() {
        // Ends the wait even when the reply is gone and can emit nothing more. The error's text
        // does not reach the caller, who gets the transfer's own error.
        state->done.fail(std::make_exception_ptr(std::runtime_error("aborted")));
        if (alive) {
            alive->abort();
        }
    });
    // The exception is dropped on purpose: it says only that the wait is over, and the transfer's
    // state tells why.
    try {
        co_await state->done.waitAsync();
    } catch (...) {
    }
    // From here on an abort of the transfer must no longer reach this download, whose reply is
    // about to be let go.
    transfer->setAbortHandler(nullptr);
    // Checked before the reply's error, since aborting also sets an error on the reply and would
    // otherwise look like a lost connection. The transfer must hold an error when it is aborted,
    // because that is what is thrown again.
    if (transfer->isAborted()) {
        transfer->finish();
        std::rethrow_exception(transfer->error());
    }
    transfer->finish();
    const QVariant statusAttribute = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The connection failed while the body was read (the status had come):
    // that is a network failure as much as one before any status, never a
    // body to decode. Errors from 200 up are HTTP statuses, answered below.
    const QNetworkReply::NetworkError failure = raw->error();
    // With a status of 200 already received, a connection closed by the server
    // (RemoteHostClosedError, 2) still counts as failed. A 404 arrives as ContentNotFoundError
    // (203), which is above the limit, and is answered by its status below.
    const bool connectionFailed =
        failure != QNetworkReply::NoError && failure < QNetworkReply::ContentAccessDenied;
    if (!statusAttribute.isValid() || connectionFailed) {
        // No server sent this 400: it marks a connection failure, and Qt's error text travels as
        // the inner exception, which a real HTTP error below does not have.
        throw ApiException(
            400, QStringLiteral("HTTP connection failed: GET ") + path,
            std::make_exception_ptr(std::runtime_error(raw->errorString().toStdString())));
    }
    const int status = statusAttribute.toInt();
    // Takes what arrived after the last readyRead. It has to happen before the body is used,
    // either for the error text or as the result.
    state->body.append(raw->readAll());
    if (status >= 400) {
        // Rebuilt as an ApiResponse so that the error text is decoded by the same function as for
        // the other requests. Only the content type is carried over from the reply's headers.
        api::rest::ApiResponse response;
        response.statusCode = status;
        response.headers[QStringLiteral("content-type")] =
            raw->header(QNetworkRequest::ContentTypeHeader).toString();
        response.body = state->body;
        throw ApiException(status, api::rest::partDecodeBodyBytes(response));
    }
    // Reported with the caller's message, so an absent answer reads as missing and not as broken
    // JSON.
    if (state->body.isEmpty() || status == 204) {
        throw SharedPlaybackFormatError(missingMessage.toStdString());
    }
    // Moving is fine although the state is shared: the reply has finished, and its handlers are
    // cut when this frame ends.
    co_return std::move(state->body);
}

} // namespace

// Converts ApiException as the guard does, but sets no time limit, so a long snapshot is not cut
// off while it is still arriving. An abort and a missing body keep their own exception types.
QCoro::Task<QByteArray> SharedPlaybackApi::download(QString path,
                                                    std::vector<std::pair<QString, QString>> query,
                                                    SharedPlaybackTransfer *transfer,
                                                    QString missingMessage) const {
    try {
        QByteArray bytes =
            co_await sharedPlaybackDownload(m_api->apiClient(), std::move(path), std::move(query),
                                            transfer, std::move(missingMessage));
        co_return bytes;
    } catch (const ApiException &error) {
        throw SharedPlaybackHttpException::fromApiException(error);
    }
}

} // namespace lirva::app::shared_playback
