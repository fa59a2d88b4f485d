#include "app/components/song/list/song_list_model.h"

#include "app/apple/common/isrc_key.h"
#include "app/apple/song/song_playability.h"
#include "app/catalogue/isrc_song.h"
#include "app/catalogue/song_access.h"
#include "app/catalogue/song_bloc.h"
#include "app/catalogue/song_store.h"
#include "app/components/cards/song_lines.h"
#include "app/components/song/card/song_card_host.h"
#include "app/components/song/card/song_card_pieces.h"
#include "utils/logger.h"
#include "utils/logger_di.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <array>
#include <cstdint>

namespace lirva::app::components::song {

namespace {

using services::common::PlayerStateType;

// The index hashes of a song's trimmed id and of its ISRC key
// (`Song::isrcKey`), none for a song without one: from the hashes its checks
// hold (`Song::checks`), made once, instead of its texts, each a block of its
// own that a long list's build waited for from memory.
struct SongListHashes {
    std::optional<SongRowIndex::Hash> id;
    std::optional<SongRowIndex::Hash> isrc;
};

SongListHashes songListHashes(const apple::Song &song) {
    const apple::SongChecks &checks = song.checksWithId();
    SongListHashes hashes;
    if (checks.hasIdKey) {
        hashes.id = apple::foldSongHash(checks.idHash);
    }
    if (checks.hasIsrcKey) {
        hashes.isrc = apple::foldSongHash(checks.isrcKeyHash);
    }
    return hashes;
}

std::optional<SongRowIndex::Hash> songListArtistHash(const apple::Song &song) {
    const std::optional<QString> artist = song.artistId();
    return artist ? std::optional(SongRowIndex::hashOf(*artist)) : std::nullopt;
}

// Where a song's checks' facts lie from the song's start, the same for every
// song.
std::ptrdiff_t songListChecksOffset() {
    static const std::ptrdiff_t offset = [] {
        apple::Song probe;
        return reinterpret_cast<const char *>(&probe.checks()) -
               reinterpret_cast<const char *>(&probe);
    }();
    return offset;
}

// Asks for what the index reads of a song, some rows ahead: the rows are read
// in turn, but their songs lie anywhere in memory, and a long list's build
// waited for each from memory one after the other. The song's id (which its
// checks' facts are held against) and the facts.
void songListFetchSong(const apple::Song *song, std::ptrdiff_t checksOffset) {
    if (song != nullptr) {
        const auto *start = reinterpret_cast<const char *>(song);
        __builtin_prefetch(&song->id);
        __builtin_prefetch(start + checksOffset);
        __builtin_prefetch(start + checksOffset + sizeof(apple::SongChecks) - 1);
    }
}

// A row's copy or release changes its song's reference count, which for a
// song made by `std::make_shared` lies just before the song. Each change is
// an atomic write that waits for the song's line from memory and holds back
// the loads behind it, so a long list's copy and release waited for every
// song in turn; the lines are asked for, to be written, some rows ahead.
constexpr std::size_t kSongListCountAhead = 16;

void songListFetchCount(const std::vector<SongListEntry> &entries, std::size_t at) {
    if (at < entries.size() && entries[at].song) {
        // An address, not a pointer into the song: a prefetch never faults.
        const auto song = reinterpret_cast<std::uintptr_t>(entries[at].song.get());
        __builtin_prefetch(reinterpret_cast<const void *>(song - sizeof(void *)), 1);
    }
}

std::vector<SongListEntry> songListCopy(const std::vector<SongListEntry> &entries) {
    std::vector<SongListEntry> copy;
    copy.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        songListFetchCount(entries, i + kSongListCountAhead);
        copy.push_back(entries[i]);
    }
    return copy;
}

void songListRelease(std::vector<SongListEntry> &entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        songListFetchCount(entries, i + kSongListCountAhead);
        entries[i].song.reset();
    }
    entries.clear();
}

void songListSortUnique(std::vector<int> &rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
}

} // namespace

