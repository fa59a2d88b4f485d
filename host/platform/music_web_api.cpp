/*
 * Keeps the tokens for the music service behind a mutex and sends GET requests signed with them. A
 * request first checks the base address, then takes one copy of the credentials, so a sign-out or
 * a new token during the wait does not change a request already under way. It then waits for the
 * reply, the size limit or the time-out, whichever comes first. An HTTP error status is handed
 * back as an ordinary response; a thrown PlayerError means there is no usable answer.
 */
#include "host/platform/music_web_api.h"

#include "host/platform/player_error.h"
#include "utils/replies_in_flight.h"
#include "utils/scheduler.h"
#include "utils/shared_completion.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QPointer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <algorithm>

namespace lirva::host::platform {

namespace {

constexpr qsizetype kMaxTokenLength = 8 * 1024;

PlayerError webError(int code, QString description) {
    return {QString::fromLatin1(music_web_error::kDomain), code, std::move(description)};
}

// Disconnects before aborting, because abort() emits finished at once and the connected lambdas
// refer to locals of a coroutine that is being left. Deletion is deferred, since this may run
// inside one of the reply's own signals.
struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const {
        if (reply != nullptr) {
            reply->disconnect();
            reply->abort();
            reply->deleteLater();
        }
    }
};

// Reads only the form in seconds: "120" gives 120000, while the date form fails the conversion and
// gives none.
std::optional<qint64> retryAfterMs(const QNetworkReply &reply) {
    bool ok = false;
    const qint64 seconds = reply.rawHeader("Retry-After").trimmed().toLongLong(&ok);
    if (!ok || seconds < 0) {
        return std::nullopt;
    }
    // Capped at one day before the multiplication, so a huge number cannot overflow; the largest
    // result is 86400000.
    return std::min<qint64>(seconds, 24 * 3600) * 1000;
}

} // namespace

