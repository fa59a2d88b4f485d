#pragma once

#include "app/apple/common/resource_json.h"
#include "app/playback/listening_filter_checks.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace lirva::cache {
class DriftManager;
}
namespace lirva::utils {
class Logger;
}

namespace lirva::app::playback::listening_filter {

// One known genre and whether songs of it may play.
struct GenresModel {
    QString name;
    bool enabled = true;

    [[nodiscard]] GenresModel copyWith(bool value) const { return {name, value}; }
    // {"name", "enabled"}.
    [[nodiscard]] nlohmann::ordered_json toMap() const;
    // Raises utils::RequiredException when "name" is not a text or "enabled"
    // not a boolean.
    [[nodiscard]] static GenresModel fromMap(const nlohmann::ordered_json &map);
    bool operator==(const GenresModel &) const = default;
};

// The genres cache: one row per genre keyed by its name exactly as the music
// service spells it, and the primary genre's name as text under "MusicKey".
// A genre named "MusicKey" keeps its row under that name with a control mark
// added, so it never takes the primary genre's text; a primary genre named
// "null" is stored with a trailing blank, as the cache reads the bare text
// "null" as no value.
class GenresRepository {
public:
    static constexpr auto kMusicKey = "MusicKey";
    static constexpr auto kTag = "GenresRepository";

    GenresRepository(cache::DriftManager &cache, utils::Logger &logger);

    // Every genre once, in the cache's order; rows that are not maps are
    // skipped. Where several rows name one genre, the row under its own key
    // counts; a damaged row, or one under another key, is written anew.
    [[nodiscard]] QCoro::Task<std::vector<GenresModel>> getAll();
    QCoro::Task<void> enable(QString name);
    QCoro::Task<void> disable(QString name);
    // The stored primary genre, trimmed.
    [[nodiscard]] QCoro::Task<std::optional<QString>> musicGetAsync();
    // Stores the name trimmed.
    QCoro::Task<void> musicPutAsync(QString name);

private:
    QCoro::Task<void> put(QString name, bool enabled);

    cache::DriftManager &cache_;
    utils::Logger &logger_;
};

// The genre filter of the whole app: every genre the app has met with its
// switch, and the primary genre, which is never listed, never switched off
// and never filters a song. Changes apply in memory at once; the cache
// writes run behind without being awaited.
class GenresStore final
    : public QObject
    , public playback::SongGenreFilter {
    Q_OBJECT

public:
    explicit GenresStore(GenresRepository &repository, QObject *parent = nullptr);

    QCoro::Task<void> init();

    // Registers new names enabled (the primary genre and known names skipped).
    QCoro::Task<void> add(QStringList names);
    // Sets the primary genre (none changes nothing, blanks give "Music").
    QCoro::Task<void> music(std::optional<QString> name);
    QCoro::Task<void> enable(QString name);
    QCoro::Task<void> disable(QString name);

    [[nodiscard]] bool isPrimaryGenre(const QString &name) const;
    [[nodiscard]] bool isGood(const apple::Song &song) const override;

    [[nodiscard]] const std::optional<QString> &primary() const { return primary_; }
    // The primary name as shown: trimmed, "Music" when none or blank.
    [[nodiscard]] QString primaryName() const;
    // Every listed genre in the order first met.
    [[nodiscard]] const std::vector<GenresModel> &all() const { return all_; }
    [[nodiscard]] const GenresModel *find(const QString &name) const;
    [[nodiscard]] const QSet<QString> &disabled() const { return disabled_; }

signals:
    // A genre was added or switched (its name), or the primary genre was set
    // (an empty name).
    void changed(const QString &name);

private:
    void removeEverywhere(const QString &name);
    // Switched off, and not the primary genre.
    [[nodiscard]] bool isOff(const QString &name) const;
    // The hashes of the off genres' names with `seed` (as a song's checks
    // hold its genres'), sorted.
    [[nodiscard]] const std::vector<std::uint32_t> &offHashes(std::size_t seed) const;
    // Every change of `disabled_` goes through these.
    void offName(const QString &name);
    void onName(const QString &name);

    GenresRepository &repository_;
    std::optional<QString> primary_;
    QString primaryKey_;
    std::vector<GenresModel> all_;
    QHash<QString, std::size_t> index_;
    QSet<QString> disabled_;
    mutable std::vector<std::uint32_t> offHashes_;
    mutable std::size_t offHashesSeed_ = 0;
    mutable bool offHashesFresh_ = false;
};

// The store as the app's genre-name sink: every song the app reads hands its
// genre names to `GenresStore::add` on the store's thread (reads on other
// threads are passed over to it). While it lives it is the app's sink.
class GenresNameSink final : public apple::GenreNameSink {
public:
    explicit GenresNameSink(GenresStore &store);
    ~GenresNameSink() override;
    GenresNameSink(const GenresNameSink &) = delete;
    GenresNameSink &operator=(const GenresNameSink &) = delete;

    void add(const QStringList &names) override;

private:
    QPointer<GenresStore> store_;
};

} // namespace lirva::app::playback::listening_filter