SongListModel::SongListModel(SongListDeps deps, QObject *parent)
    : QAbstractListModel(parent), deps_(deps) {
    catalogue::SongStore *store = &deps_.songStore;
    connect(store, &catalogue::SongStore::songRating, this,
            [this](const catalogue::UpdateRatingSong &update) { onSongRating(update); });
    connect(store, &catalogue::SongStore::artistRating, this,
            [this](const catalogue::UpdateRatingSong &update) { onArtistRating(update); });
    connect(store, &catalogue::SongStore::notAvailable, this,
            [this](const QString &isrc) { onNotAvailable(isrc); });
    connect(store, &catalogue::SongStore::loaded, this,
            [this](const catalogue::IsrcSong &result) { onLoaded(result); });
    connect(store, &catalogue::SongStore::play, this,
            [this](const std::optional<QString> &) { onCurrentPlay(); });
    connect(&deps_.host, &SongCardHost::currentPlayChanged, this, [this] { onCurrentPlay(); });
    connect(&deps_.host, &SongCardHost::filtersChanged, this, [this] { onFilters(); });
}

SongListModel::~SongListModel() {
    songListRelease(rows_);
}

void SongListModel::startOver() {
    ++generation_;
    songListRelease(rows_);
    resolveAsked_.clear();
    byId_.clear();
    byIsrc_.clear();
    byArtist_.clear();
    artistsIndexed_ = false;
    shownCurrent_.clear();
    lastError_ = nullptr;
    if (fetching_) {
        fetching_ = false;
        Q_EMIT fetchingChanged(false);
    }
}

void SongListModel::setSource(SongPageSource source) {
    beginResetModel();
    startOver();
    source_ = std::move(source);
    exhausted_ = !source_;
    endResetModel();
}

void SongListModel::setSongs(const std::vector<SongListEntry> &entries, SongPageSource more) {
    setSongs(songListCopy(entries), std::move(more));
}

void SongListModel::setSongs(std::vector<SongListEntry> &&entries, SongPageSource more) {
    beginResetModel();
    startOver();
    source_ = std::move(more);
    exhausted_ = !source_;
    rows_ = std::move(entries);
    // One allocation per index instead of a rehash every time it doubles.
    byId_.reserve(rows_.size());
    byIsrc_.reserve(rows_.size());
    indexRows(0, static_cast<int>(rows_.size()));
    shownCurrent_ = currentRows();
    endResetModel();
}

void SongListModel::appendSongs(std::vector<SongListEntry> entries) {
    if (entries.empty()) {
        return;
    }
    const int first = static_cast<int>(rows_.size());
    const int last = first + static_cast<int>(entries.size()) - 1;
    beginInsertRows({}, first, last);
    rows_.reserve(rows_.size() + entries.size());
    for (SongListEntry &entry : entries) {
        rows_.push_back(std::move(entry));
    }
    indexRows(first, last + 1);
    shownCurrent_ = currentRows();
    endInsertRows();
}

int SongListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

bool SongListModel::canFetchMore(const QModelIndex &parent) const {
    return !parent.isValid() && source_ && !exhausted_ && !fetching_ && !lastError_;
}

void SongListModel::fetchMore(const QModelIndex &parent) {
    if (!canFetchMore(parent)) {
        return;
    }
    fetching_ = true;
    Q_EMIT fetchingChanged(true);
    utils::spawn(fetchPageAsync(source_, rowCount(), generation_));
}

void SongListModel::retryFetch() {
    lastError_ = nullptr;
}

QCoro::Task<void> SongListModel::fetchPageAsync(SongPageSource source, int loaded,
                                                quint64 generation) {
    const QPointer<SongListModel> self(this);
    SongListPage page;
    std::exception_ptr error;
    try {
        page = co_await source(loaded);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || generation != generation_) {
        co_return;
    }
    fetching_ = false;
    if (error) {
        lastError_ = error;
        Q_EMIT fetchingChanged(false);
        Q_EMIT fetchFailed();
        co_return;
    }
    exhausted_ = page.last;
    appendSongs(std::move(page.entries));
    Q_EMIT fetchingChanged(false);
}

