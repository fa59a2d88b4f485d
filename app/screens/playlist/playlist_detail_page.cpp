/*
 * Shows one playlist as a page with a collapsing header, toolbar actions, song rows and notes. The
 * constructor posts a load to the bloc, builds the widgets and then listens; each state passes
 * through renderState, which stores its data in m_last and redraws from it. Title, artwork and id
 * come from m_last once it has them and from the opening arguments until then. Paging runs the
 * other way: the song list calls nextTracksPage, which asks the bloc for more, and the new songs
 * come back as another state.
 */
#include "app/screens/playlist/playlist_detail_page.h"

#include "app/apple/song/song_isrc_group.h"
#include "app/base/navigation/navigates.h"
#include "app/catalogue/playlist_detail_provider.h"
#include "app/components/app_bar_buttons.h"
#include "app/components/apple_interactive_surface.h"
#include "app/components/base_icon_button.h"
#include "app/components/cards/card_texts.h"
#include "app/components/cards/empty_views.h"
#include "app/components/glyph.h"
#include "app/components/icon_buttons.h"
#include "app/components/images/music_image.h"
#include "app/components/play_buttons/add_resource_button.h"
#include "app/components/play_buttons/play_action_buttons.h"
#include "app/components/play_buttons/random_icon_button.h"
#include "app/components/resource_header/collapsing_resource_header.h"
#include "app/components/resource_header/resource_name.h"
#include "app/components/resource_header/resource_scroll_page.h"
#include "app/components/resource_header/wide_resource_header.h"
#include "app/components/share_resource_link.h"
#include "app/components/song/list/song_list_view.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/playback/song_play_port.h"
#include "app/screens/playlist/playlist_start_label.h"
#include "app/screens/playlist/playlist_style.h"
#include "app/screens/resource_songs/resource_page_parts.h"
#include "app/screens/resource_songs/resource_songs_page.h"
#include "app/ui/layout_items.h"
#include "bloc/bloc_notifier.h"

#include "app/ui/page_frame.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/x_theme.h"
#include "utils/scheduler.h"
#include <qcoro/qcorosignal.h>

#include <QtCore/QEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QShowEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::playlist {
namespace {

using components::resource_header::ResourceScrollPage;

// A share of the window's height plus fixed extras. A window exactly smallMobileMax wide still
// counts as small. The division is done in floating point and cut to whole pixels before the
// extras are added: with a divisor of 2.5, a height of 801 gives 320.
int playlistPageBaseHeight(QSize window) {
    const bool small = window.width() <= kPlaylist.smallMobileMax;
    const double divisor = small ? kPlaylist.smallMobileDivisor : kPlaylist.divisor;
    return static_cast<int>(window.height() / divisor) + kPlaylist.headerExtra +
           (small ? kPlaylist.smallMobileExtra : 0);
}

// Adds nothing to the base height; it has the same signature as the shared variant, so setupFrame
// can pass either one as a function pointer.
int playlistPageHeight(QSize window) {
    return playlistPageBaseHeight(window);
}

// A shared playlist's header has room for the author panel.
int playlistPageSharedHeight(QSize window) {
    return playlistPageBaseHeight(window) + kPlaylist.sharedExtra;
}

// Tests only the prefix and minds case: "lv.a-7" is shared, "pl.7" and an empty id are not.
bool playlistPageIsShared(const QString &id) {
    return id.startsWith(QStringLiteral("lv.a-"));
}

// The parent owns the label. The colour is handed over as a fixed value, so a theme switch reaches
// such a label only when it is rebuilt or its palette is set again.
QLabel *playlistPageLabel(const QString &text, const QFont &font, const QColor &color,
                          QWidget *parent, const QString &key = {}) {
    return resource_songs::inkResourceLabel(new PlaylistStartLabel(text, parent), key, font, color);
}

// The diagonal shade over the narrow header's picture: the artwork's colour
// (the artwork scrim's without one) from 10 % to 60 %, so the on-artwork
// text reads on any image.
class PlaylistHeaderShade final : public QWidget {
public:
    // The colour can't be changed later: renderHeader makes a new shade with each narrow header.
    PlaylistHeaderShade(QColor colour, QWidget *parent) : QWidget(parent), m_colour(colour) {}

protected:
    // The gradient is made from the current rectangle on every paint, so it stays corner to corner
    // after a resize. Halfway along, the alpha is about 0.35.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        QColor from = m_colour;
        // This replaces whatever alpha the colour came with, so a translucent artwork colour gives
        // the same strength of shade as an opaque one.
        from.setAlphaF(0.1f);
        QColor to = m_colour;
        to.setAlphaF(0.6f);
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
        painter.fillRect(rect(), gradient);
    }

private:
    QColor m_colour;
};

} // namespace

