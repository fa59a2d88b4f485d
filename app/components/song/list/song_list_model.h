#pragma once

#include "app/apple/song/song.h"
#include "app/components/song/card/song_filter_mark.h"
#include "app/components/song/list/song_row_index.h"

#include <QtCore/QAbstractListModel>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <vector>

namespace lirva::app::catalogue {
class SongAccess;
class SongStore;
struct IsrcSong;
struct UpdateRatingSong;
} // namespace lirva::app::catalogue

namespace lirva::app::components::song {

class SongCardHost;

// One row of a song list: the song and, in lists grouped by ISRC, how many of
// the list's songs it stands for.
struct SongListEntry {
    apple::SongPtr song;
    int duplicateCount = 1;
};

// One page as a list's source gives it.
struct SongListPage {
    std::vector<SongListEntry> entries;
    // No page follows this one.
    bool last = false;
};

// The page that follows the first `loaded` rows. A page that cannot be had
// throws; the list then stops asking until `retryFetch`.
using SongPageSource = std::function<QCoro::Task<SongListPage>(int loaded)>;

// The playing mark over a row's artwork.
enum class SongPlayMark {
    none,
    playing,
    paused
};

// What the list follows: the song store's news, the provider for lookups
// the store reports, and the host's current play and filters.
struct SongListDeps {
    catalogue::SongAccess &songProvider;
    catalogue::SongStore &songStore;
    SongCardHost &host;
};

// The songs of one list, for every song list of the app. Rows are appended
// page by page as the view scrolls toward the end (`fetchMore`), or all at
// once; they are never moved or removed except by starting over. The model
// keeps itself current from the song store and the host: each rating,
// artist rating, unavailability, lookup, current-song or filter change
// reaches the view as one `dataChanged` over the rows it touches, found
// through an index by id, ISRC key and artist rather than a scan.
class SongListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        // apple::SongPtr
        SongRole = Qt::UserRole + 1,
        SongIdRole,
        IsrcKeyRole,
        // The song's name, else its ISRC key.
        TitleRole,
        ArtistRole,
        AlbumRole,
        // The release date as the row shows it.
        ReleaseRole,
        // The artwork's URL template, with "{w}" and "{h}".
        ArtworkUrlRole,
        // The artwork's background colour (the placeholder).
        ArtworkColorRole,
        // qint64, none when unrated: 1 liked, -1 disliked, 100 loading.
        RatingRole,
        ExplicitRole,
        // The song can start playing from the row (`Song::isPlayable`).
        CanPlayRole,
        // The row is greyed: the song cannot play (`Song::isPlayable`).
        GreyedRole,
        // SongFilterMark as int.
        FilterMarkRole,
        // SongPlayMark as int.
        PlayMarkRole,
        DuplicateCountRole,
        // The song can use its id in the user's storefront (rating marks).
        CanUseSongIdRole,
    };

    explicit SongListModel(SongListDeps deps, QObject *parent = nullptr);
    ~SongListModel() override;

    // Starts over with `source`: the rows go, and pages come as the view
    // asks for them.
    void setSource(SongPageSource source);
    // Starts over with every row at once: a list that has all its songs, or,
    // with `more`, the first page of a list whose next pages come as the
    // view asks for them.
    void setSongs(std::vector<SongListEntry> &&entries, SongPageSource more = {});
    // The same with a copy of `entries`.
    void setSongs(const std::vector<SongListEntry> &entries, SongPageSource more = {});
    // Adds rows at the end in one insertion; none adds nothing.
    void appendSongs(std::vector<SongListEntry> entries);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    [[nodiscard]] const SongListEntry &entryAt(int row) const { return rows_[std::size_t(row)]; }
    [[nodiscard]] SongPlayMark playMark(int row) const;
    [[nodiscard]] SongFilterMark filterMark(int row) const;
    // A page is being fetched.
    [[nodiscard]] bool isFetching() const { return fetching_; }
    // The last page failed; nothing more is fetched until `retryFetch`.
    [[nodiscard]] bool hasFailed() const { return static_cast<bool>(lastError_); }
    [[nodiscard]] std::exception_ptr lastError() const { return lastError_; }
    void retryFetch();
    // Resolves the songs of rows `first` to `last` that cannot play from the
    // list as they came (a library song without the storefront, a song known
    // only by its ISRC, a rating still loading), the way a song's card does
    // when it is first shown: each row asks once, and its rows are announced
    // when the song is filled. The view asks for the rows it paints.
    void resolveRows(int first, int last);

signals:
    void fetchingChanged(bool fetching);
    // A page could not be had (`lastError` says why).
    void fetchFailed();

private:
    QCoro::Task<void> fetchPageAsync(SongPageSource source, int loaded, quint64 generation);
    QCoro::Task<void> resolveAsync(apple::SongPtr song, quint64 generation);
    // Takes the rows among `candidates` that hold `song` out of the indexes,
    // runs `fill`, puts them back under what the song is now; gives them.
    std::vector<int> refill(const apple::SongPtr &song, const std::vector<int> &candidates,
                            const std::function<void()> &fill);
    void startOver();
    void indexRow(int row);
    // `indexRow` for the rows from `first` to before `end`.
    void indexRows(int first, int end);
    void indexArtists();
    void unindexRow(int row);
    // Rows whose song has this trimmed id or this ISRC key, each once.
    [[nodiscard]] std::vector<int> candidateRows(const std::optional<QString> &id,
                                                 const std::optional<QString> &isrcKey) const;
    void addIdRows(std::vector<int> &rows, const std::optional<QString> &id) const;
    void addIsrcRows(std::vector<int> &rows, const std::optional<QString> &isrcKey) const;
    void addArtistRows(std::vector<int> &rows, const std::optional<QString> &artistId) const;
    // One dataChanged from the first to the last of `rows`; none for none.
    void announce(std::vector<int> rows, const QList<int> &roles);

    void onSongRating(const catalogue::UpdateRatingSong &update);
    void onArtistRating(const catalogue::UpdateRatingSong &update);
    void onNotAvailable(const QString &isrc);
    void onLoaded(const catalogue::IsrcSong &result);
    void onCurrentPlay();
    void onFilters();
    [[nodiscard]] std::vector<int> currentRows() const;

    SongListDeps deps_;
    std::vector<SongListEntry> rows_;
    // Rows whose song was asked to resolve since the list started over.
    std::vector<bool> resolveAsked_;
    SongRowIndex byId_;
    SongRowIndex byIsrc_;
    SongRowIndex byArtist_;
    // `byArtist_` is built when first needed.
    bool artistsIndexed_ = false;
    // The rows that showed the playing mark at the last current-play change.
    std::vector<int> shownCurrent_;
    SongPageSource source_;
    // Starting over outdates every page still on its way.
    quint64 generation_ = 0;
    bool fetching_ = false;
    bool exhausted_ = true;
    std::exception_ptr lastError_;
};

} // namespace lirva::app::components::song