void SongListModel::resolveRows(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, static_cast<int>(rows_.size()) - 1);
    if (resolveAsked_.size() < rows_.size()) {
        resolveAsked_.resize(rows_.size(), false);
    }
    std::vector<apple::SongPtr> wanted;
    for (int row = first; row <= last; ++row) {
        if (resolveAsked_[std::size_t(row)]) {
            continue;
        }
        resolveAsked_[std::size_t(row)] = true;
        const apple::SongPtr &song = rows_[std::size_t(row)].song;
        if (song && catalogue::songNeedsLoad(*song)) {
            wanted.push_back(song);
        }
    }
    if (wanted.empty()) {
        return;
    }
    // Asked while the view paints: the model changes after the frame.
    QMetaObject::invokeMethod(
        this,
        [this, wanted = std::move(wanted), generation = generation_] {
            for (const apple::SongPtr &song : wanted) {
                utils::spawn(resolveAsync(song, generation));
            }
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> SongListModel::resolveAsync(apple::SongPtr song, quint64 generation) {
    const QPointer<SongListModel> self(this);
    apple::SongPtr result;
    try {
        result = co_await deps_.songProvider.refreshSongByCacheAsync(song);
    } catch (...) {
        // The row stays as it came, greyed when it cannot play; the song
        // store's later news may still fill it.
        utils::LoggerDi::logger(QStringLiteral("SongList"))
            .e(QStringLiteral("Unable to load song ") + song->catalogueKey().value_or(QString()),
               utils::LogError(std::current_exception()), QStringLiteral("SongListModel"));
        co_return;
    }
    if (!self || generation != generation_ || !result) {
        co_return;
    }
    std::optional<QString> id;
    if (song->id && !song->id->trimmed().isEmpty()) {
        id = song->id->trimmed();
    }
    announce(refill(song, candidateRows(id, song->isrcKey()),
                    [&] { deps_.songProvider.fillSong(song, result); }),
             {});
}

std::vector<int> SongListModel::refill(const apple::SongPtr &song,
                                       const std::vector<int> &candidates,
                                       const std::function<void()> &fill) {
    // The filled song may have another id, ISRC or artist: its rows leave
    // the indexes under the old ones and go in under the new.
    std::vector<int> holders;
    for (const int row : candidates) {
        if (rows_[std::size_t(row)].song == song) {
            holders.push_back(row);
            unindexRow(row);
        }
    }
    fill();
    for (const int holder : holders) {
        indexRow(holder);
    }
    return holders;
}

void SongListModel::indexRow(int row) {
    const apple::SongPtr &song = rows_[std::size_t(row)].song;
    if (!song) {
        return;
    }
    const SongListHashes hashes = songListHashes(*song);
    if (hashes.id) {
        byId_.insert(row, *hashes.id);
    }
    if (hashes.isrc) {
        byIsrc_.insert(row, *hashes.isrc);
    }
    if (!artistsIndexed_) {
        return;
    }
    if (const std::optional<SongRowIndex::Hash> artist = songListArtistHash(*song)) {
        byArtist_.insert(row, *artist);
    }
}

void SongListModel::indexRows(int first, int end) {
    // The same as `indexRow` for each row in turn, a block of rows at a
    // time. A song lies anywhere in memory, and a hash's slot anywhere in its
    // table: row after row, a long list's build waited for the song, then
    // the slots, several times as long as a row's work. So three blocks are
    // in flight: the songs of the block after next are asked for; this
    // block's hashes are read from its songs' checks (asked for two blocks
    // ago) and their slots asked for; and the block before is inserted. Each
    // step's loop is short and its rows do not wait for each other, so their
    // reads from memory overlap.
    constexpr int kBlock = 16;
    const std::ptrdiff_t checksOffset = songListChecksOffset();
    const auto songAt = [this, end](int row) {
        return row < end ? rows_[std::size_t(row)].song.get() : nullptr;
    };
    // A slot asked for is still the slot unless its table grew on the way,
    // which a list set at once (`setSongs` reserves) never does; rows
    // appended page by page may, and only lose the slot's fetch.
    struct Hashes {
        SongListHashes keys;
        std::optional<SongRowIndex::Hash> artist;
    };
    // Each of one block and of the one before, in turn.
    std::array<Hashes, 2 * kBlock> hashes{};
    const auto half = [first](int start) {
        return std::size_t((start - first) / kBlock % 2) * kBlock;
    };
    const auto fetchSongs = [&](int start) {
        for (int row = start; row < std::min(start + kBlock, end); ++row) {
            songListFetchSong(songAt(row), checksOffset);
        }
    };
    const auto hashRows = [&](int start) {
        Hashes *into = hashes.data() + half(start);
        for (int i = 0; i < kBlock; ++i) {
            Hashes &row = into[i];
            row = {};
            const apple::Song *song = songAt(start + i);
            if (song == nullptr) {
                continue;
            }
            row.keys = songListHashes(*song);
            if (row.keys.id) {
                byId_.fetch(*row.keys.id);
            }
            if (row.keys.isrc) {
                byIsrc_.fetch(*row.keys.isrc);
            }
            if (artistsIndexed_ && (row.artist = songListArtistHash(*song))) {
                byArtist_.fetch(*row.artist);
            }
        }
    };
    const auto insertHashes = [&](int start) {
        const Hashes *from = hashes.data() + half(start);
        for (int i = 0; i < kBlock && start + i < end; ++i) {
            if (from[i].keys.id) {
                byId_.insert(start + i, *from[i].keys.id);
            }
            if (from[i].keys.isrc) {
                byIsrc_.insert(start + i, *from[i].keys.isrc);
            }
            if (from[i].artist) {
                byArtist_.insert(start + i, *from[i].artist);
            }
        }
    };
    fetchSongs(first);
    fetchSongs(first + kBlock);
    for (int start = first; start < end; start += kBlock) {
        fetchSongs(start + 2 * kBlock);
        hashRows(start);
        if (start > first) {
            insertHashes(start - kBlock);
        }
    }
    if (end > first) {
        insertHashes(first + (end - first - 1) / kBlock * kBlock);
    }
}

void SongListModel::indexArtists() {
    if (artistsIndexed_) {
        return;
    }
    // Built at the first artist rating, not with every list: most lists
    // never see one, and it is a third of a long list's build.
    byArtist_.reserve(rows_.size());
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
        if (const apple::SongPtr &song = rows_[std::size_t(row)].song) {
            if (const std::optional<SongRowIndex::Hash> artist = songListArtistHash(*song)) {
                byArtist_.insert(row, *artist);
            }
        }
    }
    artistsIndexed_ = true;
}

void SongListModel::unindexRow(int row) {
    // Each index keeps the hash a row went in under, so the row comes out
    // even when its song changed since.
    byId_.remove(row);
    byIsrc_.remove(row);
    byArtist_.remove(row);
}

void SongListModel::addIdRows(std::vector<int> &rows, const std::optional<QString> &id) const {
    if (!id) {
        return;
    }
    byId_.forEach(SongRowIndex::hashOf(*id), [&](int row) {
        const apple::SongPtr &song = rows_[std::size_t(row)].song;
        if (song && song->id && QStringView(*song->id).trimmed() == *id) {
            rows.push_back(row);
        }
    });
}

void SongListModel::addIsrcRows(std::vector<int> &rows,
                                const std::optional<QString> &isrcKey) const {
    if (!isrcKey) {
        return;
    }
    byIsrc_.forEach(SongRowIndex::hashOf(*isrcKey), [&](int row) {
        const apple::SongPtr &song = rows_[std::size_t(row)].song;
        if (song && song->isrcKey() == isrcKey) {
            rows.push_back(row);
        }
    });
}

void SongListModel::addArtistRows(std::vector<int> &rows,
                                  const std::optional<QString> &artistId) const {
    if (!artistId) {
        return;
    }
    byArtist_.forEach(SongRowIndex::hashOf(*artistId), [&](int row) {
        const apple::SongPtr &song = rows_[std::size_t(row)].song;
        if (song && song->artistId() == artistId) {
            rows.push_back(row);
        }
    });
}

std::vector<int> SongListModel::candidateRows(const std::optional<QString> &id,
                                              const std::optional<QString> &isrcKey) const {
    std::vector<int> rows;
    addIdRows(rows, id);
    addIsrcRows(rows, isrcKey);
    songListSortUnique(rows);
    return rows;
}

void SongListModel::announce(std::vector<int> rows, const QList<int> &roles) {
    if (rows.empty()) {
        return;
    }
    const auto [low, high] = std::minmax_element(rows.begin(), rows.end());
    Q_EMIT dataChanged(index(*low), index(*high), roles);
}

void SongListModel::onSongRating(const catalogue::UpdateRatingSong &update) {
    std::optional<QString> id;
    if (update.songId && !update.songId->trimmed().isEmpty()) {
        id = update.songId->trimmed();
    }
    std::vector<int> touched;
    for (const int row : candidateRows(id, apple::isrcKey(update.isrc))) {
        apple::SongPtr &song = rows_[std::size_t(row)].song;
        // Published songs never change: the row takes a rated copy.
        if (song && song->attributes && catalogue::songRatingMatchesSong(update, *song)) {
            if (song->rating() != update.rating) {
                song = song->withRating(update.rating);
            }
            touched.push_back(row);
        }
    }
    announce(std::move(touched), {RatingRole, FilterMarkRole, SongRole});
}

void SongListModel::onArtistRating(const catalogue::UpdateRatingSong &update) {
    if (!update.artistId) {
        return;
    }
    std::vector<int> touched;
    indexArtists();
    addArtistRows(touched, update.artistId);
    // The artist's rating only changes what the filters make of the song.
    announce(std::move(touched), {FilterMarkRole});
}

void SongListModel::onNotAvailable(const QString &isrc) {
    const std::optional<QString> key = apple::isrcKey(isrc);
    std::vector<int> touched;
    for (const int row : candidateRows(std::nullopt, key)) {
        const apple::SongPtr &song = rows_[std::size_t(row)].song;
        if (song && song->isrcKey() == key) {
            if (song->loadedIsrc != apple::LoadedState::unavailable) {
                song->setLoadedIsrc(apple::LoadedState::unavailable);
            }
            touched.push_back(row);
        }
    }
    announce(std::move(touched), {CanPlayRole, GreyedRole, FilterMarkRole, SongRole});
}

void SongListModel::onLoaded(const catalogue::IsrcSong &result) {
    const std::optional<QString> key = apple::isrcKey(result.isrc);
    if (!key) {
        return;
    }
    const std::vector<int> sameKey = candidateRows(std::nullopt, key);
    std::vector<int> touched;
    for (const int row : sameKey) {
        const apple::SongPtr song = rows_[std::size_t(row)].song;
        if (!song || song->isrcKey() != key ||
            (song->loadedIsrc != apple::LoadedState::unload && song->loaded())) {
            continue; // another recording, or resolved already
        }
        // A placeholder gets its id and artist.
        const std::vector<int> holders = refill(song, sameKey, [&] {
            QHash<QString, catalogue::IsrcSong> results;
            results.insert(*key, result);
            deps_.songProvider.fillCachedSong(song, results);
        });
        touched.insert(touched.end(), holders.begin(), holders.end());
    }
    announce(std::move(touched), {});
}

std::vector<int> SongListModel::currentRows() const {
    if (!deps_.host.hasCurrentPlay()) {
        return {};
    }
    const apple::SongPtr current = deps_.host.currentSong();
    if (!current) {
        return {};
    }
    std::vector<int> rows;
    for (const int row :
         candidateRows(current->id ? std::optional(current->id->trimmed()) : std::nullopt,
                       current->isrcKey())) {
        const apple::SongPtr &song = rows_[std::size_t(row)].song;
        if (song && StateOfSongWidget::isCurrent(*song, *current)) {
            rows.push_back(row);
        }
    }
    return rows;
}

void SongListModel::onCurrentPlay() {
    std::vector<int> now = currentRows();
    std::vector<int> touched = shownCurrent_;
    touched.insert(touched.end(), now.begin(), now.end());
    shownCurrent_ = std::move(now);
    announce(std::move(touched), {PlayMarkRole});
}

void SongListModel::onFilters() {
    if (!rows_.empty()) {
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {FilterMarkRole});
    }
}

