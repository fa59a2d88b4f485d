#pragma once

#include "tests/support/fake_services/fake_copy_on_write.h"
#include "tests/support/fake_services/fake_http_host.h"

#include <QtCore/QStringList>

#include <optional>

#include <nlohmann/json.hpp>

namespace lirva::test {

// A playlist with "_tracksFromAlbum" gets that album's tracks as its own.
void fakeExpandPlaylistTracks(nlohmann::ordered_json &catalog);

// The music service's playlists as it pages them: a playlist (one, or many
// by "ids") comes with its first 100 tracks and a "next" link to
// ".../tracks?offset=100"; "playlists/<id>/tracks?offset=N&limit=L" gives the
// following pages. None for any other path.
[[nodiscard]] std::optional<nlohmann::ordered_json>
fakePlaylistMusic(const FakeHttpRequest &request, const QStringList &parts,
                  const nlohmann::ordered_json &catalog);

// The backend's playlist endpoints: shared playlists ("playlists/link/<id>"),
// favourites (kept for the run), the author's ratings summary and artist
// pages, and the curated list of all playlists with its version. None for
// any other path. Only a change takes the catalogue for change.
[[nodiscard]] std::optional<FakeHttpReply>
fakePlaylistBackend(const FakeHttpRequest &request, const QStringList &parts,
                    FakeCopyOnWrite<nlohmann::ordered_json> &catalog);

} // namespace lirva::test