// The arguments are completed first, because the load event and the object names are made from
// them. The set-up calls keep their order too: the toolbar and the sections use m_page and
// m_songs, which setupFrame creates.
PlaylistDetailPage::PlaylistDetailPage(PlaylistPageDeps deps, PlaylistPageArgs args,
                                       QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)), m_args(std::move(args)) {
    setObjectName(QStringLiteral("playlist_page"));
    // An id given on its own wins over the playlist's. It may still be missing after this, so
    // later readers fall back to an empty string.
    if (!m_args.id && m_args.playlist) {
        m_args.id = m_args.playlist->id;
    }
    // Resources passed explicitly win; the playlist's own are copied only when none were given.
    // This has to come before the event below, which takes them from m_args.
    if (m_args.resources.empty() && m_args.playlist && m_args.playlist->resources) {
        m_args.resources = *m_args.playlist->resources;
    }
    const l10n::CustomLocalization texts;
    if (m_args.playlist && m_args.playlist->attributes && m_args.playlist->attributes->name) {
        // Only the presence of a name is tested, so an empty one is still taken. The title chosen
        // here remains the fallback of name() for the page's whole life.
        m_title = *m_args.playlist->attributes->name;
    } else if (m_args.name) {
        m_title = *m_args.name;
    } else {
        m_title = texts.plDetailLoading();
    }
    // The playlist is asked for first: a long one's read from the stored row
    // (on the cache's thread) goes on while the page builds its widgets. The
    // page renders the state it finds once it listens.
    auto event = std::make_shared<catalogue::LoadPlaylistDetailEvent>();
    event->id = m_args.id;
    event->store = m_args.store;
    event->resources = m_args.resources;
    event->name = m_args.name;
    event->useCache = true;
    event->playlist = m_args.playlist;
    m_deps.bloc->add(event);
    setupFrame();
    setupToolbar();
    setupSections();
    // Listening starts only after the set-up calls, because renderState uses the header, the
    // actions row and the notes label they create.
    m_deps.bloc->listen(
        this, [this](const catalogue::PlaylistDetailState &state) { renderState(state); });
    // A layout change can swap the wide and narrow headers, which are built from different
    // widgets, so the header is rebuilt without comparing signatures. Songs and notes are left
    // alone.
    connect(m_page, &ResourceScrollPage::layoutChanged, this, [this] { renderHeader(); });
    if (m_deps.library) {
        // An add refreshes the library some seconds later: show the check.
        m_deps.library->whenRefreshed(this, [this] {
            // There is no button while the playlist can't be added or the header isn't built yet.
            if (m_addButton) {
                m_addButton->refresh();
            }
        });
    }
    connect(&m_deps.ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] {
        // The notes label made once takes the new theme's ink: dark text
        // stayed on the dark page (1.15:1) after a switch.
        const auto &theme = m_deps.ui.theme.theme();
        QPalette palette = m_notes->palette();
        palette.setColor(QPalette::WindowText, theme.colors.onSurface);
        palette.setColor(QPalette::Link, theme.primaryText);
        m_notes->setPalette(palette);
        // The brightness is part of headerSignature, so a switch between light and dark makes this
        // call rebuild the header, whose labels have their colours fixed when made.
        renderState(m_deps.bloc->state());
    });
    // States sent before the page listened were missed, so the current one is drawn by hand.
    renderState(m_deps.bloc->state());
}

PlaylistDetailPage::~PlaylistDetailPage() {
    // The bloc is shared, and a waiting nextTracksPage may hold it a little longer than the page
    // lives. Closing it here ties its work to the page, so a bloc given to this page can't serve
    // another one afterwards.
    m_deps.bloc->close();
}

void PlaylistDetailPage::setupFrame() {
    QVBoxLayout *column = resource_songs::attachResourcePageFrame(
        *this, QStringLiteral("playlist_page_") + m_args.id.value_or(QString()));
    // The id known at this point picks the fallback height once. An id that arrives only with the
    // data can still bring the author panel in renderHeader, but does not change this choice.
    const QString id = m_args.id.value_or(QString());
    m_songs = new resource_songs::ResourceSongsPage(
        {.ui = m_deps.ui,
         .songs = m_deps.songs,
         .songStore = m_deps.songStore,
         .host = m_deps.host,
         .rowArtwork = m_deps.rowArtwork},
        {.listKey = QStringLiteral("playlist_tracks"),
         .sectionsKey = QStringLiteral("playlist_sections"),
         .noSongsKey = QStringLiteral("playlist_no_tracks"),
         .fallbackHeight =
             playlistPageIsShared(id) ? &playlistPageSharedHeight : &playlistPageHeight,
         .maxRowWidth = kPlaylist.maxContentWidth,
         .fetchMarginRows = kPlaylist.pagingMarginRows,
         .desktopFrom = kPlaylist.desktopFrom,
         .skeletonRowsDesktop = kPlaylist.skeletonRowsDesktop,
         .skeletonRowsNarrow = kPlaylist.skeletonRowsNarrow,
         .play = [this](const apple::SongPtr &song) { playSong(song); },
         .openArtist = [this](const apple::SongPtr &song) { openSongArtist(song); }},
        this);
    // Borrowed from m_songs, which stays the owner. Everything that touches the header goes
    // through this pointer, so it must be set before setupToolbar runs.
    m_page = m_songs->scrollPage();
    column->addWidget(m_songs);
}

