#pragma once

// The reading and writing steps every resource repeats for its nested models
// and lists. Templates, so kept out of the resource headers: only the
// resources' own sources include this.

#include "app/apple/common/resource.h"
#include "app/apple/common/resource_json.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lirva::app::apple::resource_json {

// A nested object read by `T::fromMap` with the given context; none when
// absent or null (another kind fails the parse as in `object`).
template <typename T, typename... Context>
[[nodiscard]] std::optional<T> readObject(const Json &map, std::string_view key,
                                          std::string_view model, const Context &...context) {
    if (const Json *value = object(map, key, model)) {
        return T::fromMap(*value, context...);
    }
    return std::nullopt;
}

// As `readObject`, held shared (the relationships a resource points at).
template <typename T, typename... Context>
[[nodiscard]] std::shared_ptr<const T> readShared(const Json &map, std::string_view key,
                                                  std::string_view model,
                                                  const Context &...context) {
    if (const Json *value = object(map, key, model)) {
        return std::make_shared<const T>(T::fromMap(*value, context...));
    }
    return nullptr;
}

// Every element of `list` must be an object; each is read by `read`.
template <typename Read>
[[nodiscard]] auto readEach(const Json &list, std::string_view model, std::string_view key,
                            Read read) {
    std::vector<decltype(read(list))> items;
    items.reserve(list.size());
    for (const Json &element : list) {
        requireObjectElement(element, model, key);
        items.push_back(read(element));
    }
    return items;
}

// The object elements of `list` that `read` makes something of; elements of
// another kind are logged and skipped, as are those read as none.
template <typename Read>
[[nodiscard]] auto readObjects(const Json &list, Read read) {
    std::vector<typename decltype(read(list))::value_type> items;
    items.reserve(list.size());
    for (const Json &element : list) {
        if (!isObjectElement(element)) {
            continue;
        }
        if (auto item = read(element)) {
            items.push_back(std::move(*item));
        }
    }
    return items;
}

template <typename T>
[[nodiscard]] Json mapOf(const T &model) {
    return model.toMap();
}

template <typename T>
[[nodiscard]] Json mapOf(const std::shared_ptr<T> &model) {
    return model->toMap();
}

// The map forms of `models`, in order.
template <typename T>
[[nodiscard]] Json mapList(const std::vector<T> &models) {
    Json list = Json::array();
    for (const T &model : models) {
        list.push_back(mapOf(model));
    }
    return list;
}

// A nested model's map form under `key`; an absent model writes nothing.
template <typename T>
void putModel(Json &map, std::string_view key, const std::optional<T> &model) {
    if (model) {
        map[std::string(key)] = model->toMap();
    }
}

template <typename T>
void putModel(Json &map, std::string_view key, const std::shared_ptr<T> &model) {
    if (model) {
        map[std::string(key)] = model->toMap();
    }
}

// A list of models under `key`; an absent list writes nothing.
template <typename T>
void putModels(Json &map, std::string_view key, const std::optional<std::vector<T>> &models) {
    if (models) {
        map[std::string(key)] = mapList(*models);
    }
}

// The map form of what writes nothing but its entries, under "data" (a list
// response, or a relationship without links): an absent list writes none.
template <typename T>
[[nodiscard]] Json dataMap(const std::optional<std::vector<T>> &data) {
    Json map = Json::object();
    putModels(map, "data", data);
    return map;
}

// As above for a list that is always there, empty or not.
template <typename T>
[[nodiscard]] Json dataMap(const std::vector<T> &data) {
    Json map = Json::object();
    map["data"] = mapList(data);
    return map;
}

// A list response: none for null. Its entries are what `readData` makes of
// the map when "data" is there and not null (else none), then come its links
// and the entries a response never keeps; no page is known to be the last.
template <typename Response, typename ReadData>
[[nodiscard]] std::optional<Response> readListResponse(const Json &map, ReadData readData) {
    if (map.is_null()) {
        return std::nullopt;
    }
    Response response;
    if (!at(map, "data").is_null()) {
        response.data = readData(map);
    }
    response.readResponse(map);
    response.lastPageLoaded = false;
    return response;
}

} // namespace lirva::app::apple::resource_json

namespace lirva::app::apple {

template <typename Attributes>
Json Resource::resourceMap(const Attributes &attributes) const {
    Json map = Json::object();
    writeResource(map);
    resource_json::putModel(map, "attributes", attributes);
    return map;
}

template <typename Attributes, typename Relationships>
Json Resource::resourceMap(const Attributes &attributes, const Relationships &relationships) const {
    Json map = resourceMap(attributes);
    resource_json::putModel(map, "relationships", relationships);
    return map;
}

} // namespace lirva::app::apple
