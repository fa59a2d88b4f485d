/*
 * Parses a chart answer into pages of playlists and implements the model that collects them. The
 * storefront is handed down from the response through each chart to the context each playlist is
 * read with. Missing parts are mostly tolerated and stay absent or empty, but a "results" value of
 * the wrong kind throws. The model compares playlists through their JSON form, so a field that
 * toJson leaves out does not count as a change.
 */
#include "app/charts/top_playlists.h"

#include "app/apple/common/resource_json.h"

namespace lirva::app::charts {

namespace rj = apple::resource_json;

TopPlaylists TopPlaylists::fromMap(const Json &map, const QString &storeFront) {
    TopPlaylists page;
    // Without a list `data` stays absent, which differs from a present but empty list.
    if (const Json *list = rj::lenientList(map, "data")) {
        std::vector<apple::Playlist> playlists;
        apple::ReadContext context;
        context.currentStoreFront = storeFront;
        for (const Json &element : *list) {
            rj::requireObjectElement(element, "TopPlaylists", "data");
            playlists.push_back(apple::Playlist::fromMap(element, context));
        }
        page.data = std::move(playlists);
    }
    page.name = rj::text(map, "name");
    page.chart = rj::text(map, "chart");
    page.readLinks(map);
    rj::dropErrors(map);
    return page;
}

Json TopPlaylists::toJson() const {
    Json map = Json::object();
    rj::put(map, "name", name);
    rj::put(map, "chart", chart);
    rj::put(map, "href", href);
    // An absent list writes no key and an empty one writes [], so the two compare as different
    // JSON.
    if (data) {
        Json list = Json::array();
        for (const apple::Playlist &playlist : *data) {
            list.push_back(playlist.toMap());
        }
        map["data"] = std::move(list);
    }
    return map;
}

QString TopPlaylists::toString() const {
    return QStringLiteral("TopPlaylists { name: ") + name.value_or(QStringLiteral("null")) +
           QStringLiteral(" }, data.length = ") +
           (data ? QString::number(data->size()) : QString());
}

std::optional<TopPlaylistsResponse> TopPlaylistsResponse::fromJson(const Json &map,
                                                                   const QString &storeFront) {
    // Only null gives none; another value without "results" gives a response whose results are
    // absent.
    if (map.is_null()) {
        return std::nullopt;
    }
    TopPlaylistsResponse response;
    if (map.is_object() && map.contains("results")) {
        // The contains test above is needed, since operator[] on a const JSON object must not be
        // given a missing key.
        const Json &results = map["results"];
        // An explicit null under "results" counts as present and throws too.
        if (!results.is_object()) {
            throw apple::ResourceReadError("TopPlaylistsResponse", "results", "not an object");
        }
        TopPlaylistsResults parsed;
        // A missing or non-array "playlists" gives results with no charts, which the provider
        // turns into no page.
        if (results.contains("playlists") && results["playlists"].is_array()) {
            for (const Json &chart : results["playlists"]) {
                rj::requireObjectElement(chart, "Results", "playlists");
                parsed.playlists.push_back(TopPlaylists::fromMap(chart, storeFront));
            }
        }
        response.results = std::move(parsed);
    }
    return response;
}

std::vector<apple::Playlist> TopPlaylistModel::dataPlaylistsWithAll(const QString &title) const {
    if (!playlist || !playlist->data || playlist->data->empty()) {
        return playlist && playlist->data ? *playlist->data : std::vector<apple::Playlist>{};
    }
    apple::Playlist all;
    all.id = QStringLiteral("id.all");
    all.type = QStringLiteral("playlists");
    // The attributes are optional and must be created before the fields below are set.
    all.attributes.emplace();
    all.attributes->name = title;
    all.attributes->playlistType = QStringLiteral("personal-mix");
    std::vector<std::shared_ptr<const apple::Resource>> resources;
    for (const apple::Playlist &each : *playlist->data) {
        // The tile gets its own copies, so it does not depend on the model's lifetime. Three
        // loaded playlists give a list of four, whose first entry carries the three.
        resources.push_back(std::make_shared<const apple::Playlist>(each));
    }
    all.resources = std::move(resources);
    std::vector<apple::Playlist> list{all};
    list.insert(list.end(), playlist->data->begin(), playlist->data->end());
    return list;
}

bool TopPlaylistModel::operator==(const TopPlaylistModel &other) const {
    // The cheap comparisons come first, so the JSON is built only when they all match and both
    // sides have a playlist. If either has none, the equal counts are both 0 and the models count
    // as equal.
    return count() == other.count() && hasReachedMax == other.hasReachedMax &&
           storeFront == other.storeFront &&
           (!playlist || !other.playlist || playlist->toJson() == other.playlist->toJson());
}

QString TopPlaylistModel::toString() const {
    // Prints the number of playlists instead of their contents, and leaves the storefront out.
    return QStringLiteral("TopPlaylistModel { playlists: ") + QString::number(count()) +
           QStringLiteral(", hasReachedMax: ") +
           (hasReachedMax ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral(" }");
}

} // namespace lirva::app::charts
