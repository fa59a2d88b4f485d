#include "app/screens/album/album_page.h"

#include "app/apple/album/album_relationships.h"
#include "app/apple/song/song_isrc_group.h"
#include "app/base/navigation/navigates.h"
#include "app/catalogue/album_bloc.h"
#include "app/components/app_bar_buttons.h"
#include "app/components/apple_interactive_surface.h"
#include "app/components/cards/card_texts.h"
#include "app/components/cards/empty_views.h"
#include "app/components/glyph.h"
#include "app/components/icon_buttons.h"
#include "app/components/images/music_image.h"
#include "app/components/leading_edge.h"
#include "app/components/lirva_icon.h"
#include "app/components/play_buttons/play_action_buttons.h"
#include "app/components/resource_header/collapsing_resource_header.h"
#include "app/components/resource_header/resource_name.h"
#include "app/components/resource_header/resource_scroll_page.h"
#include "app/components/resource_header/wide_resource_header.h"
#include "app/components/song/list/song_list_view.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/playback/song_play_port.h"
#include "app/screens/album/album_style.h"
#include "app/screens/resource_songs/resource_page_parts.h"
#include "app/screens/resource_songs/resource_songs_page.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/layout_items.h"
#include "app/ui/page_frame.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/x_theme.h"
#include "utils/base_exception.h"
#include "utils/scheduler.h"

#include <QtGui/QTextDocument>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::album {
namespace {

using components::resource_header::ResourceScrollPage;

// Divides the window height by 2.5 on narrow windows and by 3 above the limit, with the limit
// itself counted as narrow. The cast drops the fraction: a window 800 high gives 320 when narrow
// and 266 otherwise.
int albumPageFallbackHeight(QSize window) {
    const double divisor = window.width() <= kAlbum.smallMobileMax ? 2.5 : 3.0;
    return static_cast<int>(window.height() / divisor);
}

// Text with HTML entities read as characters.
QString albumPageDecoded(const QString &text) {
    // A text document parses the string as HTML, so "Rock &amp; Roll" comes out as "Rock & Roll".
    // Tags are dropped along with it, which makes the result fit for a plain label but not for
    // text whose formatting should stay.
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// The label belongs to `parent`. An empty `key` is for labels the page gives no name of their own,
// such as the artist's.
QLabel *albumPageLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent,
                       const QString &key = {}) {
    auto *label = resource_songs::inkResourceLabel(new QLabel(text, parent), key, font, color);
    // Plain text would follow its own direction: a Latin label in a
    // right-to-left page starts at the page's reading edge all the same,
    // also after the language changes under an open page.
    label->setAlignment(Qt::AlignVCenter);
    // This has to follow setAlignment, which replaces the horizontal and vertical flags together:
    // called afterwards, it would wipe out the horizontal edge chosen here.
    components::keepAtLeadingEdge(label);
    return label;
}

} // namespace

