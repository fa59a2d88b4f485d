#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <stdexcept>

class QNetworkAccessManager;

namespace lirva::utils {
class Scheduler;
}

namespace lirva::host::update {

enum class UpdateErrorKind {
    Network,    // no answer, or an answer other than success
    TimedOut,   // the server stopped sending
    Refused,    // an address or redirect the updater does not follow
    BadFeed,    // the feed cannot be read
    BadPackage, // the package is not what the feed announced
    Unverified, // the package's signature does not verify
    Storage,    // the package cannot be written
};

// A failed update check or download, with a sentence for the user.
class UpdateError : public std::runtime_error {
public:
    UpdateError(UpdateErrorKind kind, const QString &message)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message) {}
    [[nodiscard]] UpdateErrorKind kind() const { return m_kind; }
    [[nodiscard]] const QString &message() const { return m_message; }

private:
    UpdateErrorKind m_kind;
    QString m_message;
};

// https anywhere; plain http only to this machine (127.0.0.0/8, ::1,
// "localhost"). No user names or passwords in the address.
[[nodiscard]] bool isAllowedUpdateUrl(const QUrl &url);
// A redirect stays on the host it came from and obeys isAllowedUpdateUrl
// (so https never turns into http).
[[nodiscard]] bool isAllowedRedirect(const QUrl &from, const QUrl &to);

// GET requests of the updater. Redirects are followed by hand: at most
// kMaxRedirects, never to another host. A request that receives nothing for
// kIdleTimeoutMs on the scheduler's clock fails.
class UpdateHttp {
public:
    static constexpr int kMaxRedirects = 5;
    static constexpr qint64 kIdleTimeoutMs = 30'000;

    // Receives the body in pieces; false stops the transfer (too large,
    // cannot be written).
    using BodySink = std::function<bool(const QByteArray &piece)>;

    UpdateHttp(QNetworkAccessManager &network, utils::Scheduler &scheduler)
        : m_network(network), m_scheduler(scheduler) {}

    // The body of a successful answer, at most `maxBytes`.
    [[nodiscard]] QCoro::Task<QByteArray> getAsync(QUrl url, qint64 maxBytes);
    // Streams a successful answer's body into `sink`. Throws UpdateError;
    // when the sink refused a piece, throws `refusal`.
    [[nodiscard]] QCoro::Task<void> streamAsync(QUrl url, BodySink sink, UpdateError refusal);

private:
    QNetworkAccessManager &m_network;
    utils::Scheduler &m_scheduler;
};

} // namespace lirva::host::update
