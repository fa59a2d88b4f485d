/*
 * Gives the Apple model tests their input: JSON fixtures read from the source tree, a fixed "us"
 * read context, and songs built in memory without any JSON.
 */
#pragma once

#include "app/apple/common/resource_json.h"
#include "app/apple/song/song.h"
#include "app/apple/song/song_relationships.h"
#include "utils/bounded_json.h"

#include <QtCore/QFile>
#include <QtCore/QString>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace lirva::app::apple::test {

// A fixture of tests/app/apple/fixtures, read as the network layer reads JSON.
inline Json appleFixture(const char *name) {
    const QString root = qEnvironmentVariable("LIRVA_SOURCE_ROOT");
    // A function that returns a value cannot use gtest's fatal assertions, so a failure is
    // recorded here and execution goes on.
    EXPECT_FALSE(root.isEmpty()) << "LIRVA_SOURCE_ROOT is not set (run through ctest)";
    QFile file(root + QStringLiteral("/tests/app/apple/fixtures/") + QString::fromUtf8(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return utils::BoundedJson::parse(file.readAll());
}

inline ReadContext appleUsContext() {
    // Both storefront texts are "us", so models read with this context belong to the user's own
    // store.
    return ReadContext{QStringLiteral("us"), QStringLiteral("us"), nullptr};
}

// A playable song of the user's own storefront.
struct AppleSongDef {
    // The id is also used for the play parameters and the name: id "7" gives "Song 7".
    QString id;
    std::optional<QString> isrc{};
    std::optional<qint64> rating{};
    std::optional<QString> artistId{};
    QString storeFront = QStringLiteral("us");
};

inline SongPtr appleSong(const AppleSongDef &def) {
    auto song = std::make_shared<Song>();
    song->id = def.id;
    song->type = QStringLiteral("songs");
    song->userStoreFront = QStringLiteral("us");
    song->currentStoreFront = def.storeFront;
    song->attributes.emplace();
    song->attributes->name = QStringLiteral("Song ") + def.id;
    song->attributes->isrc = def.isrc;
    song->attributes->rating = def.rating;
    song->attributes->durationInMillis = 1000;
    PlayParameters params;
    params.id = def.id;
    params.kind = QStringLiteral("song");
    song->attributes->playParams = params;
    // Relationships are created just for a given artist id; without one the song has none at all,
    // which differs from having an empty artist list.
    if (def.artistId) {
        auto artists = std::make_shared<ArtistRelationship>();
        Artist artist;
        artist.id = def.artistId;
        artists->data = std::vector<Artist>{artist};
        auto relationships = std::make_shared<SongRelationships>();
        relationships->artists = artists;
        song->relationships = relationships;
    }
    return song;
}

} // namespace lirva::app::apple::test