SongPlayMark SongListModel::playMark(int row) const {
    const apple::SongPtr &song = rows_[std::size_t(row)].song;
    if (!song || !deps_.host.hasCurrentPlay()) {
        return SongPlayMark::none;
    }
    const apple::SongPtr current = deps_.host.currentSong();
    if (!current || !StateOfSongWidget::isCurrent(*song, *current)) {
        return SongPlayMark::none;
    }
    switch (deps_.host.playerState()) {
    case PlayerStateType::play:
        return SongPlayMark::playing;
    case PlayerStateType::pause:
        return SongPlayMark::paused;
    case PlayerStateType::none:
    case PlayerStateType::stop:
        break;
    }
    return SongPlayMark::none;
}

SongFilterMark SongListModel::filterMark(int row) const {
    const apple::SongPtr &song = rows_[std::size_t(row)].song;
    return song ? songFilterMark(*song, deps_.host) : SongFilterMark::none;
}

QVariant SongListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const int row = index.row();
    const SongListEntry &entry = rows_[std::size_t(row)];
    if (role == SongRole) {
        return QVariant::fromValue(entry.song);
    }
    if (role == DuplicateCountRole) {
        return entry.duplicateCount;
    }
    if (!entry.song) {
        return {};
    }
    const apple::Song &song = *entry.song;
    const auto &attributes = song.attributes;
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        if (attributes && attributes->name) {
            return *attributes->name;
        }
        return song.isrcKey().value_or(QString());
    case Qt::AccessibleTextRole: {
        QString text =
            attributes && attributes->name ? *attributes->name : song.isrcKey().value_or(QString());
        if (attributes && attributes->artistName && !attributes->artistName->isEmpty()) {
            text += QStringLiteral(", ") + *attributes->artistName;
        }
        return text;
    }
    case SongIdRole:
        return song.id.value_or(QString());
    case IsrcKeyRole:
        return song.isrcKey().value_or(QString());
    case ArtistRole:
        return attributes ? attributes->artistName.value_or(QString()) : QString();
    case AlbumRole:
        return attributes ? attributes->albumName.value_or(QString()) : QString();
    case ReleaseRole:
        return attributes ? attributes->releaseLocal().value_or(QString()) : QString();
    case ArtworkUrlRole:
        if (attributes && attributes->artwork && attributes->artwork->url) {
            return *attributes->artwork->url;
        }
        return {};
    case ArtworkColorRole:
        if (attributes && attributes->artwork && attributes->artwork->bgColor) {
            return *attributes->artwork->bgColor;
        }
        return {};
    case RatingRole:
        if (attributes && attributes->rating) {
            return *attributes->rating;
        }
        return {};
    case ExplicitRole:
        return song.isExplicit();
    case CanPlayRole:
        return song.isPlayable();
    case GreyedRole:
        return !song.isPlayable();
    case FilterMarkRole:
        return static_cast<int>(filterMark(row));
    case PlayMarkRole:
        return static_cast<int>(playMark(row));
    case CanUseSongIdRole:
        return song.canUseSongId();
    default:
        return {};
    }
}

QHash<int, QByteArray> SongListModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(SongRole, "song");
    names.insert(SongIdRole, "songId");
    names.insert(IsrcKeyRole, "isrcKey");
    names.insert(TitleRole, "title");
    names.insert(ArtistRole, "artist");
    names.insert(AlbumRole, "album");
    names.insert(ReleaseRole, "release");
    names.insert(ArtworkUrlRole, "artworkUrl");
    names.insert(ArtworkColorRole, "artworkColor");
    names.insert(RatingRole, "rating");
    names.insert(ExplicitRole, "explicit");
    names.insert(CanPlayRole, "canPlay");
    names.insert(GreyedRole, "greyed");
    names.insert(FilterMarkRole, "filterMark");
    names.insert(PlayMarkRole, "playMark");
    names.insert(DuplicateCountRole, "duplicateCount");
    names.insert(CanUseSongIdRole, "canUseSongId");
    return names;
}

} // namespace lirva::app::components::song
