/*
 * Builds the small texts and links that cards show, as pure functions of their arguments. A
 * station's storefront is dug out of its addresses first, and can then serve as a path segment
 * when a web address has to be composed. Missing and empty optional strings are treated alike
 * throughout.
 */
#include "app/components/cards/card_texts.h"

#include <QtCore/QStringList>

namespace lirva::app::components::cards {

QString songLengthText(qint64 count, qint64 total, const QLocale &locale) {
    if (count == 0) {
        return {};
    }
    QString text = locale.toString(count);
    if (total != 0) {
        text += QLatin1Char('/') + locale.toString(total);
    }
    return text + QStringLiteral(" \u266A");
}

EmptySearchKind emptySearchKind(const std::optional<QString> &query) {
    return query && !query->isEmpty() ? EmptySearchKind::noResults : EmptySearchKind::idle;
}

std::optional<QString> stationStorefront(const std::optional<QString> &href,
                                         const std::optional<QString> &url,
                                         const QString &webHost) {
    // The href is tried in full before the url, so a storefront found in it wins.
    for (const std::optional<QString> &candidate : {href, url}) {
        if (!candidate || candidate->isEmpty()) {
            continue;
        }
        const QUrl uri(*candidate, QUrl::StrictMode);
        if (!uri.isValid()) {
            continue;
        }
        const QStringList segments = uri.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const qsizetype catalog = segments.indexOf(QStringLiteral("catalog"));
        // "/v1/catalog/us/stations/x" splits into v1, catalog, us, stations, x and gives "us"; a
        // path ending at "catalog" falls through to the host test.
        if (catalog >= 0 && catalog + 1 < segments.size()) {
            return segments[catalog + 1];
        }
        // A relative link has an empty host, which would equal an empty webHost without the first
        // test.
        if (!webHost.isEmpty() && uri.host().compare(webHost, Qt::CaseInsensitive) == 0 &&
            !segments.isEmpty()) {
            return segments.first();
        }
    }
    return std::nullopt;
}

QUrl stationWebUrl(const std::optional<QString> &ownUrl, const QString &storefront,
                   const QString &id, const QString &webHost) {
    if (ownUrl && !ownUrl->isEmpty()) {
        return QUrl(*ownUrl);
    }
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(webHost);
    // Strict mode keeps the escapes made here; the default decoded mode would encode their percent
    // signs again, turning %2F into %252F.
    url.setPath(QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(storefront)) +
                    QStringLiteral("/station/") + QString::fromLatin1(QUrl::toPercentEncoding(id)),
                QUrl::StrictMode);
    return url;
}

} // namespace lirva::app::components::cards