bool isHeaderSafeToken(const QString &token) {
    if (token.isEmpty() || token.size() > kMaxTokenLength) {
        return false;
    }
    // Leaves 0x21 to 0x7e, which keeps out line breaks that would end the header early and makes
    // the later toLatin1() lossless.
    return std::all_of(token.cbegin(), token.cend(),
                       [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
}

// A refused pair also drops the credentials held before, but leaves the remembered developer token
// and the storefront as they were.
void MusicApiCredentialStore::setIssued(const QString &developerToken, const QString &userToken) {
    const QMutexLocker lock(&m_mutex);
    if (!isHeaderSafeToken(developerToken) || !isHeaderSafeToken(userToken)) {
        m_credentials.reset();
        return;
    }
    m_credentials = MusicApiCredentials{developerToken, userToken, std::nullopt};
    m_developerToken = developerToken;
}

// Held apart from the tokens, so it may be set before or after them and outlives both setIssued()
// and clear().
void MusicApiCredentialStore::setStorefront(const std::optional<QString> &storefront) {
    const QMutexLocker lock(&m_mutex);
    m_storefront = storefront;
}

void MusicApiCredentialStore::clear() {
    const QMutexLocker lock(&m_mutex);
    m_credentials.reset();
}

std::optional<QString> MusicApiCredentialStore::lastDeveloperToken() const {
    const QMutexLocker lock(&m_mutex);
    return m_developerToken;
}

std::optional<MusicApiCredentials> MusicApiCredentialStore::current() const {
    const QMutexLocker lock(&m_mutex);
    if (!m_credentials) {
        return std::nullopt;
    }
    // The storefront is joined in here, under the same lock, so the copy reflects its latest value
    // and not the one at the time of issue.
    MusicApiCredentials credentials = *m_credentials;
    credentials.storefront = m_storefront;
    return credentials;
}

MusicWebApi::MusicWebApi(QNetworkAccessManager &network, QUrl base, utils::Scheduler &scheduler,
                         std::shared_ptr<const MusicApiCredentialStore> credentials)
    : m_network(network)
    , m_base(std::move(base))
    , m_scheduler(scheduler)
    , m_credentials(std::move(credentials)) {}

bool MusicWebApi::isAcceptableBase(const QUrl &base) {
    if (!base.isValid() || base.host().isEmpty() || !base.userInfo().isEmpty() || base.hasQuery() ||
        base.hasFragment()) {
        return false;
    }
    const QString scheme = base.scheme().toLower();
    if (scheme == QLatin1String("https")) {
        return true;
    }
    const QString host = base.host().toLower();
    return scheme == QLatin1String("http") &&
           (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") ||
            host == QLatin1String("::1"));
}

std::optional<MusicApiCredentials> MusicWebApi::credentials() const {
    return m_credentials ? m_credentials->current() : std::nullopt;
}

QCoro::Task<MusicWebResponse> MusicWebApi::getAsync(QString encodedPath, QUrlQuery query) {
    if (!isAcceptableBase(m_base)) {
        throw webError(music_web_error::kNotConfigured,
                       QStringLiteral("The music service's address is not set up."));
    }
    const auto credentials = this->credentials();
    if (!credentials) {
        throw webError(music_web_error::kNotSignedIn,
                       QStringLiteral("Not signed in to the music service."));
    }
    QUrl url = m_base;
    QString basePath = url.path(QUrl::FullyEncoded);
    // The path to append starts with a slash, so "/v1/" and "/songs" must join as "/v1/songs".
    while (basePath.endsWith(u'/')) {
        basePath.chop(1);
    }
    // Strict mode takes the percent-encoding as it stands, so "%2F" is not encoded a second time;
    // a malformed path makes the URL invalid and is caught below.
    url.setPath(basePath + encodedPath, QUrl::StrictMode);
    if (!query.isEmpty()) {
        url.setQuery(query);
    }
    if (!url.isValid()) {
        throw webError(music_web_error::kNotConfigured,
                       QStringLiteral("The request address cannot be formed."));
    }

    QNetworkRequest request(url);
    // A redirect therefore reaches the caller as a plain 3xx status, for which isSuccess() is
    // false.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::PreferNetwork);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Authorization", "Bearer " + credentials->developerToken.toLatin1());
    request.setRawHeader("Music-User-Token", credentials->userToken.toLatin1());

    // Owned from here on, so every way out, a throw included, ends the transfer.
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(m_network.get(request));
    utils::countReplyInFlight(reply.get());
    utils::SharedCompletion<bool> finished;
    bool tooLarge = false;
    QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(),
                     [finished]() mutable { finished.complete(true); });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [&tooLarge, raw = reply.get()](qint64 received, qint64) {
                         if (received > kMaxBodyBytes && !tooLarge) {
                             // Set before abort(), which emits finished and so ends the wait
                             // below; the flag must already tell why. It also keeps a further
                             // progress signal from aborting twice.
                             tooLarge = true;
                             raw->abort();
                         }
                     });
    try {
        co_await finished.waitAsync(&m_scheduler, kTimeoutMs);
    } catch (const utils::TimeoutError &) {
        throw webError(music_web_error::kTimedOut,
                       QStringLiteral("The music service did not answer within 60 seconds."));
    }
    // Comes before the status check, because an aborted reply may already carry a status such as
    // 200.
    if (tooLarge) {
        throw webError(music_web_error::kMalformedBody,
                       QStringLiteral("The music service's answer is too large."));
    }
    // The attribute is set once an HTTP status line has come, so its absence means that no server
    // answered.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        throw webError(
            music_web_error::kNetwork,
            QStringLiteral("The music service cannot be reached (%1).").arg(reply->errorString()));
    }
    MusicWebResponse response;
    response.status = status.toInt();
    response.body = reply->readAll();
    response.retryAfterMs = retryAfterMs(*reply);
    // The limit holds for the bytes really read too, whatever progress was reported: 8388608 bytes
    // pass, one more does not.
    if (response.body.size() > kMaxBodyBytes) {
        throw webError(music_web_error::kMalformedBody,
                       QStringLiteral("The music service's answer is too large."));
    }
    co_return response;
}

} // namespace lirva::host::platform
