#pragma once

#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace lirva::test {

// The music service's "me/recommendations": the catalogue's
// "recommendations" groups, each item given by id and type read from the
// catalogue (an item the catalogue lacks stays as written). `parts` are the
// path's segments after the host.
[[nodiscard]] std::optional<nlohmann::ordered_json>
fakeRecommendations(const nlohmann::ordered_json &catalog, const QStringList &parts);

// The backend's "push/all" (`rest` is the path below "api/"): the
// catalogue's "notifications" records, one of each kind.
[[nodiscard]] std::optional<nlohmann::ordered_json>
fakeNotifications(const nlohmann::ordered_json &catalog, const QString &rest);

} // namespace lirva::test
