#pragma once

#include "tests/support/fake_services/fake_copy_on_write.h"
#include "tests/support/fake_services/fake_http_host.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <optional>

#include <nlohmann/json.hpp>

namespace lirva::test {

// The backend's rated songs and recents, kept for the run in the catalogue
// (seeded from catalog/rating.json): "songs/liked/all" and
// "songs/disliked/all" list the rated ISRCs, "songs/rating/add" rates
// (0 removes); "songs|albums|playlists/recent/add" record a play (the
// newest first, each once) and ".../recent/all" list them. None for any
// other path (`rest` is the path after "api/"). Only a change takes the
// catalogue for change.
[[nodiscard]] std::optional<FakeHttpReply>
fakeRatingsRecents(const FakeHttpRequest &request, const QString &rest,
                   FakeCopyOnWrite<nlohmann::ordered_json> &catalog);

// The music service's personal ratings of the songs the backend lists as
// rated (by their ISRC), so that both sides agree from the start.
void fakeSeedSongRatings(const nlohmann::ordered_json &catalog, QHash<QString, int> &ratings);

} // namespace lirva::test