void PlaylistDetailPage::setupToolbar() {
    auto *header = m_page->header();
    header->setObjectName(QStringLiteral("pl_app_bar_") + m_args.id.value_or(QString()));
    header->setLeading(new components::BackIconButton(m_deps.ui, {}, true));
    header->title()->setText(m_title);
    // The two extra buttons share one widget, so the header sees a single action and their gap is
    // set here.
    if (m_args.random) {
        auto *extras = new QWidget(header);
        auto *row = ui::marginlessRow(extras, kPlaylist.gap);
        row->addWidget(
            new components::play_buttons::RandomIconButton(m_deps.ui, m_deps.random, true, extras));
        row->addWidget(new components::HomeIconButton(m_deps.ui, extras));
        header->addAction(extras);
    }
    // This holder stays for the page's life, and renderActions empties and refills it. The buttons
    // can therefore change with the data without losing their place in the header.
    m_actions = new QWidget(header);
    m_actions->setObjectName(QStringLiteral("playlist_actions"));
    ui::marginlessRow(m_actions);
    header->addAction(m_actions);
}

// The notes label is made once, and renderNotes only changes its text. That is why the theme
// handler in the constructor has to recolour it.
void PlaylistDetailPage::setupSections() {
    const auto &theme = m_deps.ui.theme.theme();
    QWidget *content = m_songs->sectionsWidget();
    QVBoxLayout *column = m_songs->sections();
    m_notes = playlistPageLabel({}, theme.font(theme.text.bodyMedium), theme.colors.onSurface,
                                content, QStringLiteral("playlist_notes"));
    m_notes->setContentsMargins(kPlaylist.side, kPlaylist.gap, kPlaylist.side, kPlaylist.side);
    m_notes->setMaximumWidth(kPlaylist.maxContentWidth);
    // Without text, the label's margins would still take up space on the page.
    m_notes->hide();
    column->addWidget(m_notes);
}

// The loaded playlist's id wins over the one asked for, and the result is empty when neither
// exists. A page opened without an id that then loads "pl.1" answers "pl.1" from then on.
QString PlaylistDetailPage::sourceId() const {
    return m_last && m_last->dataPlaylist && m_last->dataPlaylist->id
               ? *m_last->dataPlaylist->id
               : m_args.id.value_or(QString());
}

// Until the loaded data carries a name this is the opening title, which may be the localized
// loading text.
QString PlaylistDetailPage::name() const {
    if (m_last && m_last->dataPlaylist && m_last->dataPlaylist->attributes &&
        m_last->dataPlaylist->attributes->name) {
        return *m_last->dataPlaylist->attributes->name;
    }
    return m_title;
}

int PlaylistDetailPage::rowCount() const {
    return m_songs->rowCount();
}

int PlaylistDetailPage::rowHeight() const {
    return m_songs->rowHeight();
}

QListView *PlaylistDetailPage::trackList() const {
    return m_songs->list();
}

// Decides whether the header gets an add button: no value means no button. A value also guarantees
// that m_deps.library is set, and makeFacts relies on that.
std::optional<QString> PlaylistDetailPage::libraryGlobalId() const {
    if (!m_deps.library || !m_last || !m_last->dataPlaylist) {
        return std::nullopt;
    }
    // Only the catalogue's own playlists can be added: a library playlist,
    // a shared or generated one, an import or a list made here has no
    // catalogue entry to add.
    const apple::Playlist &playlist = *m_last->dataPlaylist;
    // The prefix is tested before the global id is read, so "lv.a-7" is turned down whatever
    // global id it carries.
    if (!playlist.id || !playlist.id->startsWith(QStringLiteral("pl."))) {
        return std::nullopt;
    }
    std::optional<QString> globalId = playlist.globalId();
    if (!globalId || globalId->isEmpty()) {
        return std::nullopt;
    }
    return globalId;
}

void PlaylistDetailPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_addButton) {
        // Back on the page: the library may hold the playlist by now.
        m_addButton->refresh();
    }
}

// Null when the current header has no such button; a header rebuild replaces it, so callers
// shouldn't keep the pointer.
components::play_buttons::AddResourceButton *PlaylistDetailPage::addButton() const {
    return m_addButton;
}

bool PlaylistDetailPage::shareShown() const {
    return m_shareButton != nullptr;
}

// The store the page was opened with comes first, then the browsing one, then an empty string. The
// author panel and author page use this; sharing and favourites ask for the browsing storefront
// directly.
QString PlaylistDetailPage::storeFront() const {
    if (m_args.store && !m_args.store->isEmpty()) {
        return *m_args.store;
    }
    return m_deps.browsingStorefront ? m_deps.browsingStorefront() : QString();
}

