#pragma once

#include <QtCore/QString>
#include <QtCore/QUrlQuery>

#include <optional>

#include <nlohmann/json.hpp>

namespace lirva::test {

// Catalogue entries the fixtures describe rather than list: an album with
// "_generate" {"tracks", "discs", "isrcTwins"} gets that many tracks over
// its discs (every "isrcTwins"-th track a second catalogue id of the track
// before it, the same recording), each also added to the catalogue's songs.
// An artist with "_topSongs" {"album", "count"} gets every third track of
// that album as its top songs.
void fakeExpandGeneratedAlbums(nlohmann::ordered_json &catalog);

// An item with "_storefronts" exists only in those storefronts; none
// otherwise. The marker never leaves the fakes.
[[nodiscard]] const nlohmann::ordered_json *fakeCatalogItem(const nlohmann::ordered_json *item,
                                                            const QString &storefront);
// The item as the storefront answers it: entries of other storefronts left
// out, the markers removed.
[[nodiscard]] nlohmann::ordered_json fakeCatalogAnswer(const nlohmann::ordered_json &item,
                                                       const QString &storefront);

} // namespace lirva::test

namespace lirva::test {

// The ISRCs a catalogue query filters by ("filter[isrc]", however encoded).
[[nodiscard]] std::optional<QString> fakeIsrcFilter(const QUrlQuery &query);

// The catalogue's songs of the comma-separated ISRCs, as the storefront
// answers them.
[[nodiscard]] nlohmann::ordered_json fakeSongsByIsrc(const nlohmann::ordered_json &songs,
                                                     const QString &isrcs,
                                                     const QString &storefront);

// The backend's artist-rating sync as the fakes keep it for the run: every
// operation acknowledged, legacy ratings taken when unknown, and the
// snapshot of all ratings held.
[[nodiscard]] nlohmann::ordered_json fakeArtistRatingSync(const nlohmann::ordered_json &body);

} // namespace lirva::test
