/*
 * Shows song cards in their states and the artist line in its modes, from sample songs built in
 * memory. A table row becomes a song with translated texts and a drawn cover, and a card gets that
 * song together with shared dependencies: an access object that looks nothing up, a host that
 * names the playing song and filters others, and a factory that makes a state holder for a song.
 * These helpers belong to the inner page, which is added to the host's column at the end.
 */
#include "app/apple/song/song_attributes.h"
#include "app/catalogue/song_access.h"
#include "app/catalogue/song_store.h"
#include "app/components/gallery_pages/gallery_artwork.h"
#include "app/components/gallery_pages/gallery_sample.h"
#include "app/components/gallery_pages/gallery_song_host.h"
#include "app/components/gallery_pages/ui_kit_c_pages.h"
#include "app/components/settings_list.h"
#include "app/components/slidable_wrapper.h"
#include "app/components/song/card/artist_name.h"
#include "app/components/song/card/song_card.h"
#include "app/components/song/card/song_card_host.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_b.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::gallery_pages {

namespace {

// Songs that are already resolved: nothing to look up, ratings kept in place.
class SongCardPageAccess final
    : public QObject
    , public catalogue::SongAccess {
public:
    using QObject::QObject;
    // Hands back the same pointer, so the song counts as refreshed without a lookup and no copy
    // appears beside the one the card holds.
    QCoro::Task<apple::SongPtr> refreshSongByCacheAsync(apple::SongPtr song) override {
        co_return song;
    }
    void fillSong(const apple::SongPtr &, const apple::SongPtr &) override {}
    void fillCachedSong(const apple::SongPtr &,
                        const QHash<QString, catalogue::IsrcSong> &) override {}
    // The rating calls finish at once and report nothing back, so no request leaves the page.
    QCoro::Task<void> setLikeAsync(QString, std::optional<QString>) override { co_return; }
    QCoro::Task<void> setDisLikeAsync(QString, std::optional<QString>) override { co_return; }
    QCoro::Task<void> deleteRatingAsync(QString, std::optional<QString>) override { co_return; }
};

// One row of the sample table. It is filled by position, so a new field belongs at the end or all
// rows must be changed.
struct SongCardPageSong {
    const char *id;
    const char *name;
    const char *artist;
    const char *album;
    // The samples use 1 for loved, -1 for disliked, 0 for neither and 100 for a rating that is
    // still loading.
    std::optional<qint64> rating;
    bool explicitSong = false;
    QColor artwork;
    // Rows that leave this out are loaded songs; only the unavailable sample sets it.
    apple::LoadedState state = apple::LoadedState::loaded;
};

// The sample texts of the page in Arabic, for its right-to-left pictures.
QString songCardPageText(const QWidget *page, const char *english) {
    // Built once, on the first call. The values point to string literals, which last for the whole
    // run, so handing out the pointers is sound.
    static const QHash<QString, const char *> arabic = {
        {QStringLiteral("Midnight Avenue"), "جادة منتصف الليل"},
        {QStringLiteral("Nora Vale"), "نورا فال"},
        {QStringLiteral("Neon Harbour"), "ميناء النيون"},
        {QStringLiteral("Paper Lanterns"), "فوانيس ورقية"},
        {QStringLiteral("The Quiet Hours"), "الساعات الهادئة"},
        {QStringLiteral("Slow Rivers"), "أنهار بطيئة"},
        {QStringLiteral("Glass Season"), "موسم الزجاج"},
        {QStringLiteral("Ilse Marrow"), "إلسه مارو"},
        {QStringLiteral("Cold Light"), "ضوء بارد"},
        {QStringLiteral("Second Wind"), "نفَس ثانٍ"},
        {QStringLiteral("Tomas Reed"), "توماس ريد"},
        {QStringLiteral("Skipped Live"), "حفل متخطّى"},
        {QStringLiteral("Lost Frequencies"), "ترددات ضائعة"},
        {QStringLiteral("Aurel Dane"), "أوريل دين"},
        {QStringLiteral("Offline"), "غير متصل"},
        {QStringLiteral("Harbour Lights"), "أضواء الميناء"},
        {QStringLiteral("Open Water"), "مياه مفتوحة"},
    };
    const QString text = QString::fromUtf8(english);
    // The key is the exact English text. A text without an entry falls back to itself, so a
    // right-to-left page then shows it in English instead of nothing.
    const char *rtl = arabic.value(text, english);
    return gallerySample(page, english, rtl);
}

// Turns a table row into a complete song. The index only serves to make the ISRC distinct, so it
// must differ between songs of the page.
apple::SongPtr songCardPageSong(const QWidget *page, const SongCardPageSong &def, int index) {
    auto song = std::make_shared<apple::Song>();
    song->id = QString::fromLatin1(def.id);
    song->currentStoreFront = QStringLiteral("us");
    song->userStoreFront = QStringLiteral("us");
    song->loadedIsrc = def.state;
    // The attributes are optional and have to exist before the lines below write into them; the
    // same holds for the play parameters.
    song->attributes.emplace();
    song->attributes->name = songCardPageText(page, def.name);
    song->attributes->artistName = songCardPageText(page, def.artist);
    song->attributes->albumName = songCardPageText(page, def.album);
    // Pads the index with zeros to seven digits: 0 gives GBGAL0000000 and 7 gives GBGAL0000007.
    song->attributes->isrc = QStringLiteral("GBGAL%1").arg(index, 7, 10, QChar(u'0'));
    // In milliseconds: 201000 is 3 minutes 21 seconds.
    song->attributes->durationInMillis = 201000;
    song->attributes->playParams.emplace();
    song->attributes->releaseDate = QStringLiteral("2023-04-14");
    song->attributes->rating = def.rating;
    if (def.explicitSong) {
        song->attributes->contentRating = QStringLiteral("explicit");
    }
    apple::Artwork artwork;
    artwork.bgColor = def.artwork;
    // Square artwork, as the lists show it.
    // (The type scale, and so the row's height, is the same in both themes.)
    artwork.url = galleryArtwork(
        def.artwork, ui::theme::UiKitRolesB::songCardHeight(ui::theme::AppTheme::light(),
                                                            ui::theme::UiKitRolesB::textScale()));
    song->attributes->artwork = artwork;
    return song;
}

} // namespace

