#pragma once

#include "utils/json_sync.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace lirva::app::catalogue {

class ArtistStore;

// How many artists a shared playlist's owner liked and disliked; an absent
// count is a list the owner hides.
struct PlaylistAuthorSummary {
    std::optional<int> likedArtistCount;
    std::optional<int> dislikedArtistCount;

    // {"likesVisible", "likedArtistCount", "dislikesVisible",
    // "dislikedArtistCount"}: a count only when its flag is exactly true and
    // it is a number (truncated).
    [[nodiscard]] static PlaylistAuthorSummary fromJson(const utils::Json &map);
    [[nodiscard]] std::optional<int> count(bool liked) const {
        return liked ? likedArtistCount : dislikedArtistCount;
    }
    bool operator==(const PlaylistAuthorSummary &) const = default;
};

// One artist of the owner's likes or dislikes.
struct PlaylistAuthorArtist {
    QString id;
    QString storeFront;
    std::optional<QString> name;

    // Rows and de-duplication go by storefront and id.
    [[nodiscard]] QString key() const { return storeFront + QLatin1Char(':') + id; }
    // "storeFront" absent: the playlist's.
    [[nodiscard]] static PlaylistAuthorArtist fromJson(const utils::Json &map,
                                                       const QString &storeFront);
    bool operator==(const PlaylistAuthorArtist &) const = default;
};

// One page of the owner's artists, at most 50.
struct PlaylistAuthorArtistsPage {
    std::vector<PlaylistAuthorArtist> items;
    int totalCount = 0;
    int offset = 0;
    bool hasMore = false;

    // Items that are not objects or have no id are dropped. Throws
    // `PlaylistAuthorPageError` when "items" is not a list or "totalCount" or
    // "offset" is not a number.
    [[nodiscard]] static PlaylistAuthorArtistsPage fromJson(const utils::Json &map,
                                                            const QString &storeFront);
};

// The backend's answer for the owner's artists could not be read: a missing
// answer, an ill-typed page, or a page that does not follow the last.
class PlaylistAuthorPageError : public std::exception {
public:
    explicit PlaylistAuthorPageError(const char *what) : m_what(what) {}
    [[nodiscard]] const char *what() const noexcept override { return m_what; }

private:
    const char *m_what;
};

// What the owner's page reads and writes: the backend's summary and pages
// of the owner's lists, and the user's own artist ratings.
struct PlaylistAuthorSources {
    std::function<QCoro::Task<std::optional<utils::Json>>(QString storeFront, QString playlistId)>
        summary;
    std::function<QCoro::Task<std::optional<utils::Json>>(QString storeFront, QString playlistId,
                                                          bool liked, int offset)>
        artists;
    // The user's rating of an artist: 1 like, -1 dislike, 0 none.
    std::function<int(const QString &artistId)> rating;
    std::function<QCoro::Task<void>(QStringList artistIds, int value)> setRatings;
    std::function<bool()> hasPendingRatingChanges;
    // Syncs the user's artist ratings with the backend.
    std::function<QCoro::Task<void>()> syncRatings;
    // Reports the ids of artists whose rating changed; may be none.
    ArtistStore *artistStore = nullptr;
};

// The playlist owner's page without its looks: the summary, the two tabs'
// lists loaded page after page, the selection of each tab, and the user's
// ratings applied one at a time. Every change is announced by `changed`.
// A reload or a new playlist drops the answers of loads still running.
class PlaylistAuthorController final : public QObject {
    Q_OBJECT

public:
    struct Tab {
        // Absent until the first page is applied.
        std::optional<std::vector<PlaylistAuthorArtist>> artists;
        std::set<QString> selected;
        bool selectAll = false;
        std::optional<int> nextOffset;
        bool hasMore = false;
        bool loading = false;
        std::exception_ptr error;
    };

    PlaylistAuthorController(PlaylistAuthorSources sources, QString playlistId, QString storeFront,
                             bool liked, QObject *parent = nullptr);
    ~PlaylistAuthorController() override;

    // Starts the reload and the rating sync; call once the views listen.
    void start();
    // Another playlist on the same page: tab and everything loaded anew.
    void setPlaylist(QString playlistId, QString storeFront, bool liked);

    [[nodiscard]] const QString &playlistId() const { return m_playlistId; }
    [[nodiscard]] const QString &storeFront() const { return m_storeFront; }
    [[nodiscard]] bool liked() const { return m_liked; }
    [[nodiscard]] const std::optional<PlaylistAuthorSummary> &summary() const { return m_summary; }
    [[nodiscard]] bool summaryFailed() const { return m_summaryError != nullptr; }
    [[nodiscard]] const Tab &tab(bool liked) const { return liked ? m_likes : m_dislikes; }
    [[nodiscard]] bool syncing() const { return m_syncing; }
    [[nodiscard]] bool applying() const { return m_applying; }
    [[nodiscard]] int rating(const QString &artistId) const;
    [[nodiscard]] bool hasPendingRatingChanges() const;

    // Whether every artist of the selected tab counts as selected.
    [[nodiscard]] bool allSelected() const;
    // The bulk buttons of the selected tab may run.
    [[nodiscard]] bool bulkEnabled() const;

    void selectTab(bool liked);
    void setSelected(const QString &artistId, bool selected);
    void toggleSelectAll();
    QCoro::Task<void> reload();
    QCoro::Task<void> loadArtists(bool liked, bool retry = false);
    // The user's rating of `ids`; with `clearSelection` the rated ids leave
    // the selected tab's selection on success.
    QCoro::Task<void> apply(QStringList ids, int value, bool clearSelection = false);
    QCoro::Task<void> sync();
    // The refresh button: reload and sync together.
    QCoro::Task<void> refresh();

signals:
    void changed();
    // A rating could not be applied (shown as a network error).
    void applyFailed();

private:
    Tab &tabRef(bool liked) { return liked ? m_likes : m_dislikes; }
    void applyPage(bool liked, const PlaylistAuthorArtistsPage &page);

    PlaylistAuthorSources m_sources;
    QString m_playlistId;
    QString m_storeFront;
    bool m_liked = true;
    std::optional<PlaylistAuthorSummary> m_summary;
    std::exception_ptr m_summaryError;
    Tab m_likes;
    Tab m_dislikes;
    quint64 m_generation = 0;
    bool m_syncing = false;
    bool m_applying = false;
};

} // namespace lirva::app::catalogue
