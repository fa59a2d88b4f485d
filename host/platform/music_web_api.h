#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace lirva::utils {
class Scheduler;
}

namespace lirva::host::platform {

namespace music_web_error {
// Failures of requests to the music-service web API. An answer with an
// error status carries that status as its code; the others are negative.
inline constexpr auto kDomain = "LirvaMusicWebApiErrorDomain";
inline constexpr int kNetwork = -1;
inline constexpr int kTimedOut = -1001;
inline constexpr int kMalformedBody = -2;
inline constexpr int kNotSignedIn = -3;
inline constexpr int kNotConfigured = -4;
} // namespace music_web_error

// What a web API request is sent with: the app's developer token (as
// bearer), the user token the service issued for it, and the user's
// storefront when known.
struct MusicApiCredentials {
    QString developerToken;
    QString userToken;
    std::optional<QString> storefront;
};

// Whether a token may go into a request header: printable ASCII without
// blanks, at most 8 KiB.
[[nodiscard]] bool isHeaderSafeToken(const QString &token);

// The credentials of the last issued user token. Written from whichever
// thread the music service answers on, read by the web API client.
class MusicApiCredentialStore {
public:
    // Both tokens must be header-safe, else the store is cleared.
    void setIssued(const QString &developerToken, const QString &userToken);
    void setStorefront(const std::optional<QString> &storefront);
    // Drops the credentials; the developer token they were issued under is
    // remembered for the next user token (see lastDeveloperToken).
    void clear();
    [[nodiscard]] std::optional<MusicApiCredentials> current() const;
    // The developer token of the last issued credentials, even after clear().
    [[nodiscard]] std::optional<QString> lastDeveloperToken() const;

private:
    mutable QMutex m_mutex;
    std::optional<MusicApiCredentials> m_credentials;
    std::optional<QString> m_developerToken;
    std::optional<QString> m_storefront;
};

// One answer of the web API.
struct MusicWebResponse {
    int status = 0;
    QByteArray body;
    // From "Retry-After" (seconds), when the answer had one.
    std::optional<qint64> retryAfterMs;

    [[nodiscard]] bool isSuccess() const { return status >= 200 && status < 300; }
};

// GET requests to the music service's web API, signed with the stored
// credentials. The base must be https (plain http only for a loopback
// host); redirects are not followed, so the tokens never reach another
// host. Every request is bounded by kTimeoutMs on the scheduler's clock.
class MusicWebApi {
public:
    static constexpr qint64 kTimeoutMs = 60'000;
    static constexpr qint64 kMaxBodyBytes = 8 * 1024 * 1024;

    MusicWebApi(QNetworkAccessManager &network, QUrl base, utils::Scheduler &scheduler,
                std::shared_ptr<const MusicApiCredentialStore> credentials);

    // Whether `base` may carry credentials (see above).
    [[nodiscard]] static bool isAcceptableBase(const QUrl &base);

    [[nodiscard]] std::optional<MusicApiCredentials> credentials() const;

    // `encodedPath` is already percent-encoded and starts with "/". Answers
    // whatever status came; fails with PlayerError (music_web_error) when no
    // answer came: not signed in, not configured, network, time-out, or a
    // body past kMaxBodyBytes.
    [[nodiscard]] QCoro::Task<MusicWebResponse> getAsync(QString encodedPath, QUrlQuery query);

private:
    QNetworkAccessManager &m_network;
    QUrl m_base;
    utils::Scheduler &m_scheduler;
    std::shared_ptr<const MusicApiCredentialStore> m_credentials;
};

} // namespace lirva::host::platform
