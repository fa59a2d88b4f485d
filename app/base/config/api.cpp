/*
 * Builds request addresses from a configured endpoint, an API path and a last path part. Outside
 * values are percent-encoded once, in EndPoint::segment, and getUrl joins the pieces without
 * touching those escapes. Query keys and values are encoded inside getUrl itself, so callers pass
 * them as plain text.
 */
#include "app/base/config/api.h"

#include "utils/base_exception.h"
#include "utils/dynamic_casts.h"

namespace lirva::app::base::config {

QString apiPathText(ApiPath path) {
    // Indexed by the enumerator's number, so the names must stay in the order of ApiPath. A new
    // enumerator needs its name at the same position, or later values get the wrong text or read
    // past the end.
    static const char *const names[] = {"albums",    "auth",     "catalog",        "getToken",
                                        "meLibrary", "meRating", "partnerSpotify", "playlist",
                                        "playlists", "spotify",  "token",          "tracks"};
    return QStringLiteral("ApiPath.") + QLatin1String(names[static_cast<int>(path)]);
}

QString EndPoint::segment(const QString &value) {
    // Encoding cannot help with dots: they are unreserved characters and toPercentEncoding leaves
    // them as they are.
    if (value.isEmpty() || value == QLatin1String(".") || value == QLatin1String("..")) {
        throw utils::RequiredException(
            QStringLiteral("A path value may not be empty, \".\" or \"..\""));
    }
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Base "playlists" with "a/b" and "c" gives "playlists/a%2Fb/c". Without params the result is the
// base and a closing slash.
EndPoint EndPoint::withParamListInTheEnd(const QString &base, const QStringList &params) {
    QStringList segments;
    segments.reserve(params.size());
    for (const QString &param : params) {
        segments << segment(param);
    }
    return EndPoint(base + QLatin1Char('/') + segments.join(QLatin1Char('/')));
}

QUrl Api::getUrl(const EndPoint &endpoint,
                 const std::optional<QueryParameters> &queryParameters) const {
    // An empty prefix is no prefix: it must not leave an empty segment.
    const bool hasPrefix = m_base.apiPrefix && !m_base.apiPrefix->isEmpty();
    QString path = hasPrefix ? *m_base.apiPrefix + QLatin1Char('/') : QString();
    if (m_base.version && !m_base.version->isEmpty()) {
        path += *m_base.version + QLatin1Char('/') + m_path;
        // With prefix "api", version "v1" and path "me/ratings", an empty endpoint gives
        // "/api/v1/me/ratings", with no slash at the end.
        if (!endpoint.path().isEmpty()) {
            path += QLatin1Char('/') + endpoint.path();
        }
    } else {
        // Without a version the slash is added even before an empty endpoint: "/api/me/ratings/".
        path += m_path + QLatin1Char('/') + endpoint.path();
    }
    QUrl url;
    url.setScheme(m_base.pipelineUsesHttp() ? QStringLiteral("http") : QStringLiteral("https"));
    // The domain may carry a port, which setAuthority splits off and setHost would not.
    url.setAuthority(m_base.domain);
    // Tolerant: the escapes segment() made stay escapes instead of being
    // escaped a second time.
    url.setPath(QLatin1Char('/') + path, QUrl::TolerantMode);
    if (queryParameters) {
        QStringList entries;
        for (const auto &[key, value] : *queryParameters) {
            if (value.is_null()) {
                continue;
            }
            const QString text = utils::DynamicCasts::asrString(value);
            // Both sides are encoded, so only the separators added here act as such: the value
            // "a&b" goes out as "a%26b".
            entries << QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=') +
                           QString::fromLatin1(QUrl::toPercentEncoding(text));
        }
        url.setQuery(entries.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    return url;
}

} // namespace lirva::app::base::config
