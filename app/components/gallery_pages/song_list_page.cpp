/*
 * Builds a gallery page with a long song list whose content is computed instead of fetched. Each
 * song follows from its index alone, so a page of rows can be made on demand and comes out the
 * same every time. The view asks the model for more, the model calls the source set here, and
 * pictures come from a loader that paints them on a worker thread. Rating actions go through the
 * access object, which changes no song itself but emits an update on the store that the page
 * shares with the view.
 */
#include "app/apple/song/song_attributes.h"
#include "app/catalogue/song_access.h"
#include "app/catalogue/song_store.h"
#include "app/components/gallery_pages/gallery_song_host.h"
#include "app/components/gallery_pages/ui_kit_c_pages.h"
#include "app/components/settings_list.h"
#include "app/components/song/card/song_card_host.h"
#include "app/components/song/list/song_list_model.h"
#include "app/components/song/list/song_list_view.h"
#include "app/components/song/list/song_row_delegate.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorofuture.h>

namespace lirva::app::components::gallery_pages {

namespace {

// Bounds the source below: no page reaches past this index, and the page that ends on it is marked
// as the last.
constexpr int kSongListPageSongs = 10'000;

// Ratings go where the song provider would publish them: on the song store,
// from where the list shows them.
class SongListPageAccess final
    : public QObject
    , public catalogue::SongAccess {
public:
    // Keeps a reference and not a copy, so the store must outlive this object; the page below is
    // the parent of both.
    SongListPageAccess(catalogue::SongStore &store, QObject *parent)
        : QObject(parent), store_(store) {}
    // Hands back the very pointer it was given and never suspends, so a refresh leaves the song as
    // generated.
    QCoro::Task<apple::SongPtr> refreshSongByCacheAsync(apple::SongPtr song) override {
        co_return song;
    }
    void fillSong(const apple::SongPtr &, const apple::SongPtr &) override {}
    void fillCachedSong(const apple::SongPtr &,
                        const QHash<QString, catalogue::IsrcSong> &) override {}
    // The three rating calls differ only in the number they publish: 1 for a like, -1 for a
    // dislike and 0 for a removed rating.
    QCoro::Task<void> setLikeAsync(QString id, std::optional<QString> isrc) override {
        publish(std::move(id), 1, std::move(isrc));
        co_return;
    }
    QCoro::Task<void> setDisLikeAsync(QString id, std::optional<QString> isrc) override {
        publish(std::move(id), -1, std::move(isrc));
        co_return;
    }
    QCoro::Task<void> deleteRatingAsync(QString id, std::optional<QString> isrc) override {
        publish(std::move(id), 0, std::move(isrc));
        co_return;
    }

private:
    // Emits the store's own signal from outside the store. Nothing is written to a song here; a
    // changed rating shows only through whatever listens to that signal.
    void publish(QString id, int rating, std::optional<QString> isrc) {
        Q_EMIT store_.songRating(
            catalogue::UpdateRatingSong{std::move(id), rating, std::move(isrc), {}, {}});
    }

    catalogue::SongStore &store_;
};

// The index must not be negative, since the remainder would then be negative too. The array is
// built on first use, which C++ guards across threads; that matters because the artwork worker
// calls this as well as the song builder.
const QColor &songListPageColour(int index) {
    static const QColor colours[] = {QColor(0x2B, 0x3A, 0x67), QColor(0xC9, 0x7B, 0x4A),
                                     QColor(0x4F, 0x8A, 0x7E), QColor(0x7A, 0x5C, 0xA8),
                                     QColor(0xB8, 0x4A, 0x62), QColor(0x3E, 0x6F, 0xA3),
                                     QColor(0x8A, 0x8F, 0x3C)};
    return colours[index % 7];
}

// Picks each part with a different divisor so that neighbouring rows vary. Index 123 gives
// first[3] and second[12 % 11 = 1], "Second Lanterns", by artists[3], "Tomas Reed", on albums[41 %
// 5 = 1], "Slow Rivers". Titles repeat after 110 songs, so the id and the ISRC are what tell songs
// apart.
apple::SongPtr songListPageSong(int index) {
    static const char *const first[] = {"Midnight", "Paper", "Glass",  "Second",   "Harbour",
                                        "Open",     "Quiet", "Silver", "Northern", "Velvet"};
    static const char *const second[] = {"Avenue", "Lanterns", "Season", "Wind",
                                         "Lights", "Water",    "Hours",  "Rivers",
                                         "Signal", "Morning",  "Letters"};
    static const char *const artists[] = {"Nora Vale",  "The Quiet Hours", "Ilse Marrow",
                                          "Tomas Reed", "Aurel Dane",      "Mira Solenne"};
    static const char *const albums[] = {"Neon Harbour",  "Slow Rivers",   "Cold Light",
                                         "Offline Tapes", "Long Way Home", "Skipped Live"};
    auto song = std::make_shared<apple::Song>();
    song->id = QStringLiteral("gl%1").arg(index);
    song->currentStoreFront = QStringLiteral("us");
    song->userStoreFront = QStringLiteral("us");
    song->loadedIsrc = apple::LoadedState::loaded;
    auto &attributes = song->attributes.emplace();
    attributes.name = QStringLiteral("%1 %2").arg(QString::fromLatin1(first[index % 10]),
                                                  QString::fromLatin1(second[(index / 10) % 11]));
    attributes.artistName = QString::fromLatin1(artists[index % 6]);
    // The filtered-out album only where that state is shown.
    attributes.albumName = QString::fromLatin1(albums[(index / 3) % 5]);
    // Pads the index with zeros to seven digits: 42 becomes GBGLS0000042.
    attributes.isrc = QStringLiteral("GBGLS%1").arg(index, 7, 10, QChar(u'0'));
    // The remainder is taken before the multiplication, so lengths run from 180000 to 239000 ms,
    // three minutes to one second short of four.
    attributes.durationInMillis = 180000 + index % 60 * 1000;
    attributes.playParams.emplace();
    // The ranges keep every date valid around the fixed digits: years 2010 to 2023, months 01 to
    // 09, days 10 to 19. Index 25 gives 2021-08-15.
    attributes.releaseDate =
        QStringLiteral("20%1-0%2-1%3").arg(10 + index % 14).arg(1 + index % 9).arg(index % 10);
    // The rows first in view show every state once; further down they recur.
    switch (index % 17) {
    case 1:
        attributes.rating = 1;
        attributes.contentRating = QStringLiteral("explicit");
        break;
    case 3:
        // Replaces the album set above. The remainder by 5 never reaches this sixth entry, so only
        // these songs match the filter of the list host.
        attributes.albumName = QString::fromLatin1(albums[5]);
        break;
    case 4:
        song->loadedIsrc = apple::LoadedState::unavailable;
        break;
    case 6:
        attributes.rating = -1;
        break;
    case 7:
        // A value apart from the 1, 0 and -1 that the rating calls publish; the page's label names
        // this row "rating loading".
        attributes.rating = 100;
        break;
    default:
        // Adds likes among the ordinary rows, such as index 9 or 17. The special cases leave the
        // switch before this, so their state is not overwritten.
        if (index % 4 == 1) {
            attributes.rating = 1;
        }
        break;
    }
    apple::Artwork artwork;
    artwork.bgColor = songListPageColour(index);
    // Some songs have no artwork address: the splash mark in their colour.
    if (index % 17 != 5) {
        // The fourth part between slashes carries the colour number, which the painter reads back.
        // The {w} and {h} marks are left in place, as arg() fills only %1.
        artwork.url = QStringLiteral("gallery://artwork/%1/{w}x{h}.png").arg(index % 7);
    }
    attributes.artwork = artwork;
    return song;
}

// Artwork drawn at the pixel edge asked for, off the UI thread: the stand-in
// for the catalogue's pictures, which the gallery does not download.
QImage songListPageArtwork(QString url, int pixelEdge) {
    // Splitting at slashes gives "gallery:", an empty part, "artwork" and then the number at
    // position 3. Text without such a number yields 0, the first colour.
    const int colour = url.section(u'/', 3, 3).toInt();
    QImage image(pixelEdge, pixelEdge, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, pixelEdge, pixelEdge);
    gradient.setColorAt(0, songListPageColour(colour).lighter(135));
    gradient.setColorAt(1, songListPageColour(colour).darker(125));
    // Has to come before the circles: a new QImage holds undefined pixels, and this fill covers
    // all of them.
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 70));
    // Both circles are centred, as each width is 1 minus twice its inset. With an edge of 100 the
    // pale disc spans 18 to 82 and the dark hub 42 to 58.
    painter.drawEllipse(
        QRectF(pixelEdge * 0.18, pixelEdge * 0.18, pixelEdge * 0.64, pixelEdge * 0.64));
    painter.setBrush(songListPageColour(colour).darker(150));
    painter.drawEllipse(
        QRectF(pixelEdge * 0.42, pixelEdge * 0.42, pixelEdge * 0.16, pixelEdge * 0.16));
    return image;
}

