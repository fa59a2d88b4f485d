/*
 * Searches the catalogue for a term and builds an answer in the service's form, with one section
 * per kind that has matches. For each asked kind the matches are gathered first and then cut to
 * the page, since the total decides whether a next link is due.
 */
#include "tests/support/fake_services/fake_search.h"

#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <algorithm>

namespace lirva::test {

std::optional<nlohmann::ordered_json> fakeSearch(const nlohmann::ordered_json &catalog,
                                                 const QString &storefront,
                                                 const QUrlQuery &query) {
    using Json = nlohmann::ordered_json;
    const QString term =
        query.queryItemValue(QStringLiteral("term"), QUrl::FullyDecoded).trimmed().toLower();
    // An agreed word for provoking a failure; it is compared after trimming and lowering, so "
    // FAIL " works too.
    if (term == QStringLiteral("fail")) {
        return std::nullopt;
    }
    QStringList types =
        query.queryItemValue(QStringLiteral("types")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (types.isEmpty()) {
        types = {QStringLiteral("songs"), QStringLiteral("albums"), QStringLiteral("artists"),
                 QStringLiteral("playlists")};
    }
    bool limitOk = false;
    int limit = query.queryItemValue(QStringLiteral("limit")).toInt(&limitOk);
    // limit=100 becomes 25 and limit=0 becomes 1; a missing or unreadable limit becomes 5.
    limit = limitOk ? std::clamp(limit, 1, 25) : 5;
    const int offset = std::max(0, query.queryItemValue(QStringLiteral("offset")).toInt());
    Json results = Json::object();
    for (const QString &kind : types) {
        const std::string key = kind.toStdString();
        if (!catalog.contains(key) || !catalog[key].is_array()) {
            continue;
        }
        // Pointers into the catalogue avoid copying items that may fall outside the page.
        std::vector<const Json *> found;
        for (const Json &item : catalog[key]) {
            const Json attributes = item.value("attributes", Json::object());
            const QString name = QString::fromStdString(attributes.value("name", std::string()));
            const QString artist =
                QString::fromStdString(attributes.value("artistName", std::string()));
            // An empty term would be contained in every name, so it is made to match nothing.
            if (!term.isEmpty() &&
                (name.toLower().contains(term) || artist.toLower().contains(term))) {
                found.push_back(&item);
            }
        }
        if (found.empty()) {
            continue;
        }
        Json data = Json::array();
        // With 7 matches, offset 5 and limit 5 the end is 7: two items and no next link.
        const int end = std::min<int>(static_cast<int>(found.size()), offset + limit);
        for (int i = offset; i < end; ++i) {
            data.push_back(*found[static_cast<std::size_t>(i)]);
        }
        // The link names this one kind, so following it pages a single section.
        const std::string href = "/v1/catalog/" + storefront.toStdString() +
                                 "/search?term=" + QUrl::toPercentEncoding(term).toStdString() +
                                 "&types=" + key;
        Json part{{"href", href + "&offset=" + std::to_string(offset)}, {"data", data}};
        if (end < static_cast<int>(found.size())) {
            part["next"] = href + "&offset=" + std::to_string(end);
        }
        results[key] = part;
    }
    return Json{{"results", results}};
}

} // namespace lirva::test
