/*
 * Binds a cache feature, given as a template argument, to its database file and its default
 * expiry. Constructing a FeatureDriftManager looks up the feature's definition, builds the
 * matching FeatureDb from its name and the data folder, and hands ownership of that to the
 * DriftManager base together with the expiry. The aliases give these types a name per feature; the
 * song store is a separate class that takes its expiry from its own constant, not from the table.
 */
#pragma once

#include "cache/cache_database.h"
#include "cache/drift_manager.h"

#include <QtCore/QString>

#include <array>
#include <chrono>
#include <memory>
#include <optional>

namespace lirva::cache {

// The features that keep a cache database, one file each.
enum class CacheFeature {
    // Rows are found by comparing this value, not by using it as an index, so the order here need
    // not match the table; an enumerator without a row makes featureDatabase throw.
    album,
    allPlaylist,
    artist,
    artistRating,
    auth,
    authLirva,
    basePref,
    currentPlay,
    genres,
    libraryPlaylist,
    playlistDetail,
    settings,
    song,
    songId,
    songIsrc,
    task,
};

// The definition of one feature's database: its file and default expiry.
struct FeatureDatabaseDef {
    CacheFeature feature;
    // Must be Latin-1, since FeatureDb converts it with fromLatin1, and must live as long as the
    // table; the string literals used there last for the whole program.
    const char *name; // file "<name>.sqlite"
    // Empty means the store is given no default expiry.
    std::optional<std::chrono::seconds> defaultExpiry;
};

// All sixteen, in file-name order.
[[nodiscard]] const std::array<FeatureDatabaseDef, 16> &featureDatabases();
// Throws std::out_of_range for a value that has no row. The reference stays valid until the
// program ends, as the table is a function-local static.
[[nodiscard]] const FeatureDatabaseDef &featureDatabase(CacheFeature feature);

// The database of one feature: "<name>.sqlite" in the data folder.
template <CacheFeature F>
class FeatureDb final : public CacheDatabase {
public:
    explicit FeatureDb(QString dataFolder, SharedIsolatePool &pool = SharedIsolatePool::instance())
        : CacheDatabase(QString::fromLatin1(featureDatabase(F).name), std::move(dataFolder), pool) {
    }
};

// The key-value store of one feature over its database, with the feature's
// default expiry.
template <CacheFeature F>
class FeatureDriftManager final : public DriftManager {
public:
    FeatureDriftManager(QString dataFolder, utils::Scheduler &scheduler,
                        SharedIsolatePool &pool = SharedIsolatePool::instance(),
                        QObject *parent = nullptr)
        : DriftManager(std::make_unique<FeatureDb<F>>(std::move(dataFolder), pool),
                       featureDatabase(F).defaultExpiry, scheduler, parent) {}
};

using AlbumDb = FeatureDb<CacheFeature::album>;
using AllPlaylistDb = FeatureDb<CacheFeature::allPlaylist>;
using ArtistDb = FeatureDb<CacheFeature::artist>;
using ArtistRatingDb = FeatureDb<CacheFeature::artistRating>;
using AuthDb = FeatureDb<CacheFeature::auth>;
using AuthLirvaDb = FeatureDb<CacheFeature::authLirva>;
using BasePrefDb = FeatureDb<CacheFeature::basePref>;
using CurrentPlayDb = FeatureDb<CacheFeature::currentPlay>;
using GenresDb = FeatureDb<CacheFeature::genres>;
using LibraryPlaylistDb = FeatureDb<CacheFeature::libraryPlaylist>;
using PlaylistDetailDb = FeatureDb<CacheFeature::playlistDetail>;
using SettingsDb = FeatureDb<CacheFeature::settings>;
using SongDb = FeatureDb<CacheFeature::song>;
using SongIdDb = FeatureDb<CacheFeature::songId>;
using SongIsrcDb = FeatureDb<CacheFeature::songIsrc>;
using TaskDb = FeatureDb<CacheFeature::task>;

using AlbumDriftManager = FeatureDriftManager<CacheFeature::album>;
using AllPlaylistDriftManager = FeatureDriftManager<CacheFeature::allPlaylist>;
using ArtistDriftManager = FeatureDriftManager<CacheFeature::artist>;
using ArtistRatingDriftManager = FeatureDriftManager<CacheFeature::artistRating>;
using AuthDriftManager = FeatureDriftManager<CacheFeature::auth>;
using AuthLirvaDriftManager = FeatureDriftManager<CacheFeature::authLirva>;
using BasePrefDriftManager = FeatureDriftManager<CacheFeature::basePref>;
using CurrentPlayDriftManager = FeatureDriftManager<CacheFeature::currentPlay>;
using GenresDriftManager = FeatureDriftManager<CacheFeature::genres>;
using LibraryPlaylistDriftManager = FeatureDriftManager<CacheFeature::libraryPlaylist>;
using PlaylistDetailDriftManager = FeatureDriftManager<CacheFeature::playlistDetail>;
using SettingsDriftManager = FeatureDriftManager<CacheFeature::settings>;
using SongIdDriftManager = FeatureDriftManager<CacheFeature::songId>;
using SongIsrcDriftManager = FeatureDriftManager<CacheFeature::songIsrc>;
using TaskDriftManager = FeatureDriftManager<CacheFeature::task>;

// The song cache also publishes its expiry, from which the song feature
// derives shorter ones of its own.
class SongDriftManager final : public DriftManager {
public:
    // 604800 seconds, the same as the 7 * kDay in the song row of the table. The constructor
    // passes this constant and never reads that row's expiry, so a change to one must be made to
    // the other too.
    static constexpr std::chrono::seconds expireDuration{7 * 24 * 60 * 60};

    SongDriftManager(QString dataFolder, utils::Scheduler &scheduler,
                     SharedIsolatePool &pool = SharedIsolatePool::instance(),
                     QObject *parent = nullptr)
        : DriftManager(std::make_unique<SongDb>(std::move(dataFolder), pool), expireDuration,
                       scheduler, parent) {}
};

} // namespace lirva::cache