// Takes the address by value so that it lives in the coroutine and can be moved to the worker.
// Awaiting the future suspends this coroutine instead of blocking its thread. QImage may be
// painted off the UI thread, which QPixmap does not generally allow.
QCoro::Task<QImage> songListPageLoad(QString url, int pixelEdge) {
    QFuture<QImage> drawing = QtConcurrent::run(&songListPageArtwork, std::move(url), pixelEdge);
    QImage image = co_await drawing;
    co_return image;
}

} // namespace

void addSongListGalleryPage(QWidget *host, ui::UiContext ui) {
    auto *page = new QWidget(host);
    page->setObjectName(QStringLiteral("song_list_page"));
    auto *column = ui::marginlessColumn(page);
    auto *store = new catalogue::SongStore(page);
    auto *access = new SongListPageAccess(*store, page);
    // The first song plays; the filters skip the songs of one album.
    auto *listHost = new GallerySongHost(
        [](const apple::Song &song) {
            return !(song.attributes &&
                     song.attributes->albumName == QStringLiteral("Skipped Live"));
        },
        page);
    column->addWidget(new LirvaSectionLabel(
        ui,
        QStringLiteral("10,000 songs: playing; loved and explicit; swiped open; filtered out; "
                       "unavailable; repeated; disliked; rating loading"),
        QMargins(4, 16, 0, 8), 10, page));
    // The kit's list pages the songs in as it scrolls: a thousand at a time.
    auto *view = new song::SongListView(
        ui, {*access, *store, *listHost}, {}, page,
        [](QString url, int pixelEdge) { return songListPageLoad(std::move(url), pixelEdge); });
    view->setFetchMargin(20);
    // A separate object from the one the source makes for row 0; the two share the id "gl0" but
    // not the pointer.
    listHost->current = songListPageSong(0);
    song::SongListModel &model = view->songs();
    // Serves the half-open range from loaded to end: 0 gives songs 0 to 999, and 9000 gives 9000
    // to 9999 with last set. From 10,000 on the page is empty and still marked last, so fetching
    // stops.
    model.setSource([](int loaded) -> QCoro::Task<song::SongListPage> {
        song::SongListPage next;
        const int end = std::min(kSongListPageSongs, loaded + 1000);
        for (int index = loaded; index < end; ++index) {
            // A repeated song stays one entry with a count of 3, which keeps entries and indices
            // in step for the next page's start.
            next.entries.push_back({songListPageSong(index), index % 17 == 5 ? 3 : 1});
        }
        next.last = end == kSongListPageSongs;
        co_return next;
    });
    // Requested before the row below is opened, because that row belongs to the first page.
    model.fetchMore({});
    song::SongRowDelegate &delegate = view->rows();
    // Index 2 has no rating, filter or other special state, so the open swipe is all that this row
    // demonstrates.
    delegate.open(model.index(2, 0), true);
    // Eight rows in view; the rest scroll.
    view->setFixedHeight(8 * delegate.rowPainter().rowHeight());
    column->addWidget(view);
    column->addStretch(1);
    // The host must already have a QVBoxLayout; the cast gives null for any other layout.
    qobject_cast<QVBoxLayout *>(host->layout())->addWidget(page);
}

} // namespace lirva::app::components::gallery_pages
