#pragma once

#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace lirva::test {

// The music service's "me/recommendations": the catalogue's
// "recommendations" groups, each item given by id and type read from the
// catalogue (an item the catalogue lacks stays as written). `parts` are the
// path's segments after the host. The groups' titles are in the language
// the request asks for (`language`, its "l"), where the catalogue's
// "recommendationTitles" have it, else as written.
[[nodiscard]] std::optional<nlohmann::ordered_json>
fakeRecommendations(const nlohmann::ordered_json &catalog, const QStringList &parts,
                    const QString &language = {});

// The backend's "push/all" (`rest` is the path below "api/"): the
// catalogue's "notifications" records, one of each kind.
[[nodiscard]] std::optional<nlohmann::ordered_json>
fakeNotifications(const nlohmann::ordered_json &catalog, const QString &rest);

} // namespace lirva::test
