#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

namespace lirva::app::spotify_import {

// The page behind a short link: a plain GET on a client of its own that
// follows at most `maxRedirects` redirects and gives up after `timeoutMs`.
// Throws ShortLinkFetchError for a network failure, a bad status, one
// redirect too many or the time running out.
[[nodiscard]] QCoro::Task<QByteArray> fetchShortLinkPage(QUrl url, int maxRedirects = 4,
                                                         int timeoutMs = 10'000);

class ShortLinkFetchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace lirva::app::spotify_import
