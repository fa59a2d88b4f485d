/*
 * Answers the recommendation and notification requests from a JSON catalogue. fakeRecommendations
 * copies each group, puts its title into the asked language where a translation exists and swaps
 * bare item references for the catalogue's full entries, going down into nested groups the same
 * way. Both entry points give nothing for a path that is not theirs, and an empty list when the
 * catalogue lacks the section. The catalogue itself is only read.
 */
#include "tests/support/fake_services/fake_discovery.h"

#include "tests/support/fake_services/fake_generated_catalog.h"

namespace lirva::test {
namespace {

using Json = nlohmann::ordered_json;

// The result points into the catalogue, so it is valid only while that stays alive and unchanged;
// null means there is no such item.
const Json *fakeDiscoveryFind(const Json &catalog, const std::string &type, const std::string &id) {
    if (!catalog.contains(type) || !catalog[type].is_array()) {
        return nullptr;
    }
    for (const Json &item : catalog[type]) {
        if (item.is_object() && item.value("id", std::string()) == id) {
            return &item;
        }
    }
    return nullptr;
}

// The title of a group in a language: "l" names a language and perhaps a
// region ("de", "de-DE"); the catalogue's titles are by language.
void fakeDiscoveryTitle(const Json &titles, Json &group) {
    if (!titles.is_object() || !group.contains("attributes") ||
        !group["attributes"].contains("title") ||
        !group["attributes"]["title"].contains("stringForDisplay")) {
        return;
    }
    Json &title = group["attributes"]["title"]["stringForDisplay"];
    const std::string written = title.get<std::string>();
    // The lookup key is the title as written in the catalogue; one without a translation stays as
    // it is.
    if (titles.contains(written)) {
        title = titles[written];
    }
}

// A group with its items read from the catalogue, nested groups too.
Json fakeDiscoveryGroup(const Json &catalog, Json group, const Json &titles) {
    fakeDiscoveryTitle(titles, group);
    if (!group.contains("relationships")) {
        return group;
    }
    Json &relationships = group["relationships"];
    if (relationships.contains("contents") && relationships["contents"].contains("data")) {
        for (Json &item : relationships["contents"]["data"]) {
            // An item with attributes is taken as complete; a bare type and id is filled in, or
            // left as it is when no full entry comes back.
            if (item.contains("attributes")) {
                continue;
            }
            const Json *found = fakeDiscoveryFind(catalog, item.value("type", std::string()),
                                                  item.value("id", std::string()));
            if (const Json *full = fakeCatalogItem(found, QStringLiteral("us"))) {
                item = fakeCatalogAnswer(*full, QStringLiteral("us"));
            }
        }
    }
    if (relationships.contains("recommendations") &&
        relationships["recommendations"].contains("data")) {
        for (Json &nested : relationships["recommendations"]["data"]) {
            nested = fakeDiscoveryGroup(catalog, nested, titles);
        }
    }
    return group;
}

} // namespace

std::optional<Json> fakeRecommendations(const Json &catalog, const QStringList &parts,
                                        const QString &language) {
    if (parts != QStringList{QStringLiteral("v1"), QStringLiteral("me"),
                             QStringLiteral("recommendations")}) {
        return std::nullopt;
    }
    // "de-DE" becomes "de". A language with no titles gives an empty object, so the groups keep
    // their written titles.
    const std::string code = language.section(QLatin1Char('-'), 0, 0).toLower().toStdString();
    const Json translated = catalog.value("recommendationTitles", Json::object());
    const Json titles = translated.value(code, Json::object());
    Json data = Json::array();
    for (const Json &group : catalog.value("recommendations", Json::array())) {
        data.push_back(fakeDiscoveryGroup(catalog, group, titles));
    }
    return Json{{"data", data}};
}

std::optional<Json> fakeNotifications(const Json &catalog, const QString &rest) {
    if (rest != QStringLiteral("push/all")) {
        return std::nullopt;
    }
    return catalog.value("notifications", Json::array());
}

} // namespace lirva::test