// Judged by the id's prefix alone, so it also works before the data is there, using the id from
// the arguments. An empty id matches none of the prefixes.
bool PlaylistDetailPage::hasPublicLink() const {
    const QString id = sourceId();
    for (const char *prefix : {"pl.", "sp.p-", "lv.a-", "ai.m-"}) {
        if (id.startsWith(QLatin1String(prefix))) {
            return true;
        }
    }
    return false;
}

// Loaded data without artwork doesn't blank the picture: the one from the opening arguments is
// kept. With neither, callers get no value and use the theme's colours.
std::optional<apple::Artwork> PlaylistDetailPage::artwork() const {
    if (m_last && m_last->dataPlaylist && m_last->dataPlaylist->attributes &&
        m_last->dataPlaylist->attributes->artwork) {
        return m_last->dataPlaylist->attributes->artwork;
    }
    if (m_args.playlist && m_args.playlist->attributes) {
        return m_args.playlist->attributes->artwork;
    }
    return std::nullopt;
}

// Error and empty states end early with a panel in place of the songs. Every other state, loading
// included, redraws the toolbar, header, rows and notes from m_last.
void PlaylistDetailPage::renderState(const catalogue::PlaylistDetailState &state) {
    // Stored before anything is drawn, because name(), artwork(), countText() and the signature
    // all read it. A state without data clears it, and the page falls back to its opening
    // arguments.
    m_last = state.data();
    const bool error = state.status() == bloc::QvStateStatus::error;
    const bool empty = state.status() == bloc::QvStateStatus::empty;
    m_page->setHeaderShown(!error && !empty);
    if (error) {
        showError(state.error());
        return;
    }
    if (empty) {
        showEmpty();
        return;
    }
    // Takes away the panel that an earlier error or empty state may have left, for instance after
    // a successful retry.
    m_songs->hideStateView();
    m_page->header()->title()->setText(name());
    m_page->header()->title()->setArtwork(artwork());
    renderActions();
    // A negative height means the header can't be laid out yet. It is skipped here, and the
    // layoutChanged handler builds it when that signal comes.
    if (m_page->expandedHeight() >= 0) {
        // Another page of songs normally leaves the signature as it was, so just the count text
        // changes and the header's widgets survive. The label test catches a header that has not
        // been built.
        if (headerSignature() != m_headerSignature || !m_countLabel) {
            renderHeader();
        } else {
            m_countLabel->setText(countText());
            if (m_addButton) {
                // The library may have taken the playlist since.
                m_addButton->refresh();
            }
        }
    }
    renderTracks();
    renderNotes();
}

