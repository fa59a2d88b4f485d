/*
 * Turns the feed's state into rows or a panel, with one tab listing albums and the other their
 * artists. `load` only sends an event; the bloc's new state comes back through the listener to
 * `render`, which shows skeletons, a panel or, by way of `renderData`, the filtered rows. Artists
 * aren't loaded apart: `feedArtistSummaries` groups the albums by first artist each time data is
 * drawn. `renderData` trims and lower-cases the query, and the matching functions lower only the
 * text they search.
 */
#include "app/screens/discovery/feed_page.h"

#include "app/apple/album/album_relationships.h"
#include "app/apple/artist/artist_relationships.h"
#include "app/apple/song/song.h"
#include "app/components/cards/card_texts.h"
#include "app/components/cards/empty_views.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/discovery/discovery_list.h"
#include "app/screens/discovery/discovery_style.h"

#include <QtCore/QHash>
#include <QtGui/QShowEvent>

namespace lirva::app::screens::discovery {
namespace {

using app::discovery::FeedState;
using app::discovery::FeedViewModel;

// Any link of the chain may be absent, from the relationships down to an empty list, and each such
// case gives no artist.
std::optional<apple::Artist> feedFirstArtist(const apple::Album &album) {
    if (!album.relationships || !album.relationships->artists ||
        !album.relationships->artists->data || album.relationships->artists->data->empty()) {
        return std::nullopt;
    }
    return album.relationships->artists->data->front();
}

QString feedAlbumName(const apple::Album &album) {
    return album.attributes ? album.attributes->name.value_or(QString()) : QString();
}

QStringList feedGenres(const apple::Album &album) {
    return album.attributes ? album.attributes->genreNames.value_or(QStringList()) : QStringList();
}

std::optional<QString> feedArtwork(const std::optional<apple::Artwork> &artwork) {
    return artwork ? artwork->url : std::nullopt;
}

} // namespace

// Expects a lower-case query: `Pop` would never match, as only the stored text is lowered. An
// artist is also found by the names and genres of their albums, which `searchTerms` gathers.
bool FeedArtistSummary::matches(const QString &query) const {
    if (name.toLower().contains(query)) {
        return true;
    }
    return std::any_of(searchTerms.begin(), searchTerms.end(),
                       [&query](const QString &term) { return term.toLower().contains(query); });
}

// Makes one summary for each artist, in the order in which they first appear. Albums by artists 1,
// 2 and 1 give two summaries: artist 1 with a count of 2, then artist 2 with 1. `places` keeps
// indexes, since pointers into the vector would break as it grows.
std::vector<FeedArtistSummary> feedArtistSummaries(const std::vector<apple::Album> &albums) {
    std::vector<FeedArtistSummary> summaries;
    QHash<QString, std::size_t> places;
    for (const apple::Album &album : albums) {
        const std::optional<apple::Artist> artist = feedFirstArtist(album);
        QString name;
        // The artist's own name comes first and the album's credit stands in for it; an album with
        // neither is left out of the artists altogether.
        if (artist && artist->attributes && artist->attributes->name) {
            name = *artist->attributes->name;
        } else if (album.attributes && album.attributes->artistName) {
            name = *album.attributes->artistName;
        }
        name = name.trimmed();
        if (name.isEmpty()) {
            continue;
        }
        const QString id = artist ? artist->id.value_or(QString()).trimmed() : QString();
        // An id takes precedence, so two artists of the same name stay apart. Without one the
        // lowered name groups the albums, and spellings that differ only in case merge.
        const QString key = id.isEmpty() ? name.toLower() : id;
        const auto place = places.constFind(key);
        FeedArtistSummary next;
        next.key = key;
        next.artistId = id.isEmpty() ? std::nullopt : std::optional(id);
        next.name = name;
        if (place == places.constEnd()) {
            next.artist = artist;
            next.album = album;
            next.albumCount = 1;
        } else {
            // The name follows the latest album, and so does the artist when that album has one,
            // while `album` stays the first one met. `known` refers into the vector, so the merged
            // entry is built apart and moved over it last.
            const FeedArtistSummary &known = summaries[*place];
            next.artist = artist ? artist : known.artist;
            next.album = known.album;
            next.albumCount = known.albumCount + 1;
            next.searchTerms = known.searchTerms;
        }
        next.searchTerms.push_back(feedAlbumName(album));
        next.searchTerms.append(feedGenres(album));
        if (place == places.constEnd()) {
            places.insert(key, summaries.size());
            summaries.push_back(std::move(next));
        } else {
            summaries[*place] = std::move(next);
        }
    }
    return summaries;
}

// An album without attributes matches nothing, not even an empty query; `renderData` skips this
// call when the query is empty.
bool feedAlbumMatches(const apple::Album &album, const QString &query) {
    if (!album.attributes) {
        return false;
    }
    const auto &attributes = *album.attributes;
    if (attributes.name.value_or(QString()).toLower().contains(query) ||
        attributes.artistName.value_or(QString()).toLower().contains(query)) {
        return true;
    }
    const QStringList genres = attributes.genreNames.value_or(QStringList());
    return std::any_of(genres.begin(), genres.end(),
                       [&query](const QString &genre) { return genre.toLower().contains(query); });
}

// With 12 tracks of which 2 can't be played, 10 and 12 are passed on; with all 12 playable, 12 and
// 0. A missing or empty track list gives an empty string, and the row then leaves the count out.
QString feedSongCount(const apple::Album &album) {
    if (!album.relationships || !album.relationships->tracks) {
        return {};
    }
    if (!album.relationships->tracks->data) {
        return {};
    }
    const auto &tracks = *album.relationships->tracks->data;
    const qint64 total = static_cast<qint64>(tracks.size());
    qint64 unplayable = 0;
    for (const apple::SongPtr &song : tracks) {
        // A null entry stays in the total but isn't counted as unplayable.
        if (song && (!song->attributes || !song->attributes->durationInMillis ||
                     !song->attributes->playParams ||
                     song->loadedIsrc == apple::LoadedState::unavailable)) {
            ++unplayable;
        }
    }
    if (total == 0) {
        return {};
    }
    return components::cards::songLengthText(unplayable > 0 ? total - unplayable : total,
                                             unplayable > 0 ? total : 0);
}

// The base reads `deps.ui` before `deps` is moved into the member, which holds because bases are
// built first. The tab order fixes the indexes used later: 0 for albums and 1 for artists, both in
// `setCounts` and in `renderData`.
FeedPage::FeedPage(FeedPageDeps deps, QWidget *parent)
    : DiscoveryListFrame(
          deps.ui,
          {QStringLiteral("feed"), QStringLiteral("feed_content"),
           QStringLiteral("feed_album_list"), QStringLiteral("feed_scaffold")},
          {{l10n::CustomLocalization().albums(), components::Glyph::album,
            QStringLiteral("feed_albums_tab"), QStringLiteral("feed_album_count")},
           {l10n::CustomLocalization().artists(), components::Glyph::person,
            QStringLiteral("feed_artists_tab"), QStringLiteral("feed_artist_count")}},
          parent)
    , m_deps(std::move(deps)) {
    setObjectName(QStringLiteral("FeedPage"));
    // The frame takes the keyboard: a screen reader names the page.
    setAccessibleName(l10n::CustomLocalization().feed());
    // Listening starts before `load`, so that the changes it causes are drawn; the direct `render`
    // shows the state the bloc already holds.
    m_deps.bloc->listen(this, [this](const FeedState &) { render(); });
    render();
    load();
}

void FeedPage::load() {
    m_deps.bloc->emplace<app::discovery::LoadFeedEvent>();
}

// The constructor has already asked for the feed, so the first show doesn't ask again. Spontaneous
// shows come from the window system, such as a window restored from minimised, and don't load
// either.
void FeedPage::showEvent(QShowEvent *event) {
    DiscoveryListFrame::showEvent(event);
    // Uncovered again (the user went back to it): the feed loads anew when
    // the liked artists changed meanwhile, else it only redraws.
    if (m_shownBefore && !event->spontaneous()) {
        load();
    }
    m_shownBefore = true;
}

void FeedPage::render() {
    const FeedState &state = m_deps.bloc->state();
    const l10n::CustomLocalization texts;
    switch (state.status()) {
    case bloc::QvStateStatus::loading:
        setCounts({0, 0});
        list()->showSkeletons(kDiscovery.feedSkeletons);
        showList();
        return;
    case bloc::QvStateStatus::empty: {
        auto *empty =
            new components::cards::Empty(ui(), texts.feedEmpty(), components::Glyph::queueMusic);
        empty->setObjectName(QStringLiteral("feed_empty"));
        showPanel(empty);
        return;
    }
    case bloc::QvStateStatus::error: {
        // A panel builder from `m_deps` gets the error itself; without one a general message is
        // shown. Both retry through `load`.
        QWidget *panel = m_deps.errorPanel ? m_deps.errorPanel(
                                                 state.error(), [this]() { load(); }, nullptr)
                                           : components::errorStatePanel(ui(), texts.errorHttp(),
                                                                         [this]() { load(); });
        // Named before `showPanel`, because the view around the panel copies the name and
        // `shownBody` reports it.
        panel->setObjectName(QStringLiteral("feed_error"));
        showPanel(panel);
        return;
    }
    case bloc::QvStateStatus::data:
        // Relies on the data status to come with a model.
        renderData(*state.data());
        return;
    }
}

void FeedPage::renderData(const FeedViewModel &model) {
    const std::vector<FeedArtistSummary> summaries = feedArtistSummaries(model.albums);
    // Counted over the whole model, so the tabs' numbers don't shrink as the query narrows the
    // list.
    setCounts({static_cast<int>(model.albums.size()), static_cast<int>(summaries.size())});
    const QString q = query().trimmed().toLower();
    const l10n::CustomLocalization texts;
    int count = 0;
    if (tabIndex() == 1) {
        // Rows are also made later, while scrolling, when `model` and this call may be gone. The
        // closure therefore shares ownership of a filtered copy, which lasts as long as the list
        // keeps its factory.
        auto shown = std::make_shared<std::vector<FeedArtistSummary>>();
        for (const FeedArtistSummary &summary : summaries) {
            if (q.isEmpty() || summary.matches(q)) {
                shown->push_back(summary);
            }
        }
        count = static_cast<int>(shown->size());
        // One list serves both tabs, so its name follows the tab, and `shownBody` passes that name
        // on.
        list()->setObjectName(QStringLiteral("feed_artist_list"));
        list()->showRows(count, [this, shown](int index, QWidget *parent) {
            return artistRow((*shown)[static_cast<std::size_t>(index)], parent);
        });
    } else {
        auto shown = std::make_shared<std::vector<apple::Album>>();
        for (const apple::Album &album : model.albums) {
            // An album without a release date takes no room.
            if (album.attributes && album.attributes->releaseDate &&
                (q.isEmpty() || feedAlbumMatches(album, q))) {
                shown->push_back(album);
            }
        }
        count = static_cast<int>(shown->size());
        list()->setObjectName(QStringLiteral("feed_album_list"));
        list()->showRows(count, [this, shown](int index, QWidget *parent) {
            return albumRow((*shown)[static_cast<std::size_t>(index)], parent);
        });
    }
    // Data can still leave no rows, through the query or, for albums, through missing release
    // dates; a panel then takes the list's place.
    if (count > 0) {
        showList();
        return;
    }
    // Trimmed but not lower-cased, so the message repeats the query as typed.
    const QString trimmed = query().trimmed();
    auto *empty = new components::cards::Empty(
        ui(), trimmed.isEmpty() ? texts.feedEmpty() : texts.searchDidNotFind(trimmed),
        components::Glyph::queueMusic);
    empty->setObjectName(trimmed.isEmpty() ? QStringLiteral("feed_empty")
                                           : QStringLiteral("feed_not_found"));
    showPanel(empty);
}

// Reads the attributes unchecked, relying on `renderData` to pass only albums that have them.
QWidget *FeedPage::albumRow(const apple::Album &album, QWidget *parent) const {
    DiscoveryRowContent content;
    content.key = QStringLiteral("feed_album_") + album.id.value_or(QString());
    content.title = feedAlbumName(album);
    content.subtitle = album.attributes->artistName.value_or(QString());
    content.third = album.attributes->releaseDateTimeLocal().value_or(QString());
    content.trailing = feedSongCount(album);
    content.artworkUrl = feedArtwork(album.attributes->artwork);
    content.semanticLabel = content.title;
    content.chevron = false;
    if (m_deps.openAlbum) {
        // The callback and the album are copied, so a tap doesn't depend on the list's data still
        // being there.
        content.onTap = [open = m_deps.openAlbum, album]() { open(album); };
    }
    return makeDiscoveryRow(ui(), content, m_deps.loader, parent);
}

QWidget *FeedPage::artistRow(const FeedArtistSummary &summary, QWidget *parent) const {
    DiscoveryRowContent content;
    content.key = QStringLiteral("feed_artist_") + summary.key;
    content.title = summary.name;
    content.subtitle = QString::number(summary.albumCount) + QLatin1Char(' ') +
                       l10n::CustomLocalization().albums();
    // `summary.album` is the first album met for this artist and, unlike those in the album tab,
    // may lack attributes.
    content.third = summary.album.attributes
                        ? summary.album.attributes->releaseDateTimeLocal().value_or(QString())
                        : QString();
    // The artist's own artwork comes first; the cover of that first album stands in when the
    // artist has none.
    content.artworkUrl =
        summary.artist && summary.artist->attributes && summary.artist->attributes->artwork
            ? feedArtwork(summary.artist->attributes->artwork)
            : (summary.album.attributes ? feedArtwork(summary.album.attributes->artwork)
                                        : std::nullopt);
    content.semanticLabel = summary.name;
    // An artist known by name alone has no id to open, so the row gets no handler.
    if (summary.artistId && m_deps.openArtist) {
        content.onTap = [open = m_deps.openArtist, id = *summary.artistId, name = summary.name]() {
            open(id, name);
        };
    }
    return makeDiscoveryRow(ui(), content, m_deps.loader, parent);
}

} // namespace lirva::app::screens::discovery
