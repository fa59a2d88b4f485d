#pragma once

#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace lirva::app::components::cards {

// The text of a resource's song count: empty for a count of 0; else the
// count, "/" and the total when the total is not 0, and " ♪", with both
// numbers grouped by `locale` ("1,500 ♪", "12/40 ♪").
[[nodiscard]] QString songLengthText(qint64 count, qint64 total, const QLocale &locale = QLocale());

// The empty-search panel a query gets: the idle one for no query.
enum class EmptySearchKind {
    idle,
    noResults
};
[[nodiscard]] EmptySearchKind emptySearchKind(const std::optional<QString> &query);

// The storefront a station plays in, read from its catalogue href (the
// segment after "catalog") or its web link on the music service's web host
// (the first path segment); none when neither gives one.
[[nodiscard]] std::optional<QString> stationStorefront(const std::optional<QString> &href,
                                                       const std::optional<QString> &url,
                                                       const QString &webHost);

// The station's web address: its own URL, else the service's web address
// "/<storefront>/station/<id>" on the web host. The id and storefront are
// put in as path segments (percent-encoded), so no text of theirs can change
// the host or add a query.
[[nodiscard]] QUrl stationWebUrl(const std::optional<QString> &ownUrl, const QString &storefront,
                                 const QString &id, const QString &webHost);

} // namespace lirva::app::components::cards