void addSongCardGalleryPage(QWidget *host, ui::UiContext ui) {
    auto *page = new QWidget(host);
    auto *column = ui::marginlessColumn(page);
    // The store, the access object and the card host are children of the page. The factory below
    // holds plain pointers to the first two, so neither may be deleted while a card can still call
    // it.
    auto *store = new catalogue::SongStore(page);
    auto *access = new SongCardPageAccess(page);
    // The first song plays; the filters skip songs whose name says so.
    auto *cardHost = new GallerySongHost(
        [](const apple::Song &song) { return song.id != QStringLiteral("g4"); }, page);
    // The factory captures the pointers by value, so it stays usable after this function returns.
    // Each call makes a new bloc for the given song, while all of them share one store and one
    // access object.
    const song::SongCardDeps deps{*access, *cardHost, [store, access](apple::SongPtr song) {
                                      return std::make_unique<catalogue::SongBloc>(
                                          catalogue::SongBloc::initialStateFor(song), *access,
                                          *store, song);
                                  }};
    // The order follows the label below. The fourth song, g4, is the one the host's filter
    // refuses, and the sixth repeats the artist, album and colour of the first, so both have the
    // same cover URL.
    const SongCardPageSong songs[] = {
        {"g1", "Midnight Avenue", "Nora Vale", "Neon Harbour", 1, false, QColor(0x2B, 0x3A, 0x67)},
        {"g2", "Paper Lanterns", "The Quiet Hours", "Slow Rivers", -1, true,
         QColor(0xC9, 0x7B, 0x4A)},
        {"g3", "Glass Season", "Ilse Marrow", "Cold Light", 100, false, QColor(0x4F, 0x8A, 0x7E)},
        {"g4", "Second Wind", "Tomas Reed", "Skipped Live", 0, false, QColor(0x7A, 0x5C, 0xA8)},
        {"g5", "Lost Frequencies", "Aurel Dane", "Offline", 0, false, QColor(0x55, 0x55, 0x60),
         apple::LoadedState::unavailable},
        {"g6", "Harbour Lights", "Nora Vale", "Neon Harbour", 0, false, QColor(0x2B, 0x3A, 0x67)},
    };
    const auto label = [&](const QString &text) {
        column->addWidget(new LirvaSectionLabel(ui, text, gallerySectionLabelMargins(),
                                                ui::theme::kit::settings.labelSize, page));
    };
    label(QStringLiteral("Playing and loved; disliked and explicit; rating loading; filtered out; "
                         "unavailable; repeated"));
    for (int index = 0; index < static_cast<int>(std::size(songs)); ++index) {
        const apple::SongPtr song = songCardPageSong(page, songs[index], index);
        if (index == 0) {
            // The host gets the very pointer the card gets, and gets it first, so a card that asks
            // for the current song while it is being built already finds it.
            cardHost->current = song;
        }
        // Only the last row, at index 5, is shown as repeated, with a count of 3; the others have
        // 1, which means a single copy.
        column->addWidget(
            new song::SongCard(ui, deps, song, {.duplicateCount = index == 5 ? 3 : 1}, page));
    }
    label(QStringLiteral("Swiped open; loading"));
    auto *open =
        new song::SongCard(ui, deps,
                           songCardPageSong(page,
                                            {"g7", "Open Water", "Ilse Marrow", "Cold Light", 0,
                                             false, QColor(0x4F, 0x8A, 0x7E)},
                                            7),
                           {}, page);
    // Opened from code so that the start pane can be seen without a swipe.
    open->slidable()->open(SlidableWrapper::Pane::start);
    column->addWidget(open);
    // A null song is a valid input for the card and gives its loading look.
    column->addWidget(new song::SongCard(ui, deps, nullptr, {}, page));
    label(QStringLiteral("Artist line: compact, greyed, large, on artwork with shadow"));
    auto *artists = new QHBoxLayout;
    artists->setSpacing(ui::theme::kit::page.inset);
    // Adds one artist name to the row. Most modes go straight onto the page; the one that takes
    // its colours from artwork gets a backdrop first.
    const auto artist = [&](ui::WidgetMode mode, bool disabled, bool shadow) {
        song::ArtistName::Params params{.disabled = disabled,
                                        .artistId = QStringLiteral("art-1"),
                                        .name = songCardPageText(page, "Nora Vale"),
                                        .mode = mode,
                                        .shadow = shadow};
        if (mode == ui::WidgetMode::other) {
            apple::Artwork artwork;
            artwork.bgColor = QColor(0x2B, 0x3A, 0x67);
            artwork.textColor1 = QColor(0xF4, 0xE9, 0xD8);
            // Set before the widget is built, because the parameters are passed to its
            // constructor.
            params.artwork = artwork;
            // Its colours are the artwork's: it is shown over the artwork.
            auto *backdrop = new QWidget(page);
            // A plain QWidget does not paint its palette's window colour as a child unless this is
            // on, and the name would then stand on the page's own background.
            backdrop->setAutoFillBackground(true);
            QPalette palette = backdrop->palette();
            // The colour is optional; it can be dereferenced here because it was set a few lines
            // above.
            palette.setColor(QPalette::Window, *artwork.bgColor);
            backdrop->setPalette(palette);
            auto *inside = new QHBoxLayout(backdrop);
            const int pad = ui::theme::kit::page.itemGap;
            inside->setContentsMargins(pad, pad, pad, pad);
            inside->addWidget(new song::ArtistName(ui, params, backdrop));
            artists->addWidget(backdrop);
            // The name already sits inside the backdrop, so returning here keeps a second one off
            // the row.
            return;
        }
        artists->addWidget(new song::ArtistName(ui, params, page));
    };
    artist(ui::WidgetMode::primary, false, false);
    artist(ui::WidgetMode::primary, true, false);
    artist(ui::WidgetMode::secondary, false, false);
    artist(ui::WidgetMode::other, false, true);
    artists->addStretch(1);
    column->addLayout(artists);
    column->addStretch(1);
    qobject_cast<QVBoxLayout *>(host->layout())->addWidget(page);
}

} // namespace lirva::app::components::gallery_pages
