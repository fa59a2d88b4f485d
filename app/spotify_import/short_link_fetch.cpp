/*
 * Reads one page in a coroutine that owns its network manager until the body is read, and turns a
 * reply error into an exception.
 */
#include "app/spotify_import/short_link_fetch.h"

#include "utils/replies_in_flight.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace lirva::app::spotify_import {

QCoro::Task<QByteArray> fetchShortLinkPage(QUrl url, int maxRedirects, int timeoutMs) {
    // Used once, without a cache: a short link is read a single time.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // A redirect from https down to http is refused and ends as an error.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    request.setTransferTimeout(timeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Lirva"));
    QNetworkReply *const sent = manager.get(request);
    utils::countReplyInFlight(sent);
    // Declared after the manager, so the reply is deleted first and not a second time by its
    // parent.
    std::unique_ptr<QNetworkReply> reply(co_await sent);
    if (reply->error() != QNetworkReply::NoError) {
        throw ShortLinkFetchError(reply->errorString().toStdString());
    }
    co_return reply->readAll();
}

} // namespace lirva::app::spotify_import