// Refills the toolbar when data appears or goes away, not on every state, so the buttons stay put
// while songs are paged in.
void PlaylistDetailPage::renderActions() {
    const bool data = m_last.has_value();
    // With data but no share button the row is built again, since later songs may earn one. A list
    // without a public link gets no button at 0 songs; when the next state brings 50, this test
    // lets it through and the button appears.
    if (data == m_actionsForData && (!data || m_shareButton)) {
        return;
    }
    m_actionsForData = data;
    QLayout *row = m_actions->layout();
    // An item taken from a layout belongs to the caller, and deleting it doesn't delete its
    // widget, so both are deleted here.
    while (QLayoutItem *item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The old button was deleted with the row. Clearing the pointer also keeps shareShown() right
    // when the function leaves early below.
    m_shareButton = nullptr;
    if (!data) {
        return;
    }
    const QString id = sourceId();
    // A favourite is stored by id, so there is no button without one. The name and artwork are
    // handed over as they are now, not looked up at the tap.
    if (!id.isEmpty() && m_deps.favorites.list) {
        const std::optional<apple::Artwork> art = artwork();
        row->addWidget(new FavoritePlaylistButton(
            m_deps.ui, m_deps.favorites, id,
            m_deps.browsingStorefront ? m_deps.browsingStorefront() : QString(), name(),
            art ? art->url : std::nullopt, m_actions));
    }
    row->addWidget(new components::FilterIconButton(m_deps.ui, components::Glyph::filter, true,
                                                    QStringLiteral("copy_filter_button_") + id,
                                                    m_actions));
    if (m_deps.copyToLibrary && !m_last->songs.empty()) {
        components::IconButtonOptions copy;
        copy.key = QStringLiteral("copy_to_library_button_") + id;
        // Like its neighbours it stands on the artwork first: light while
        // the picture is under it, the theme's ink once the glass is.
        copy.onDark = true;
        // The songs are read at the tap, so those paged in since the button was made are copied
        // too. The data may also have gone by then, hence the repeated test.
        copy.action = [this]() {
            if (!m_last || !m_deps.copyToLibrary) {
                return;
            }
            // The last argument tells whether the page has resources, either passed in or taken
            // from the opening playlist.
            m_deps.copyToLibrary(this, name(), m_last->songs, sourceId(),
                                 !m_args.resources.empty());
        };
        // Not "Add to library": that is the header's button, which adds the
        // playlist itself; this one copies its songs into a playlist of the
        // library.
        auto *copyButton = new components::BaseIconButton(
            m_deps.ui, components::Glyph::libraryMusic, l10n::CustomLocalization().copyToLibrary(),
            copy, m_actions);
        row->addWidget(copyButton);
    }
    // With neither a public link nor songs there is nothing to make a link from. m_shareButton
    // stays null, so the next state with data tries again.
    if (!hasPublicLink() && m_last->songs.empty()) {
        return;
    }
    components::ShareLinkRequest request;
    request.text =
        QStringLiteral("Listen ") + name() + QStringLiteral(" with ") + m_deps.productName;
    // The link is worked out asynchronously and the page may be closed first, so the coroutine
    // tests a guarded pointer instead of relying on this.
    QPointer<PlaylistDetailPage> self(this);
    request.urlAsync = [self]() -> QCoro::Task<std::optional<QString>> {
        if (!self || !self->m_last || !self->m_deps.shareUrl) {
            co_return std::nullopt;
        }
        const QString browsing =
            self->m_deps.browsingStorefront ? self->m_deps.browsingStorefront() : QString();
        // Taken from the loaded playlist rather than sourceId(), so a missing id stays missing and
        // doesn't become an empty string.
        const std::optional<QString> id =
            self->m_last->dataPlaylist ? self->m_last->dataPlaylist->id : std::nullopt;
        // Name and songs are read when the link is wanted, while the sentence in request.text was
        // fixed when the button was made. Nothing after the wait touches the page.
        QString url =
            co_await self->m_deps.shareUrl(self->name(), self->m_last->songs, id, browsing);
        co_return url;
    };
    auto *button = new components::ShareIconButton(
        m_deps.ui, std::move(request), [this]() { share(); }, true, m_actions);
    button->setObjectName(QStringLiteral("playlist_share_button"));
    m_shareButton = button;
    row->addWidget(button);
}

void PlaylistDetailPage::share() {
    // Only a list with a public link is checked with the backend: in the
    // browsing storefront and, when it differs, the user's own.
    if (!hasPublicLink() || !m_last || !m_last->dataPlaylist || !m_deps.syncPlaylist) {
        return;
    }
    const QString browsing = m_deps.browsingStorefront ? m_deps.browsingStorefront() : QString();
    m_deps.syncPlaylist(*m_last->dataPlaylist, browsing);
    const QString own = m_deps.ownStorefront ? m_deps.ownStorefront() : QString();
    // Browsing "us" with an own storefront of "de" syncs twice; an own storefront of "us", or
    // none, syncs once.
    if (!own.isEmpty() && own != browsing) {
        m_deps.syncPlaylist(*m_last->dataPlaylist, own);
    }
}

// The parts whose change makes renderState rebuild the header. When data arrives,
// "pl.1|Mix||1|320|0" becomes "pl.1|Mix|data|1|320|0", and the rebuild brings in the play buttons.
// The song count is left out on purpose of this comparison, as it is updated in place.
QString PlaylistDetailPage::headerSignature() const {
    return sourceId() + u'|' + name() + u'|' + (m_last ? QStringLiteral("data") : QString()) +
           u'|' + QString::number(m_page->wide()) + u'|' +
           QString::number(m_page->expandedHeight()) + u'|' +
           QString::number(int(m_deps.ui.theme.brightness()));
}

QString PlaylistDetailPage::countText() const {
    // The whole playlist's length, not the pages read so far.
    return components::cards::songLengthText(m_last ? m_last->songCount() : 0, 0);
}

// Builds a complete new body for the wide or the narrow layout. The three local builders below are
// shared by both, so a change in them shows in each.
void PlaylistDetailPage::renderHeader() {
    // Nothing to show but blanks: the playlist from a warm cache comes
    // before the wait is over, and the header is built once, for it.
    if (!m_last && !m_args.playlist &&
        m_songs->blankHeaderWaits([this] { return !m_last; }, [this] { renderHeader(); })) {
        // The stored signature is left untouched here, so a state that arrives meanwhile still
        // finds a difference and builds the header.
        return;
    }
    m_headerSignature = headerSignature();
    // The old button belongs to the body being replaced, and the new header may have none.
    // Clearing it first keeps the later refresh calls off a button that is gone.
    m_addButton = nullptr;
    auto *header = m_page->header();
    const bool wide = m_page->wide();
    header->setTitleFadesIn(wide);
    const auto &theme = m_deps.ui.theme.theme();
    const std::optional<apple::Artwork> art = artwork();
    // Points into m_last, which the next state overwrites, so it is good only within this call and
    // must not be captured by a button's callback.
    const apple::Playlist *playlist =
        m_last && m_last->dataPlaylist ? &*m_last->dataPlaylist : nullptr;
    // Once a playlist is loaded its attributes are taken whole, even if absent; they aren't mixed
    // field by field with the opening ones. Only the artwork has its own fallback.
    const std::optional<apple::PlaylistAttributes> attributes =
        playlist != nullptr ? playlist->attributes
        : m_args.playlist   ? m_args.playlist->attributes
                            : std::nullopt;
    const QString curator =
        attributes && attributes->curatorName ? *attributes->curatorName : QString();
    const QString shortNotes =
        attributes && attributes->description && attributes->description->shortNote
            ? *attributes->description->shortNote
            : QString();
    const QString date =
        attributes ? attributes->lastModifiedDateLocal().value_or(QString()) : QString();
    // The author panel waits for the data even when the id already shows that the playlist is
    // shared.
    const bool shared = m_last.has_value() && playlistPageIsShared(sourceId());
    // Only the font style is used from this; the notes' colours come from the theme directly.
    const ui::DecoratedTextStyle described =
        ui::XTheme(theme).descriptionTextStyle(art ? &*art : nullptr);
    const QColor onArt =
        wide ? ui::theme::faded(theme.onArtwork, kPlaylist.wideFactsAlpha) : theme.onArtwork;

    // Gives the author panel for a shared playlist, otherwise the curator's name, or null when
    // there is none. Both layouts test for null, so no empty line is left.
    auto makeCurator = [&](QWidget *parent) -> QWidget * {
        if (shared) {
            auto *panel = new PlaylistAuthorRatings(
                m_deps.ui, m_deps.authorSummary, sourceId(), storeFront(),
                attributes ? attributes->curatorName : std::nullopt,
                [this](bool likes) { openAuthor(likes); }, parent);
            panel->setProperty("key", QStringLiteral("author_ratings_") + sourceId());
            return panel;
        }
        if (curator.isEmpty()) {
            return nullptr;
        }
        ui::theme::TextStyle style = theme.text.titleMedium;
        style.weight = QFont::DemiBold;
        QLabel *label = playlistPageLabel(curator, theme.font(style), theme.onArtwork, parent,
                                          QStringLiteral("playlist_expanded_curator"));
        // Caps the label at two lines: a line spacing of 24 allows 48 pixels.
        label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * 2);
        return label;
    };
    // Besides the row it sets m_addButton and m_countLabel, so it must run exactly once for each
    // header built.
    auto makeFacts = [&](QWidget *parent) {
        auto *facts = new QWidget(parent);
        auto *row = new QHBoxLayout(facts);
        row->setContentsMargins(0, 0, 0, 0);
        if (const std::optional<QString> globalId = libraryGlobalId()) {
            // The library can be dereferenced without a test, because libraryGlobalId gives a
            // value only when it is set.
            auto *add = new components::play_buttons::AddResourceButton(m_deps.ui, *globalId,
                                                                        *m_deps.library, facts);
            m_addButton = add;
            row->addWidget(add);
            row->addSpacing(wide ? kPlaylist.gap : kPlaylist.narrowFactsGap);
        }
        // One line each: no height to work out for every width. A playlist
        // without a date (an imported one) has no date label at all: an
        // empty one is still read out.
        if (!date.isEmpty()) {
            QLabel *dateLabel = playlistPageLabel(date, theme.font(theme.text.bodyMedium), onArt,
                                                  facts, QStringLiteral("playlist_last_modified"));
            dateLabel->setWordWrap(false);
            row->addWidget(dateLabel);
        }
        // The stretch keeps the count at the far end, with or without a date and an add button
        // before it.
        row->addStretch(1);
        QLabel *countLabel = playlistPageLabel(countText(), theme.font(theme.text.bodyMedium),
                                               onArt, facts, QStringLiteral("playlist_song_count"));
        countLabel->setWordWrap(false);
        // Kept so that renderState can change the count without a rebuild.
        m_countLabel = countLabel;
        row->addWidget(countLabel);
        return facts;
    };
    // Without data there are no songs to hand to the player, so the header comes without play
    // buttons; the signature changes when data arrives and they are added then.
    auto makePlayButtons = [&](QWidget *parent) -> QWidget * {
        if (!m_last) {
            return nullptr;
        }
        return resource_songs::makeResourcePlayButtons(
            m_deps.ui, [this](bool shuffle) { play(shuffle); },
            static_cast<int>(m_last->songs.size()), parent);
    };

    if (wide) {
        // Inside this block the name hides the layout flag above. The builders captured the flag
        // itself, so they still see true.
        const resource_songs::WideResourceBody wide = resource_songs::makeWideResourceBody(
            m_deps.ui, QStringLiteral("playlist"), m_deps.loader, art, name());
        auto *content = wide.content;
        if (QWidget *line = makeCurator(content)) {
            content->description()->addWidget(line);
        }
        if (!shortNotes.isEmpty()) {
            resource_songs::addWideResourceNotes(
                wide,
                playlistPageLabel(shortNotes, theme.font(described.style), theme.onArtworkMuted,
                                  content, QStringLiteral("playlist_short_notes")),
                shortNotes, kPlaylist.gap);
        }
        resource_songs::finishWideResourceBody(header, wide, makeFacts(content->actions()),
                                               makePlayButtons(content->actions()), kPlaylist.gap);
        return;
    }
    const auto [body, background] = resource_songs::makeNarrowResourceBody(
        m_deps.ui, QStringLiteral("playlist"), art, m_deps.loader, true);
    // The artwork's own background colour is preferred; without artwork, or without that colour,
    // the theme's scrim is used.
    auto *shade =
        new PlaylistHeaderShade(art && art->bgColor ? *art->bgColor : theme.artworkScrim, body);
    auto *card = new QWidget(body);
    auto *column = new QVBoxLayout(card);
    // The top margin includes the toolbar's height, so the title starts below the buttons that lie
    // over the picture.
    column->setContentsMargins(kPlaylist.gap, kPlaylist.toolbarHeight + kPlaylist.gap,
                               kPlaylist.gap, kPlaylist.gap);
    column->setSpacing(4);
    ui::theme::TextStyle titleStyle = theme.text.headlineSmall;
    titleStyle.weight = QFont::Bold;
    auto *title = playlistPageLabel(name(), theme.font(titleStyle), theme.onArtwork, card,
                                    QStringLiteral("playlist_expanded_title"));
    title->setMaximumHeight(QFontMetrics(title->font()).lineSpacing() * 2);
    column->addWidget(title);
    if (QWidget *line = makeCurator(card)) {
        // The leading alignment lets the line keep its own width instead of being stretched over
        // the column.
        column->addWidget(line, 0, Qt::AlignLeading);
    }
    // Small windows leave out the short notes. A width equal to smallMobileMax counts as small
    // here, just as in playlistPageBaseHeight.
    if (!shortNotes.isEmpty() && m_page->windowSize().width() > kPlaylist.smallMobileMax) {
        // The column's own spacing of 4 is added before the notes, so together the distance is
        // exactly kPlaylist.gap.
        column->addSpacing(kPlaylist.gap - 4);
        auto *notes = playlistPageLabel(shortNotes, theme.font(described.style), theme.onArtwork,
                                        card, QStringLiteral("playlist_short_notes"));
        resource_songs::addNarrowResourceNotes(column, notes, shortNotes);
    }
    resource_songs::endNarrowResourceColumn(column, makeFacts(card), makePlayButtons(card));
    // The shade has to lie between picture and text: it darkens or tints the first without
    // covering the second.
    resource_songs::stackResourceLayers(body, {background, shade, card});
    header->setBody(body);
}