// The route album is a stand-by for the header and the title while the load runs. `store` serves
// the first load alone, since reload passes no store.
AlbumPage::AlbumPage(AlbumPageDeps deps, QString id, std::optional<QString> store,
                     std::optional<apple::Album> routeAlbum, QWidget *parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
    , m_id(std::move(id))
    , m_store(std::move(store))
    , m_routeAlbum(std::move(routeAlbum)) {
    // From here on the members must be read, not the parameters: `deps`, `id`, `store` and
    // `routeAlbum` have been moved from.
    setObjectName(QStringLiteral("album_page"));
    const l10n::CustomLocalization texts;
    m_title = m_routeAlbum && m_routeAlbum->attributes && m_routeAlbum->attributes->name
                  ? *m_routeAlbum->attributes->name
                  : texts.loading();
    // The album is asked for first: its read from the cache (on the
    // database's thread) goes on while the page builds its widgets. The
    // page renders the state it finds once it listens.
    m_deps.bloc->add(std::make_shared<catalogue::LoadAlbumEvent>(m_id, m_store, true));
    // The frame comes first because it creates m_songs and m_page, which the toolbar and the
    // sections both dereference.
    setupFrame();
    setupToolbar();
    setupSections();
    // Listening starts after the setup, since renderState writes to the labels, the actions row
    // and the header without checking them for null.
    m_deps.bloc->listen(this, [this](const catalogue::AlbumState &state) { renderState(state); });
    // A layout change rebuilds the header alone; the state has not changed, so tracks and notes
    // can stay. It also builds the header that renderState skipped while the page had no height
    // yet.
    connect(m_page, &ResourceScrollPage::layoutChanged, this, [this] { renderHeader(); });
    // Colours and fonts are fixed when the header's labels are made, so a new theme needs a full
    // render from the bloc's current state.
    connect(&m_deps.ui.theme, &ui::theme::CustomTheme::themeChanged, this,
            [this] { renderState(m_deps.bloc->state()); });
    // The page asks for its album at once: a bloc that has nothing yet is
    // loading it, not an album that was not found (whose view would be
    // built, and the loading frame held back, for nothing).
    const catalogue::AlbumState &initial = m_deps.bloc->state();
    renderState(initial.status() == bloc::QvStateStatus::empty ? initial.copy({.isLoading = true})
                                                               : initial);
}

AlbumPage::~AlbumPage() {
    // The bloc is shared, so dropping this page's pointer might not end it. It is closed
    // explicitly, while the page's members and child widgets still exist.
    m_deps.bloc->close();
}

void AlbumPage::setupFrame() {
    // The frame's key contains m_title, so the constructor must have set the title before this
    // runs.
    QVBoxLayout *column =
        resource_songs::attachResourcePageFrame(*this, QStringLiteral("album_page_") + m_title);
    // The shared song list does the rows, skeletons and fallback height; the album supplies its
    // keys and measures. A tapped row returns through `play` to playSong, and a tapped artist line
    // through `openArtist` to openSongArtist.
    m_songs = new resource_songs::ResourceSongsPage(
        {.ui = m_deps.ui,
         .songs = m_deps.songs,
         .songStore = m_deps.songStore,
         .host = m_deps.host,
         .rowArtwork = m_deps.rowArtwork},
        {.listKey = QStringLiteral("album_tracks"),
         .sectionsKey = QStringLiteral("album_sections"),
         .noSongsKey = QStringLiteral("album_no_tracks"),
         .fallbackHeight = &albumPageFallbackHeight,
         .desktopFrom = kAlbum.desktopFrom,
         .skeletonRowsDesktop = kAlbum.skeletonRowsDesktop,
         .skeletonRowsNarrow = kAlbum.skeletonRowsNarrow,
         .play = [this](const apple::SongPtr &song) { playSong(song); },
         .openArtist = [this](const apple::SongPtr &song) { openSongArtist(song); }},
        this);
    // A borrowed pointer: the scroll page comes from m_songs, and the header, the refresher and
    // the width checks are reached through it.
    m_page = m_songs->scrollPage();
    column->addWidget(m_songs);
}

void AlbumPage::setupToolbar() {
    auto *header = m_page->header();
    header->setObjectName(QStringLiteral("album_app_bar_") + m_id);
    header->setLeading(new components::BackIconButton(m_deps.ui, {}, true));
    header->title()->setText(m_title);
    // The filter and share buttons come with the album: renderActions.
    m_actions = new QWidget();
    m_actions->setObjectName(QStringLiteral("album_actions"));
    ui::marginlessRow(m_actions);
    // A widget hidden explicitly stays hidden when its parent is shown, so the empty row does not
    // appear until renderActions shows it.
    m_actions->hide();
    header->addAction(m_actions);
    // Pulling the list down loads the album again past the cache.
    m_page->setRefresh([this] { reload(false); });
}

void AlbumPage::setupSections() {
    const auto &theme = m_deps.ui.theme.theme();
    QWidget *content = m_songs->sectionsWidget();
    QVBoxLayout *column = m_songs->sections();
    // Both labels start empty and hidden. applyNotes later fills them in place, so they are made
    // once and outlast reloads.
    m_notes = albumPageLabel({}, theme.font(theme.text.bodySmall), theme.colors.onSurface, content,
                             QStringLiteral("album_notes"));
    m_notes->setTextFormat(Qt::RichText);
    m_notes->setContentsMargins(kAlbum.side, kAlbum.gap, kAlbum.side, 0);
    m_notes->hide();
    column->addWidget(m_notes);
    m_copyright = albumPageLabel({}, theme.font(theme.text.bodyMedium), theme.hint, content,
                                 QStringLiteral("album_copyright"));
    m_copyright->setContentsMargins(kAlbum.side, kAlbum.gap, kAlbum.side, kAlbum.side);
    m_copyright->hide();
    column->addWidget(m_copyright);
}

// The id of the loaded album wins over the one the page was opened with, so reloads, links and
// playback follow the loaded album. Without a model, or when the model has no id, it is the
// route's id.
QString AlbumPage::sourceId() const {
    return m_viewModel && m_viewModel->album.id ? *m_viewModel->album.id : m_id;
}

// m_title is never updated after construction, so before the load this gives the route album's
// name or, without one, the loading text.
QString AlbumPage::name() const {
    if (m_viewModel && m_viewModel->album.attributes && m_viewModel->album.attributes->name) {
        return *m_viewModel->album.attributes->name;
    }
    return m_title;
}

int AlbumPage::rowCount() const {
    return m_songs->rowCount();
}

int AlbumPage::rowHeight() const {
    return m_songs->rowHeight();
}

QListView *AlbumPage::trackList() const {
    return m_songs->list();
}

// The order decides which picture wins: the one already fixed, then the route album's, then the
// loaded album's. A page opened from a card thus keeps the card's picture when the model arrives
// with another.
std::optional<apple::Artwork> AlbumPage::artwork() const {
    if (m_fixedArtwork) {
        return m_fixedArtwork;
    }
    if (m_routeAlbum && m_routeAlbum->attributes && m_routeAlbum->attributes->artwork) {
        return m_routeAlbum->attributes->artwork;
    }
    if (m_viewModel && m_viewModel->album.attributes) {
        return m_viewModel->album.attributes->artwork;
    }
    return std::nullopt;
}

// For the id "12" and the storefront "us" the path is /album/us/12. The storefront is asked for on
// every call and not stored.
QString AlbumPage::shareUrl() const {
    const QString storefront = m_deps.browsingStorefront ? m_deps.browsingStorefront() : QString();
    return m_deps.siteOrigin + QStringLiteral("/album/") + storefront + QLatin1Char('/') +
           sourceId();
}

void AlbumPage::renderActions() {
    if (!m_viewModel) {
        m_actions->hide();
        return;
    }
    const QString id = sourceId();
    const QString key = id + u'|' + name();
    // The buttons carry the id and the name in their key and share text, so they are rebuilt when
    // either changes: the id "12" and the name "Blue" give the key "12|Blue". Other renders leave
    // them alone, so a theme change or a reload of the same album does not replace a button in
    // use.
    if (key != m_actionsFor || m_shareButton == nullptr) {
        m_actionsFor = key;
        QLayout *row = m_actions->layout();
        // Taking an item out of a layout does not delete its widget, so both are deleted here. A
        // spacing item has no widget, and deleting the null pointer does nothing.
        while (QLayoutItem *item = row->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        auto *filter =
            new components::FilterIconButton(m_deps.ui, components::Glyph::filter, true,
                                             QStringLiteral("copy_filter_button_") + id, m_actions);
        row->addWidget(filter);
        static_cast<QHBoxLayout *>(row)->addSpacing(kAlbum.gap);
        components::ShareLinkRequest request;
        request.text =
            QStringLiteral("Listen ") + name() + QStringLiteral(" with ") + m_deps.siteName;
        request.width = width();
        // The link is made at the tap: the browsing storefront may change
        // while the page stands.
        QPointer<AlbumPage> self(this);
        // The guarded pointer turns null when the page is destroyed, so a request that runs later
        // ends without a link and does not touch the dead page.
        request.urlAsync = [self]() -> QCoro::Task<std::optional<QString>> {
            if (!self) {
                co_return std::nullopt;
            }
            co_return self->shareUrl();
        };
        m_shareButton =
            new components::ShareIconButton(m_deps.ui, std::move(request), {}, true, m_actions);
        row->addWidget(m_shareButton);
        static_cast<QHBoxLayout *>(row)->addSpacing(kAlbum.gap);
    }
    m_actions->show();
}

void AlbumPage::copyToLibrary() {
    // Checked again although the button is made under the same two conditions: a later state can
    // reset m_viewModel while the button still exists.
    if (!m_viewModel || !m_deps.copyToLibrary) {
        return;
    }
    // The header's play model: the view model's tracks themselves.
    m_deps.copyToLibrary(this, name(), m_viewModel->songs.value_or(std::vector<apple::SongPtr>{}),
                         sourceId(), false);
}

void AlbumPage::renderState(const catalogue::AlbumState &state) {
    // The first two branches drop the held model, the third replaces it and the last leaves it as
    // it was. What follows reads m_viewModel, so this has to come first.
    state.when([this](const std::optional<catalogue::AlbumViewModel> &) { m_viewModel.reset(); },
               [this]() { m_viewModel.reset(); },
               [this](const catalogue::AlbumViewModel &model) { m_viewModel = model; },
               [](auto) {});
    // The first artwork found once a model is there is kept for the life of the page, so a reload
    // does not swap the picture. If neither album has one, the next model tries again.
    if (m_viewModel && !m_fixedArtwork) {
        m_fixedArtwork = artwork();
    }
    const bool error = state.status() == bloc::QvStateStatus::error;
    const bool empty = state.status() == bloc::QvStateStatus::empty;
    m_page->setHeaderShown(!error && !empty);
    // The not-found view offers no pull-to-refresh.
    m_page->refresher()->setRefreshEnabled(!empty);
    // Runs before the error and not-found returns, so that the buttons also disappear when the
    // model has been dropped.
    renderActions();
    if (error) {
        showError(state.error());
        return;
    }
    if (empty) {
        showNotFound();
        return;
    }
    // The state view must be gone before renderNotes runs, because applyNotes leaves the notes
    // hidden while one is shown.
    m_songs->hideStateView();
    m_page->header()->title()->setText(name());
    m_page->header()->title()->setArtwork(artwork());
    // Before the page knows its window the header waits: the first layout
    // builds it for the right width.
    if (m_page->expandedHeight() >= 0) {
        renderHeader();
    }
    renderTracks();
    renderNotes();
}

// Builds a new header body on every call from the current model, theme and width; nothing of the
// old body is updated in place. It is reached from renderState, from layout changes and from the
// blank-header wait.
void AlbumPage::renderHeader() {
    // Nothing to show but blanks: the album from a warm cache comes before
    // the wait is over, and the header is built once, for it.
    if (!m_viewModel && !m_routeAlbum &&
        m_songs->blankHeaderWaits([this] { return !m_viewModel; }, [this] { renderHeader(); })) {
        return;
    }
    auto *header = m_page->header();
    const bool wide = m_page->wide();
    header->setTitleFadesIn(wide);
    const auto &theme = m_deps.ui.theme.theme();
    const std::optional<apple::Artwork> art = artwork();
    // Until the album is loaded the card's album (when opened from one)
    // fills the header.
    const apple::Album *album = m_viewModel    ? &m_viewModel->album
                                : m_routeAlbum ? &*m_routeAlbum
                                               : nullptr;
    const std::optional<apple::AlbumAttributes> attributes =
        album != nullptr ? album->attributes : std::nullopt;
    const QString artistName =
        attributes && attributes->artistName ? *attributes->artistName : QString();
    const QString label = attributes && attributes->recordLabel
                              ? albumPageDecoded(*attributes->recordLabel)
                              : QString();
    const QString shortNotes =
        attributes && attributes->editorialNotes && attributes->editorialNotes->shortNote
            ? *attributes->editorialNotes->shortNote
            : QString();
    const QString date =
        attributes ? attributes->releaseDateTimeLocal().value_or(QString()) : QString();
    // The count comes from the loaded songs and not from the route album, so it is 0 until they
    // are there.
    const qint64 count = m_viewModel && m_viewModel->songs ? qint64(m_viewModel->songs->size()) : 0;
    const bool isExplicit = attributes && attributes->isExplicit();
    const ui::DecoratedTextStyle described =
        ui::XTheme(theme).descriptionTextStyle(art ? &*art : nullptr);
    const QColor onArt =
        wide ? ui::theme::faded(theme.onArtwork, kAlbum.wideFactsAlpha) : described.color;

    // This and the next two builders capture the locals by reference, so they may be called only
    // while renderHeader runs. Both layouts use them, with colours chosen by `wide`.
    auto makeArtistLink = [&](QWidget *parent) {
        auto *surface = new components::AppleInteractiveSurface(m_deps.ui, parent);
        surface->setObjectName(QStringLiteral("album_artist_name"));
        surface->setCursor(Qt::PointingHandCursor);
        surface->setSemanticLabel(artistName);
        ui::theme::TextStyle style = theme.text.titleMedium;
        style.weight = QFont::DemiBold;
        QLabel *label = albumPageLabel(artistName, theme.font(style),
                                       wide ? theme.onArtwork : described.color, surface);
        label->setWordWrap(false);
        surface->setChild(label);
        surface->layout()->setAlignment(label, Qt::AlignLeading | Qt::AlignVCenter);
        // The tap captures just the page: it comes after renderHeader has returned, when its
        // locals are gone.
        surface->setOnTap([this] { goToArtist(); });
        return surface;
    };
    auto makeFacts = [&](QWidget *parent) {
        auto *facts = new QWidget(parent);
        auto *row = new QHBoxLayout(facts);
        row->setContentsMargins(0, 0, 0, 0);
        // One short line each: a label that wraps would be laid out again
        // at every width the header's layouts try.
        QLabel *released = albumPageLabel(date, theme.font(theme.text.bodyMedium), onArt, facts,
                                          QStringLiteral("album_release_date"));
        released->setWordWrap(false);
        row->addWidget(released);
        row->addStretch(1);
        QLabel *length = albumPageLabel(components::cards::songLengthText(count, 0),
                                        theme.font(theme.text.bodyMedium), onArt, facts,
                                        QStringLiteral("album_song_count"));
        length->setWordWrap(false);
        row->addWidget(length);
        if (isExplicit) {
            row->addWidget(
                new components::LirvaIcon(components::Glyph::explicitMark, 16, onArt, facts));
        }
        // Copying needs the loaded tracks and a hook to receive them. A header filled from the
        // route album therefore has no copy button yet.
        if (m_viewModel && m_deps.copyToLibrary) {
            row->addSpacing(kAlbum.gap);
            auto *copy = new components::CopyResourceButton(
                m_deps.ui, [this] { copyToLibrary(); }, true, facts);
            copy->setObjectName(QStringLiteral("album_copy_button"));
            row->addWidget(copy);
        }
        return facts;
    };
    // Without a model there are no play buttons and the result is null. A model without a song
    // list still gets them, with no count, which differs from a count of 0.
    auto makePlayButtons = [&](QWidget *parent) -> QWidget * {
        if (!m_viewModel) {
            return nullptr;
        }
        return resource_songs::makeResourcePlayButtons(
            m_deps.ui, [this](bool shuffle) { play(shuffle); },
            m_viewModel->songs ? std::optional<int>(static_cast<int>(m_viewModel->songs->size()))
                               : std::nullopt,
            parent);
    };

    if (wide) {
        // This `wide` hides the bool of the same name inside the block. The builders captured the
        // outer one, so they still choose the wide colours.
        const resource_songs::WideResourceBody wide = resource_songs::makeWideResourceBody(
            m_deps.ui, QStringLiteral("album"), m_deps.loader, art, name());
        auto *content = wide.content;
        content->description()->addWidget(makeArtistLink(content));
        // The spacing is added together with the label, so an album without a record label leaves
        // no gap here.
        if (!label.isEmpty()) {
            content->description()->addSpacing(kAlbum.gap);
            content->description()->addWidget(
                albumPageLabel(label, theme.font(described.style),
                               ui::theme::faded(theme.onArtwork, kAlbum.wideFactsAlpha), content,
                               QStringLiteral("album_record_label")));
        }
        if (!shortNotes.isEmpty()) {
            resource_songs::addWideResourceNotes(
                wide,
                albumPageLabel(shortNotes, theme.font(described.style), theme.onArtworkMuted,
                               content, QStringLiteral("album_short_notes")),
                shortNotes, kAlbum.gap);
        }
        resource_songs::finishWideResourceBody(header, wide, makeFacts(content->actions()),
                                               makePlayButtons(content->actions()), kAlbum.gap);
        return;
    }
    const auto [body, background] = resource_songs::makeNarrowResourceBody(
        m_deps.ui, QStringLiteral("album"), art, m_deps.loader, false);
    auto *card = new QWidget(body);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(kAlbum.side, 56 + kAlbum.gap, kAlbum.side, kAlbum.side);
    column->setSpacing(kAlbum.gap);
    column->addWidget(makeArtistLink(card), 0, Qt::AlignLeading);
    column->addWidget(albumPageLabel(label, theme.font(described.style), described.color, card,
                                     QStringLiteral("album_record_label")));
    // Short notes are left out up to and including the small-mobile width, the same limit
    // albumPageFallbackHeight uses.
    if (!shortNotes.isEmpty() && m_page->windowSize().width() > kAlbum.smallMobileMax) {
        auto *notes = albumPageLabel(shortNotes, theme.font(described.style), described.color, card,
                                     QStringLiteral("album_short_notes"));
        resource_songs::addNarrowResourceNotes(column, notes, shortNotes);
    }
    resource_songs::endNarrowResourceColumn(column, makeFacts(card), makePlayButtons(card));
    // The card and the picture fill the body, the card over the picture.
    resource_songs::stackResourceLayers(body, {background, card});
    header->setBody(body);
}

void AlbumPage::renderTracks() {
    // The view model's songs themselves, not a copy of them.
    static const std::vector<apple::SongPtr> none;
    // Three cases stay apart: null means no model yet, the model's own list means loaded, and the
    // empty list means loaded without songs. The empty list is static so that its address stays
    // valid after this call.
    m_songs->render(!m_viewModel ? nullptr : m_viewModel->songs ? &*m_viewModel->songs : &none);
}

void AlbumPage::renderNotes() {
    // The notes lie under the rows: their rich text is laid out once the
    // first frame is painted, not before it.
    m_songs->afterFirstFrame([this] { applyNotes(); });
}

void AlbumPage::applyNotes() {
    // The call was put off, so the state is read now and not when it was requested. If an error or
    // not-found view has come up meanwhile, the attributes are empty and both labels stay hidden.
    const std::optional<apple::AlbumAttributes> attributes =
        m_viewModel && !m_songs->stateViewShown() ? m_viewModel->album.attributes : std::nullopt;
    const QString standard =
        attributes && attributes->editorialNotes && attributes->editorialNotes->standard
            ? *attributes->editorialNotes->standard
            : QString();
    const QString copyright =
        attributes && attributes->copyright ? albumPageDecoded(*attributes->copyright) : QString();
    m_notes->setText(standard);
    m_notes->setVisible(!standard.isEmpty());
    m_copyright->setText(copyright);
    m_copyright->setVisible(!copyright.isEmpty());
}

void AlbumPage::showNotFound() {
    // Dropping the model first also decides the message: sourceId then falls back to the id the
    // page was opened with.
    m_viewModel.reset();
    m_notes->hide();
    m_copyright->hide();
    const QString text = QStringLiteral(" ") + sourceId() + QStringLiteral(" = 404 ");
    // The builder borrows the local `text`, so it is valid only for a call made before
    // showNotFound returns.
    m_songs->showStateView(l10n::CustomLocalization().album(), [this, &text](QWidget *parent) {
        return new components::cards::Empty(m_deps.ui, text, components::Glyph::queueMusic, parent);
    });
}

void AlbumPage::showError(const std::exception_ptr &error) {
    m_notes->hide();
    m_copyright->hide();
    // The header is hidden with the album it would show: the bar keeps the
    // way back, as on the not-found view.
    const auto retry = [this] { reload(true); };
    m_songs->showStateView(
        l10n::CustomLocalization().album(), [this, &error, &retry](QWidget *parent) -> QWidget * {
            // The hook receives the exception itself and can tell failures apart; the fallback
            // panel shows one fixed sentence whatever the error was. Both get the same retry,
            // which loads again with the cache allowed.
            return m_deps.errorPanel
                       ? m_deps.errorPanel(error, retry, parent)
                       : components::errorStatePanel(
                             m_deps.ui, l10n::CustomLocalization().errorHttp(), retry, parent);
        });
}

// The event carries no store, unlike the first load. Pulling down passes false to go past the
// cache.
void AlbumPage::reload(bool useCache) {
    m_deps.bloc->add(
        std::make_shared<catalogue::LoadAlbumEvent>(sourceId(), std::nullopt, useCache));
}

// The queue holds copies while `song` is the object handed in by the row, so the two need not be
// the same pointer. The play options stay at their defaults, unlike in play().
void AlbumPage::playSong(const apple::SongPtr &song) {
    if (!m_viewModel || m_deps.play == nullptr) {
        return;
    }
    m_deps.play->playSongs(playback::CurrentPlayModel(name(), {.songs = m_viewModel->getCopySongs(),
                                                               .sourceId = sourceId()}),
                           song);
}

void AlbumPage::play(bool shuffle) {
    if (!m_viewModel || m_deps.play == nullptr || !m_viewModel->songs ||
        m_viewModel->songs->empty()) {
        return;
    }
    std::vector<apple::SongPtr> copies = m_viewModel->getCopySongs();
    // The first song is taken before the list is moved into the play model, as `copies` must not
    // be read after that. It shares ownership, so it stays valid and is one of the queued copies.
    apple::SongPtr first = copies.empty() ? nullptr : copies.front();
    m_deps.play->playSongs(
        playback::CurrentPlayModel(name(), {.songs = std::move(copies), .sourceId = sourceId()}),
        std::move(first), {.shuffle = shuffle, .openNowPlaying = true});
}

// A call before the tracks are loaded is dropped, not remembered for later.
void AlbumPage::goToSong(const QString &isrcKey) {
    if (!m_viewModel || !m_viewModel->songs) {
        return;
    }
    m_songs->goToSong(isrcKey, kAlbum.scrollToSongMs);
}

void AlbumPage::openSongArtist(const apple::SongPtr &song) {
    resource_songs::openResourceSongArtist(m_deps.home, song);
}

// The link is built from the loaded album's relationships, never from the route album's, so a tap
// before the load does nothing. With several artists the first one is opened.
void AlbumPage::goToArtist() {
    if (!m_viewModel || m_deps.home == nullptr) {
        return;
    }
    const apple::Album &album = m_viewModel->album;
    if (!album.relationships || !album.relationships->artists ||
        !album.relationships->artists->data || album.relationships->artists->data->empty()) {
        return;
    }
    const apple::Artist &artist = album.relationships->artists->data->front();
    // The id is what the artist page is opened by. A missing name is tolerated below and passed on
    // as no value.
    if (!artist.id) {
        return;
    }
    base::navigation::ArtistNavigate::open(
        *m_deps.home, {.id = artist.id,
                       .store = std::nullopt,
                       .artwork = artist.artworkUrl(),
                       .name = artist.attributes ? artist.attributes->name : std::nullopt});
}

} // namespace lirva::app::screens::album
