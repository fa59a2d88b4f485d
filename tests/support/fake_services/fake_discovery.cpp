#include "tests/support/fake_services/fake_discovery.h"

#include "tests/support/fake_services/fake_generated_catalog.h"

namespace lirva::test {
namespace {

using Json = nlohmann::ordered_json;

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

// A group with its items read from the catalogue, nested groups too.
Json fakeDiscoveryGroup(const Json &catalog, Json group) {
    if (!group.contains("relationships")) {
        return group;
    }
    Json &relationships = group["relationships"];
    if (relationships.contains("contents") && relationships["contents"].contains("data")) {
        for (Json &item : relationships["contents"]["data"]) {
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
            nested = fakeDiscoveryGroup(catalog, nested);
        }
    }
    return group;
}

} // namespace

std::optional<Json> fakeRecommendations(const Json &catalog, const QStringList &parts) {
    if (parts != QStringList{QStringLiteral("v1"), QStringLiteral("me"),
                             QStringLiteral("recommendations")}) {
        return std::nullopt;
    }
    Json data = Json::array();
    for (const Json &group : catalog.value("recommendations", Json::array())) {
        data.push_back(fakeDiscoveryGroup(catalog, group));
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