// A null list means nothing is loaded yet, which differs from a loaded playlist with no songs. The
// page number the list asks with is ignored, since the bloc keeps track of how far it has read.
void PlaylistDetailPage::renderTracks() {
    QPointer<PlaylistDetailPage> self(this);
    m_songs->render(m_last ? &m_last->songs : nullptr,
                    [self](int) -> QCoro::Task<components::song::SongListPage> {
                        return PlaylistDetailPage::nextTracksPage(self);
                    });
}

// The entries returned are empty on every path, because the songs reach the list through
// renderState; only the last flag carries news. It is static and takes a guarded pointer, since
// the page may be gone before or during the wait.
QCoro::Task<components::song::SongListPage>
PlaylistDetailPage::nextTracksPage(QPointer<PlaylistDetailPage> self) {
    if (!self || !self->m_deps.bloc->hasMoreTracks()) {
        co_return components::song::SongListPage{.entries = {}, .last = true};
    }
    // A copy of the shared pointer keeps the bloc alive over the wait, even if the page is
    // destroyed meanwhile.
    const std::shared_ptr<catalogue::PlaylistDetailBloc> bloc = self->m_deps.bloc;
    const auto shown = [&bloc] {
        const std::optional<catalogue::PlaylistDetailData> &data = bloc->state().data();
        return data ? data->songs.size() : std::size_t(0);
    };
    // Taken before the event is sent, to notice a page that comes at once: 100 songs growing to
    // 200 skips the wait, while a count still at 100 with more to come waits.
    const std::size_t before = shown();
    bloc->add(std::make_shared<catalogue::LoadMorePlaylistTracksEvent>());
    // The grown playlist reaches the rows through the page's own rendering
    // of the state (it listens first); this page of the list only waits for
    // it. A page the bloc had at hand has come already.
    if (shown() == before && bloc->hasMoreTracks()) {
        // The wait ends at the next state change or after pageWaitMs, so a load that never answers
        // can't hold the list. After a timeout, last stays false as long as the bloc has more, and
        // the list may ask again.
        co_await qCoro(&bloc->notifier(), &bloc::BlocNotifier::stateChanged,
                       std::chrono::milliseconds(kPlaylist.pageWaitMs));
    }
    if (!self) {
        co_return components::song::SongListPage{.entries = {}, .last = true};
    }
    co_return components::song::SongListPage{.entries = {}, .last = !bloc->hasMoreTracks()};
}

