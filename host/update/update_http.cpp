/*
 * Fetches update data over HTTP under strict address rules. getAsync collects a small body in
 * memory by running streamAsync with a bounded sink; streamAsync does the requests, one per pass
 * of its loop, and goes round again for each redirect it accepts. The reply's handlers and the
 * idle timer only record what happened and wake the coroutine, which then decides between success,
 * another pass and an UpdateError. The network manager and the scheduler are held by reference and
 * must outlive a running transfer.
 */
#include "host/update/update_http.h"

#include "utils/replies_in_flight.h"
#include "utils/scheduler.h"
#include "utils/shared_completion.h"

#include <QtCore/QCoreApplication>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <memory>

namespace lirva::host::update {

namespace {

bool isLoopbackHost(const QString &host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

// Named, not anonymous: they live in a coroutine frame.
namespace update_http_detail {

struct UpdateReplyDeleter {
    void operator()(QNetworkReply *reply) const {
        if (reply != nullptr) {
            // Disconnecting comes first because abort() emits finished, which would run handlers
            // for a request already given up. deleteLater is used since the coroutine may be
            // resumed from inside one of the reply's own signals, where a direct delete would
            // destroy the sender.
            reply->disconnect();
            reply->abort();
            reply->deleteLater();
        }
    }
};

// What one request left behind, shared with the reply's handlers.
struct UpdateTransfer {
    bool timedOut = false;
    bool refused = false;
};

} // namespace update_http_detail

using update_http_detail::UpdateReplyDeleter;
using update_http_detail::UpdateTransfer;

bool isAllowedUpdateUrl(const QUrl &url) {
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") ||
           (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

bool isAllowedRedirect(const QUrl &from, const QUrl &to) {
    return isAllowedUpdateUrl(to) && from.host().compare(to.host(), Qt::CaseInsensitive) == 0 &&
           !(from.scheme().toLower() == QLatin1String("https") &&
             to.scheme().toLower() != QLatin1String("https"));
}

QCoro::Task<QByteArray> UpdateHttp::getAsync(QUrl url, qint64 maxBytes) {
    auto body = std::make_shared<QByteArray>();
    const BodySink sink = [body, maxBytes](const QByteArray &piece) {
        // Tested before appending, so the body never exceeds the limit: with maxBytes 10 and 8
        // bytes held, a piece of 3 is refused and a piece of 2 still fits.
        if (body->size() + piece.size() > maxBytes) {
            return false;
        }
        body->append(piece);
        return true;
    };
    const UpdateError tooLarge(UpdateErrorKind::BadFeed,
                               QStringLiteral("The update feed is too large."));
    co_await streamAsync(std::move(url), sink, tooLarge);
    co_return *body;
}

QCoro::Task<void> UpdateHttp::streamAsync(QUrl url, BodySink sink, UpdateError refusal) {
    if (!isAllowedUpdateUrl(url)) {
        throw UpdateError(UpdateErrorKind::Refused,
                          QStringLiteral("The update address is not a secure address."));
    }
    QUrl current = std::move(url);
    // Counts the redirects already followed. The first request runs at 0, so with kMaxRedirects at
    // 5 a transfer makes at most six requests, and a redirect in the sixth answer fails.
    for (int redirects = 0;; ++redirects) {
        QNetworkRequest request(current);
        // Left to itself Qt would follow redirects internally, and isAllowedRedirect would never
        // see the target.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        request.setHeader(QNetworkRequest::UserAgentHeader,
                          QStringLiteral("Lirva/%1").arg(QCoreApplication::applicationVersion()));
        std::unique_ptr<QNetworkReply, UpdateReplyDeleter> reply(m_network.get(request));
        QNetworkReply *raw = reply.get();
        utils::countReplyInFlight(raw);
        auto transfer = std::make_shared<UpdateTransfer>();
        utils::SharedCompletion<bool> finished;
        utils::Timer idle(m_scheduler);
        // Restarts the idle limit. It is armed before the first byte and again for each piece, so
        // it bounds silence, not the length of the whole download.
        const std::function<void()> armIdle = [&idle, raw, transfer, finished]() {
            idle.startSingleShot(kIdleTimeoutMs, raw, [raw, transfer, finished]() mutable {
                transfer->timedOut = true;
                // With the handlers gone, abort() cannot reach the finished handler, so the
                // completion has to be made here or the coroutine would wait forever.
                raw->disconnect();
                raw->abort();
                finished.complete(true);
            });
        };
        armIdle();
        QObject::connect(
            raw, &QNetworkReply::readyRead, raw, [raw, transfer, sink, armIdle]() mutable {
                armIdle();
                const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                // Read before the test below, so the unwanted body of a redirect or an error does
                // not pile up in the reply.
                const QByteArray piece = raw->readAll();
                // Only a success's body is wanted.
                if (status != 200 || transfer->refused) {
                    return;
                }
                if (!sink(piece)) {
                    // Set before abort(), which emits finished and so wakes the coroutine that
                    // reads this flag.
                    transfer->refused = true;
                    raw->abort();
                }
            });
        QObject::connect(raw, &QNetworkReply::finished, raw,
                         [finished]() mutable { finished.complete(true); });
        co_await finished.waitAsync();
        idle.stop();
        // Both flags are tested before the reply's own state, since an abort also leaves an error
        // there and would pass for a network failure.
        if (transfer->timedOut) {
            throw UpdateError(UpdateErrorKind::TimedOut,
                              QStringLiteral("The update server stopped answering."));
        }
        if (transfer->refused) {
            throw refusal;
        }
        // No status means that no HTTP answer arrived at all, as with a failed name lookup or
        // connection.
        const QVariant statusAttribute = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!statusAttribute.isValid()) {
            throw UpdateError(UpdateErrorKind::Network,
                              QStringLiteral("The update server cannot be reached (%1).")
                                  .arg(raw->errorString()));
        }
        const int status = statusAttribute.toInt();
        if (isRedirectStatus(status)) {
            const QUrl location = QUrl(QString::fromUtf8(raw->rawHeader("Location")));
            const QUrl target = current.resolved(location);
            if (location.isEmpty() || !target.isValid()) {
                throw UpdateError(UpdateErrorKind::Network,
                                  QStringLiteral("The update server sent a broken redirect."));
            }
            if (redirects >= kMaxRedirects) {
                throw UpdateError(UpdateErrorKind::Refused,
                                  QStringLiteral("The update server redirects too often."));
            }
            if (!isAllowedRedirect(current, target)) {
                throw UpdateError(UpdateErrorKind::Refused,
                                  QStringLiteral("The update server redirects to another host."));
            }
            current = target;
            continue;
        }
        if (status != 200) {
            throw UpdateError(
                UpdateErrorKind::Network,
                QStringLiteral("The update server answered with status %1.").arg(status));
        }
        // A connection can break after a 200 has arrived, so the status alone does not prove that
        // the body is complete.
        if (raw->error() != QNetworkReply::NoError) {
            throw UpdateError(
                UpdateErrorKind::Network,
                QStringLiteral("The update download broke off (%1).").arg(raw->errorString()));
        }
        // Whatever arrived with the end of the answer.
        const QByteArray rest = raw->readAll();
        if (!rest.isEmpty() && !sink(rest)) {
            throw refusal;
        }
        co_return;
    }
}

} // namespace lirva::host::update
