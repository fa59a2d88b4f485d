/*
 * Holds the fixed table that ties each cache feature to its file name and default expiry, and
 * finds a feature's row by scanning it. A row with std::nullopt carries no default expiry; the
 * others give theirs in days, so 7 * kDay is 604800 seconds.
 */
#include "cache/feature_databases.h"

#include <stdexcept>

namespace lirva::cache {
namespace {

using std::chrono::seconds;
constexpr seconds kDay{24 * 60 * 60};

} // namespace

const std::array<FeatureDatabaseDef, 16> &featureDatabases() {
    // The size is fixed at 16: a missing row would still compile and leave a last element whose
    // name is null, so a new feature needs both its row and a larger size.
    static const std::array<FeatureDatabaseDef, 16> definitions{{
        {CacheFeature::album, "album", 7 * kDay},
        {CacheFeature::allPlaylist, "allPlaylist", 7 * kDay},
        {CacheFeature::artist, "artist", kDay},
        {CacheFeature::artistRating, "artistRating", std::nullopt},
        {CacheFeature::auth, "auth", std::nullopt},
        {CacheFeature::authLirva, "authLirva", 300 * kDay},
        {CacheFeature::basePref, "basePref", std::nullopt},
        {CacheFeature::currentPlay, "currentPlay", 30 * kDay},
        {CacheFeature::genres, "genres", std::nullopt},
        {CacheFeature::libraryPlaylist, "libraryPlaylist", std::nullopt},
        {CacheFeature::playlistDetail, "playlistDetail", 6 * kDay},
        {CacheFeature::settings, "settings", std::nullopt},
        {CacheFeature::song, "song", 7 * kDay},
        {CacheFeature::songId, "songId", 7 * kDay},
        {CacheFeature::songIsrc, "songIsrc", 7 * kDay},
        {CacheFeature::task, "task", 7 * kDay},
    }};
    return definitions;
}

const FeatureDatabaseDef &featureDatabase(CacheFeature feature) {
    for (const FeatureDatabaseDef &definition : featureDatabases()) {
        if (definition.feature == feature) {
            return definition;
        }
    }
    throw std::out_of_range("unknown cache feature");
}

} // namespace lirva::cache