// Only loaded data is read, with no fallback to the opening playlist, so the long notes appear
// once the load delivers them.
void PlaylistDetailPage::renderNotes() {
    const std::optional<apple::PlaylistAttributes> attributes =
        m_last && m_last->dataPlaylist ? m_last->dataPlaylist->attributes : std::nullopt;
    const QString standard =
        attributes && attributes->description && attributes->description->standard
            ? *attributes->description->standard
            : QString();
    // The format is chosen from this very text and set before it, so the label never reads the new
    // text under the previous playlist state's format.
    m_notes->setTextFormat(resource_songs::resourceNotesFormat(standard));
    m_notes->setText(standard);
    m_notes->setVisible(!standard.isEmpty());
}

void PlaylistDetailPage::showEmpty() {
    // renderState returns before renderNotes on this path, so notes from an earlier state have to
    // be hidden here.
    m_notes->hide();
    m_songs->showStateView({}, [this](QWidget *parent) {
        return new components::cards::Empty(m_deps.ui, QStringLiteral("404"),
                                            components::Glyph::queueMusic, parent);
    });
}

void PlaylistDetailPage::showError(const std::exception_ptr &error) {
    Q_UNUSED(error);
    m_notes->hide();
    // The cause is in the log; the user reads the plain sentence.
    m_songs->showStateView({}, [this](QWidget *parent) {
        return components::errorStatePanel(
            m_deps.ui, l10n::CustomLocalization().errorHttp(), [this] { reload(true); }, parent);
    });
}

// Loads again with the arguments the page was opened with. The error panel's retry passes true, so
// a retry may be answered from the cache.
void PlaylistDetailPage::reload(bool useCache) {
    m_deps.bloc->add(std::make_shared<catalogue::PlaylistDetailEvent>());
    auto event = std::make_shared<catalogue::LoadPlaylistDetailEvent>();
    event->id = m_args.id;
    event->store = m_args.store;
    event->resources = m_args.resources;
    // The current name is sent instead of the opening one, so a name learnt from an earlier load
    // isn't lost.
    event->name = name();
    event->useCache = useCache;
    event->playlist = m_args.playlist;
    m_deps.bloc->add(event);
}

// Starts the tapped song with the playlist around it as the queue. The songs come from the bloc's
// current state, and without data or a player the tap does nothing.
void PlaylistDetailPage::playSong(const apple::SongPtr &song) {
    const std::optional<catalogue::PlaylistDetailData> &data = m_deps.bloc->state().data();
    if (!data || m_deps.play == nullptr) {
        return;
    }
    m_deps.play->playSongs(playback::CurrentPlayModel(name(), {.songs = data->getCopySongs(),
                                                               .sourceId = sourceId(),
                                                               .resources = m_args.resources}),
                           song);
}

// Plays the songs loaded so far, in order or shuffled, and opens the now-playing view. Here the
// resources come from the loaded playlist, whereas playSong passes those of the page's arguments.
void PlaylistDetailPage::play(bool shuffle) {
    if (!m_last || m_last->songs.empty() || m_deps.play == nullptr) {
        return;
    }
    std::vector<apple::SongPtr> songs = m_last->songs;
    std::vector<std::shared_ptr<const apple::Resource>> resources;
    if (m_last->dataPlaylist && m_last->dataPlaylist->resources) {
        resources = *m_last->dataPlaylist->resources;
    }
    // The first song is copied out before the vector is moved into the model below; reading it
    // afterwards would find a moved-from vector.
    apple::SongPtr first = songs.front();
    m_deps.play->playSongs(
        playback::CurrentPlayModel(
            name(), {.songs = std::move(songs), .sourceId = sourceId(), .resources = resources}),
        std::move(first), {.shuffle = shuffle, .openNowPlaying = true});
}

// Does nothing before the data is there, as there are no rows to scroll to.
void PlaylistDetailPage::goToSong(const QString &isrcKey) {
    if (!m_last) {
        return;
    }
    m_songs->goToSong(isrcKey, kPlaylist.scrollToSongMs);
}

void PlaylistDetailPage::openSongArtist(const apple::SongPtr &song) {
    resource_songs::openResourceSongArtist(m_deps.home, song);
}

void PlaylistDetailPage::openAuthor(bool likes) {
    if (m_deps.home == nullptr) {
        return;
    }
    // Uses the same id and storefront as the author panel in the header, so the page opened
    // belongs to the author shown there.
    base::navigation::PlaylistAuthorNavigate::open(*m_deps.home, likes, sourceId(), storeFront());
}

} // namespace lirva::app::screens::playlist
