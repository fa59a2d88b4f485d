/*
 * Shows one artist: a header with picture, genres and rating buttons above a column of sections
 * for songs, releases, playlists, radio and similar artists. Bloc states enter through
 * renderState, which stores the view model that the small getters read, then rebuilds header and
 * sections, or only recolours the rating buttons if the artist is unchanged. Until a model
 * arrives, the navigation arguments and remembered values supply the name and picture, and the
 * grids show placeholders. A viewport resize takes a lighter path that rebuilds the sections only
 * if a column choice changes, which requires renderSections and onViewportResized to compute those
 * choices alike.
 */
#include "app/screens/artist/artist_page.h"

#include "app/apple/artist/artist_relationships.h"
#include "app/catalogue/artist_bloc.h"
#include "app/components/app_bar_buttons.h"
#include "app/components/cards/card_texts.h"
#include "app/components/cards/resource_sliver_grid.h"
#include "app/components/cards/station_card.h"
#include "app/components/custom_snack_bar.h"
#include "app/components/genre_pill.h"
#include "app/components/icon_buttons.h"
#include "app/components/images/music_image.h"
#include "app/components/play_icon_button.h"
#include "app/components/resource_header/collapsing_resource_header.h"
#include "app/components/resource_header/resource_name.h"
#include "app/components/resource_header/resource_scroll_page.h"
#include "app/components/resource_header/wide_resource_header.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/playback/song_play_port.h"
#include "app/screens/artist/artist_layout_rules.h"
#include "app/screens/artist/artist_style.h"
#include "app/screens/listening_filter/genres_screen.h"
#include "app/screens/resource_songs/resource_page_parts.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/layout_items.h"
#include "app/ui/page_frame.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_roles_b.h"

#include <QtCore/QEvent>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::artist {
namespace {

using components::resource_header::ResourceScrollPage;

// Small phones give the header a larger share of the window: at a height of 900 it gets 360 there
// and 300 elsewhere. Fractions are cut off.
int artistPageFallbackHeight(QSize window) {
    const double divisor = window.width() <= kArtist.smallMobileMax ? 2.5 : 3.0;
    return static_cast<int>(window.height() / divisor);
}

QLabel *artistPageLabel(const QString &text, const QFont &font, const QColor &color,
                        QWidget *parent, const QString &key = {}) {
    return resource_songs::inkResourceLabel(new QLabel(text, parent), key, font, color);
}

// Each album is copied into its own shared object, so the cards never point into an artist that a
// later state replaces.
components::cards::GridResources artistPageResources(const std::vector<apple::Album> &albums) {
    components::cards::GridResources resources;
    resources.reserve(albums.size());
    for (const apple::Album &album : albums) {
        resources.push_back(std::make_shared<apple::Album>(album));
    }
    return resources;
}

} // namespace

// The order matters. The toolbar needs the header that setupFrame creates, rendering needs both,
// and the listener is in place before the load event is sent so that its states reach the page.
ArtistPage::ArtistPage(ArtistPageDeps deps, base::navigation::ArtistArgs args, QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)), m_args(std::move(args)) {
    setObjectName(QStringLiteral("artist_page"));
    setupFrame();
    setupToolbar();
    m_deps.bloc->listen(this, [this](const catalogue::ArtistState &state) { renderState(state); });
    // Both parts choose their widgets by m_page->wide(), so a change of layout has to rebuild the
    // two together.
    connect(m_page, &ResourceScrollPage::layoutChanged, this, [this] {
        renderHeader();
        renderSections();
    });
    connect(&m_deps.ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] {
        // The widgets take their colours and fonts when built. Resetting the width to -1 defeats
        // the unchanged-artist shortcut in renderState, so the new theme reaches header and
        // sections.
        m_builtWidth = -1;
        renderState(m_deps.bloc->state());
    });
    renderState(m_deps.bloc->state());
    m_deps.bloc->add(
        std::make_shared<catalogue::LoadArtistEvent>(m_args.id, m_args.store, true, true));
}

ArtistPage::~ArtistPage() {
    // The page closes the bloc it was given, so that bloc must not be shared with anything that
    // outlives the page.
    m_deps.bloc->close();
}

void ArtistPage::setupFrame() {
    QVBoxLayout *column = resource_songs::attachResourcePageFrame(
        *this, QStringLiteral("artist_page_") + m_args.name.value_or(QString()));
    m_page = new ResourceScrollPage(
        m_deps.ui, QStringLiteral("artist_list_view_") + m_args.id.value_or(QString()),
        &artistPageFallbackHeight, this);
    column->addWidget(m_page);
    // The viewport is watched rather than the page, because the section widths are derived from
    // the viewport's width.
    m_page->scrollArea()->viewport()->installEventFilter(this);
    m_sections = new QWidget(m_page->contentWidget());
    m_sections->setObjectName(QStringLiteral("artist_sections"));
    // The layouts of m_sections and m_stateView are installed once here. The render methods fetch
    // them through layout() without a null check and only swap their contents.
    new QVBoxLayout(m_sections);
    m_page->content()->addWidget(m_sections);
    m_stateView = new QWidget(m_page->contentWidget());
    new QVBoxLayout(m_stateView);
    m_stateView->hide();
    m_page->content()->addWidget(m_stateView);
    // The stretch takes up spare height, which keeps a short page's sections at the top.
    m_page->content()->addStretch(1);
    // Pulling the page down loads the artist again from the catalogue.
    m_page->setRefresh([this] { reload(); });
}

void ArtistPage::setupToolbar() {
    auto *header = m_page->header();
    header->setObjectName(QStringLiteral("artist_app_bar_") + m_args.id.value_or(QString()));
    header->setLeading(new components::BackIconButton(m_deps.ui, {}, true));
    connect(header->title(), &components::resource_header::ResourceName::copyRequested, this,
            [](const QString &text) { QGuiApplication::clipboard()->setText(text); });
    components::ShareLinkRequest share;
    // The link is put together when the share button asks for it, so it carries the id and
    // storefront of that moment rather than those at construction.
    share.urlAsync = [this]() -> QCoro::Task<std::optional<QString>> {
        // The link prefers the storefront being browsed, while storefront() puts the one from the
        // navigation arguments first and serves here only when no callback was given.
        const QString browsing =
            m_deps.browsingStorefront ? m_deps.browsingStorefront() : storefront();
        const QString url = m_deps.siteOrigin + QStringLiteral("/artist/") + browsing +
                            QLatin1Char('/') + sourceId();
        co_return url;
    };
    share.text = QStringLiteral("Listen ") + name() + QStringLiteral(" with ") + m_deps.siteName;
    header->addAction(new components::ShareIconButton(m_deps.ui, share, {}, true));
}

// The pointer leads into m_viewModel and is null without a loaded artist. Don't keep it past the
// next renderState, which may reset or overwrite the model.
const apple::Artist *ArtistPage::artist() const {
    return m_viewModel && m_viewModel->artist ? &*m_viewModel->artist : nullptr;
}

// Once a model exists only its own name counts, even if that leaves an empty string. Without one,
// the order is the navigation argument, the name remembered from an earlier load, then the loading
// text.
QString ArtistPage::name() const {
    if (m_viewModel) {
        return artist() != nullptr && artist()->attributes && artist()->attributes->name
                   ? *artist()->attributes->name
                   : QString();
    }
    if (m_args.name && !m_args.name->isEmpty()) {
        return *m_args.name;
    }
    if (!m_rememberedName.isEmpty()) {
        return m_rememberedName;
    }
    return l10n::CustomLocalization().loading();
}

// The loaded artist's id wins over the one the page was opened with, so reloads, links and
// playback agree on the same artist. The result is empty if neither is known.
QString ArtistPage::sourceId() const {
    if (artist() != nullptr && artist()->id) {
        return *artist()->id;
    }
    return m_args.id.value_or(QString());
}

// A storefront given by the navigation arguments stays in force for the page's whole life; an
// empty one counts as absent.
QString ArtistPage::storefront() const {
    if (m_args.store && !m_args.store->isEmpty()) {
        return *m_args.store;
    }
    return m_deps.browsingStorefront ? m_deps.browsingStorefront() : QString();
}

// The artist's own artwork comes first. The fallback holds nothing but a URL, so code that uses it
// must cope with missing sizes and colours.
std::optional<apple::Artwork> ArtistPage::artwork() const {
    if (artist() != nullptr) {
        if (std::optional<apple::Artwork> own = artist()->artwork()) {
            return own;
        }
    }
    const std::optional<QString> url = m_args.artwork ? m_args.artwork : m_rememberedArtwork;
    if (url) {
        apple::Artwork fallback;
        fallback.url = url;
        return fallback;
    }
    return std::nullopt;
}

// This is the rating in the view model, and 0 without one. The like and dislike targets are
// computed from it, so a tap acts on what the buttons currently show.
int ArtistPage::shownRating() const {
    return m_viewModel ? m_viewModel->rating : 0;
}

void ArtistPage::like() {
    m_deps.bloc->add(
        std::make_shared<catalogue::RatingArtistEvent>(catalogue::artistLikeTarget(shownRating())));
}

void ArtistPage::dislike() {
    m_deps.bloc->add(std::make_shared<catalogue::RatingArtistEvent>(
        catalogue::artistDislikeTarget(shownRating())));
}

// Asks by sourceId, so after a first load the refresh uses the id the catalogue returned.
void ArtistPage::reload() {
    m_deps.bloc->add(
        std::make_shared<catalogue::LoadArtistEvent>(sourceId(), m_args.store, false, true));
}

void ArtistPage::renderState(const catalogue::ArtistState &state) {
    // The old model is copied before it is overwritten, because the comparison further down
    // decides between a full rebuild and a recolouring.
    const std::optional<catalogue::ArtistViewModel> before = m_viewModel;
    // The first two callbacks drop the model, the third stores the new one and the last leaves it
    // untouched.
    state.when([this](const std::optional<catalogue::ArtistViewModel> &) { m_viewModel.reset(); },
               [this]() { m_viewModel.reset(); },
               [this](const catalogue::ArtistViewModel &model) { m_viewModel = model; },
               [](auto) {});
    // The first known name and artwork are kept for good. They fill the header while a later load
    // has dropped the model and the navigation arguments brought none.
    if (artist() != nullptr) {
        if (m_rememberedName.isEmpty() && artist()->attributes && artist()->attributes->name) {
            m_rememberedName = *artist()->attributes->name;
        }
        if (!m_rememberedArtwork) {
            m_rememberedArtwork = artist()->artworkUrl();
        }
    }
    if (state.status() == bloc::QvStateStatus::error) {
        m_page->setHeaderShown(false);
        m_sections->hide();
        QLayout *layout = m_stateView->layout();
        // Old panels are removed first, or repeated errors would stack up. takeAt hands over the
        // layout item but does not delete its widget, so both are deleted here.
        while (QLayoutItem *item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        layout->addWidget(m_deps.errorPanel ? m_deps.errorPanel(state.error(), {}, m_stateView)
                                            : components::errorStatePanel(
                                                  m_deps.ui, l10n::CustomLocalization().errorHttp(),
                                                  {}, m_stateView));
        m_stateView->show();
        return;
    }
    m_stateView->hide();
    // An empty state hides header and sections without putting a panel in their place.
    if (state.status() == bloc::QvStateStatus::empty) {
        m_page->setHeaderShown(false);
        m_sections->hide();
        return;
    }
    m_page->setHeaderShown(true);
    m_sections->show();
    m_page->header()->title()->setText(name());
    m_page->header()->title()->setArtwork(artwork());
    // True when neither side has a model, or when both do and their artists are equal. Going from
    // data to loading is therefore a change, and the sections fall back to placeholders.
    const bool sameArtist = before.has_value() == m_viewModel.has_value() &&
                            (!before || before->artist == m_viewModel->artist);
    // A negative width means nothing has been built yet. The first render has no model before or
    // after and would otherwise pass as unchanged, leaving the page blank.
    if (sameArtist && m_builtWidth >= 0) {
        // Only the rating moved (a refresh): the buttons say so.
        renderRatingButtons();
        return;
    }
    renderHeader();
    renderSections();
}

// Recolours the buttons listed in m_likeButtons and m_dislikeButtons without rebuilding the
// header. It runs at the end of each renderHeader and alone when only the rating has changed.
void ArtistPage::renderRatingButtons() {
    const auto &theme = m_deps.ui.theme.theme();
    const int rating = shownRating();
    // Only the wide header stands on its dark glass and forces the light
    // tones; the narrow one keeps the buttons' own colours, which follow
    // the picture under them.
    const QColor faded = ui::theme::faded(theme.onArtwork, kArtist.fadedButton);
    // A liked artist gets the accent colour in both headers; the other two cases depend on what
    // lies behind the button.
    for (components::BaseIconButton *button : m_likeButtons) {
        if (rating == 1) {
            button->setGlyphColor(theme.colors.primary);
        } else if (m_headerForcedDark) {
            button->setGlyphColor(faded);
        } else {
            button->clearGlyphColor();
        }
        // The state is also written as text, since colour alone would not tell a screen reader
        // whether the rating is set.
        button->setAccessibleDescription(rating == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // A disliked artist has no accent: the glyph goes from faded to full strength on the wide
    // header, and takes the surface text colour on the narrow one.
    for (components::BaseIconButton *button : m_dislikeButtons) {
        if (m_headerForcedDark) {
            button->setGlyphColor(rating == -1 ? theme.onArtwork : faded);
        } else if (rating == -1) {
            button->setGlyphColor(theme.colors.onSurface);
        } else {
            button->clearGlyphColor();
        }
        button->setAccessibleDescription(rating == -1 ? QStringLiteral("-1") : QStringLiteral("0"));
    }
}

void ArtistPage::renderHeader() {
    using components::resource_header::WideResourceHeader;
    using components::resource_header::WideResourceHeaderContent;
    auto *header = m_page->header();
    const bool wide = m_page->wide();
    header->setTitleFadesIn(wide);
    const auto &theme = m_deps.ui.theme.theme();
    const std::optional<apple::Artwork> art = artwork();
    // The lists hold plain pointers. They are emptied before the new body is made so that
    // renderRatingButtons reaches only the buttons created below.
    m_likeButtons.clear();
    m_dislikeButtons.clear();
    m_headerForcedDark = wide;
    // In the wide header the buttons stand together at the leading side, with one stretch after
    // them. In the narrow one the stretches lie between them, which spreads them from edge to
    // edge.
    auto makeButtons = [&](QWidget *parent) {
        auto *row = new QWidget(parent);
        auto *layout = ui::marginlessRow(row, kArtist.gap);
        auto *likeButton = new components::FollowIconButton(
            m_deps.ui, [this] { like(); }, ui::theme::faded(theme.onArtwork, kArtist.fadedButton),
            row);
        likeButton->setObjectName(QStringLiteral("artist_like_button"));
        m_likeButtons.push_back(likeButton);
        layout->addWidget(likeButton);
        if (!wide) {
            layout->addStretch(1);
        }
        // The info button is given the name as it is now, so it waits for a model instead of
        // taking the loading text.
        if (m_viewModel) {
            layout->addWidget(new components::InfoIconButton(
                m_deps.ui, name(), m_deps.searchEngine,
                wide ? std::optional<QColor>(ui::theme::faded(theme.onArtwork, kArtist.fadedButton))
                     : std::nullopt,
                row));
        }
        if (!wide) {
            layout->addStretch(1);
        }
        auto *dislikeButton = new components::UnFollowIconButton(
            m_deps.ui, [this] { dislike(); },
            ui::theme::faded(theme.onArtwork, kArtist.fadedButton), row);
        dislikeButton->setObjectName(QStringLiteral("artist_dislike_button"));
        m_dislikeButtons.push_back(dislikeButton);
        layout->addWidget(dislikeButton);
        if (wide) {
            layout->addStretch(1);
        }
        return row;
    };
    auto makeGenres = [&](QWidget *parent) -> QWidget * {
        // Until the artist is loaded: one placeholder pill.
        const std::optional<QStringList> names =
            artist() != nullptr && artist()->attributes
                ? std::optional<QStringList>(artist()->attributes->genreNames)
                : std::nullopt;
        if (m_deps.genres) {
            auto *row = new listening_filter::GenrePillRow(m_deps.ui, names, m_deps.genres, parent);
            row->setTextColor(theme.onArtwork);
            row->setObjectName(QStringLiteral("artist_genres"));
            return row;
        }
        auto *row = new QWidget(parent);
        row->setObjectName(QStringLiteral("artist_genres"));
        auto *layout = ui::marginlessRow(row, kArtist.gap);
        for (const QString &genre : names.value_or(QStringList{})) {
            auto *pill = new components::GenrePill(m_deps.ui, genre, true, {}, false, row);
            pill->setTextColor(theme.onArtwork);
            layout->addWidget(pill);
        }
        layout->addStretch(1);
        return row;
    };
    if (wide) {
        auto *body =
            new WideResourceHeader(m_deps.ui, QStringLiteral("artist_wide_header_artwork"));
        if (m_deps.loader != nullptr) {
            body->setLoader(m_deps.loader);
        }
        body->setArtwork(art ? art->url : std::nullopt, art.value_or(apple::Artwork{}));
        auto *content =
            new WideResourceHeaderContent(m_deps.ui, QStringLiteral("artist_wide_header_title"));
        content->setTitle(name());
        content->description()->addWidget(makeGenres(content));
        const QString note = artist() != nullptr && artist()->attributes &&
                                     artist()->attributes->editorialNotes &&
                                     artist()->attributes->editorialNotes->shortNote
                                 ? *artist()->attributes->editorialNotes->shortNote
                                 : QString();
        // Without a short note neither the gap nor the label is added, so the genres keep no empty
        // space below them.
        if (!note.isEmpty()) {
            content->description()->addSpacing(kArtist.gap);
            auto *label =
                artistPageLabel(note, theme.font(theme.text.bodyMedium), theme.onArtworkMuted,
                                content, QStringLiteral("artist_short_note"));
            // Limits the note to three lines of its own font: a line spacing of 20 allows 60
            // pixels.
            label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * 3);
            content->description()->addWidget(label);
        }
        auto *actions = new QVBoxLayout(content->actions());
        actions->setContentsMargins(0, 0, 0, 0);
        actions->addWidget(makeButtons(content->actions()));
        body->setContent(content);
        header->setBody(body);
    } else {
        const auto [body, image] = resource_songs::makeNarrowResourceBody(
            m_deps.ui, QStringLiteral("artist"), art, m_deps.loader, false);
        auto *card = new QWidget(body);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(kArtist.side, 56 + kArtist.gap, kArtist.side, kArtist.gap);
        column->addWidget(makeGenres(card));
        column->addStretch(1);
        column->addWidget(makeButtons(card));
        // Picture and card share a single grid cell and so overlap at full size. The card was
        // created after the picture, which places its genres and buttons on top.
        auto *stack = new QGridLayout(body);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(image, 0, 0);
        stack->addWidget(card, 0, 0);
        header->setBody(body);
    }
    // The buttons were all created in the same faded tone; this gives the new ones the colours of
    // the current rating.
    renderRatingButtons();
}

// An empty groupId yields a heading without a play button. With a groupId the button is made even
// if no resources are passed.
QWidget *ArtistPage::sectionHeading(const QString &title, const QString &key, QWidget *parent,
                                    int minimumHeight, const QString &groupId,
                                    std::optional<components::ResourceList> resources) {
    const auto &theme = m_deps.ui.theme.theme();
    auto *row = new QWidget(parent);
    row->setMinimumHeight(minimumHeight);
    auto *layout = new QHBoxLayout(row);
    const bool wide = m_page->wide();
    layout->setContentsMargins(kArtist.side, wide ? kArtist.wideSectionAbove : kArtist.gap,
                               kArtist.side, wide ? kArtist.wideSectionBelow : 0);
    ui::theme::TextStyle style = theme.text.titleLarge;
    style.weight = QFont::Bold;
    QLabel *label = artistPageLabel(title, theme.font(style), theme.colors.onSurface, row, key);
    // One line, at the reading edge in either direction.
    label->setWordWrap(false);
    // Latin text in a right-to-left page still starts at the page's
    // reading edge.
    label->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter |
                        (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    layout->addWidget(label, 1);
    if (!groupId.isEmpty()) {
        auto *play = new components::PlayIconButton(m_deps.ui, m_deps.groups, name(), groupId,
                                                    std::move(resources), row);
        play->setObjectName(QStringLiteral("artist_play_") + groupId);
        layout->addWidget(play, 0, Qt::AlignVCenter);
    }
    return row;
}

// The margin lies on both sides: a viewport of 1000 with a margin of 50 leaves 900 for the
// sections.
int ArtistPage::sectionWidth() const {
    const int available = m_page->scrollArea()->viewport()->width();
    return available - 2 * artistSectionMargin(m_page->wide(), available);
}

// Rebuilds the whole column from the current model, so it can run at any time after setup. It also
// records the width, column count and release position that onViewportResized compares against.
void ArtistPage::renderSections() {
    const l10n::CustomLocalization texts;
    m_builtWidth = m_page->scrollArea()->viewport()->width();
    QLayout *layout = m_sections->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const bool wide = m_page->wide();
    const int margin = artistSectionMargin(wide, m_builtWidth);
    layout->setContentsMargins(margin, 0, margin, kArtist.side);
    const apple::Artist *shown = artist();
    // Larger desktop text needs more room before the sections go side by side.
    const double textScale = ui::theme::UiKitRolesB::textScale();
    const int width = sectionWidth();
    // Reset on each build, because the branches below set them only if top songs or a release
    // beside them are actually laid out.
    m_topColumns = 0;
    m_releaseBeside = false;

    // The latest release and the top songs.
    std::vector<apple::SongPtr> topSongs;
    if (shown != nullptr && shown->views && shown->views->topSongs &&
        shown->views->topSongs->data) {
        topSongs = *shown->views->topSongs->data;
    }
    // Only the first entry of the latest-release view is shown; an absent or empty view leaves no
    // release.
    std::optional<apple::Album> latest;
    if (shown != nullptr && shown->views && shown->views->latestRelease &&
        !shown->views->latestRelease->data.empty()) {
        latest = shown->views->latestRelease->data.front();
    }
    // The caller passes the width left for the songs and the minimum for two columns, since both
    // differ when a release takes part of the row.
    auto topSongsSection = [&](QWidget *parent, int minWidth, int available) {
        auto *section = new QWidget(parent);
        auto *column = new QVBoxLayout(section);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(
            sectionHeading(texts.artistTopSongs(), QStringLiteral("artist_top_songs_header"),
                           section, 0, QStringLiteral("artist_top_songs"),
                           components::ResourceList(topSongs.begin(), topSongs.end())));
        auto *lists = new QWidget(section);
        lists->setObjectName(QStringLiteral("artist_top_songs"));
        auto *row = ui::marginlessRow(lists, kArtist.columnGap);
        const int count = static_cast<int>(topSongs.size());
        const bool two = topSongsInTwoColumns(wide, count, available, minWidth, textScale);
        m_topColumns = two ? 2 : 1;
        auto play = [this](const apple::SongPtr &song) { playTopSong(song); };
        if (two) {
            // With 7 songs the first column takes indexes 0 to 3 and the second 4 to 6. The second
            // is also given the offset 4, its place in the whole list.
            const int first = topSongsFirstColumn(count);
            row->addWidget(new ArtistTopSongsColumn(m_deps.ui, m_deps.rows,
                                                    std::vector<apple::SongPtr>(
                                                        topSongs.begin(), topSongs.begin() + first),
                                                    0, true, play, lists),
                           1, Qt::AlignTop);
            row->addWidget(new ArtistTopSongsColumn(m_deps.ui, m_deps.rows,
                                                    std::vector<apple::SongPtr>(
                                                        topSongs.begin() + first, topSongs.end()),
                                                    first, true, play, lists),
                           1, Qt::AlignTop);
        } else {
            row->addWidget(
                new ArtistTopSongsColumn(m_deps.ui, m_deps.rows, topSongs, 0, false, play, lists));
        }
        column->addWidget(lists);
        return section;
    };
    auto releaseGroup = [&](QWidget *parent) {
        auto *group = new QWidget(parent);
        auto *column = new QVBoxLayout(group);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(sectionHeading(texts.artistLatestRelease(),
                                         QStringLiteral("artist_latest_release_header"), group,
                                         kArtist.releaseHeadingHeight));
        column->addWidget(new ArtistLatestReleaseCard(
                              m_deps.ui, *latest,
                              [this](const apple::Album &album) { openAlbum(album); },
                              m_deps.loader, group),
                          0, Qt::AlignLeading | Qt::AlignTop);
        column->addStretch(1);
        return group;
    };
    // A release without songs stands alone, a release with songs goes beside or above them
    // depending on the width, and songs without a release use the full width. With neither,
    // nothing is added here.
    if (latest) {
        if (topSongs.empty()) {
            layout->addWidget(releaseGroup(m_sections));
        } else if (releaseBesideTopSongs(wide, width, textScale)) {
            m_releaseBeside = true;
            auto *row = new QWidget(m_sections);
            auto *rowLayout = ui::marginlessRow(row, kArtist.columnGap);
            QWidget *release = releaseGroup(row);
            // The fixed width makes the songs' share predictable: it is the row less this width
            // and the column gap, as passed to topSongsSection below.
            release->setFixedWidth(kArtist.releaseBesideWidth);
            rowLayout->addWidget(release, 0, Qt::AlignTop);
            rowLayout->addWidget(
                topSongsSection(row, kArtist.twoColumnBesideRelease,
                                width - kArtist.releaseBesideWidth - kArtist.columnGap),
                1, Qt::AlignTop);
            layout->addWidget(row);
        } else {
            layout->addWidget(releaseGroup(m_sections));
            layout->addWidget(topSongsSection(m_sections, kArtist.twoColumnMinWidth, width));
        }
    } else if (!topSongs.empty()) {
        layout->addWidget(topSongsSection(m_sections, kArtist.twoColumnMinWidth, width));
    }

    // Playlists, albums, singles: placeholders until an artist is loaded.
    const bool loaded = shown != nullptr;
    // Handles three situations: before loading, a heading with placeholders; loaded with entries,
    // the real grid; loaded but empty, nothing at all unless shownWhenEmpty asks for the heading.
    auto addGrid = [&](const QString &title, const QString &headingKey, const QString &gridKey,
                       const QString &groupId,
                       std::optional<components::cards::GridResources> resources,
                       bool shownWhenEmpty) {
        if (loaded && resources && resources->empty() && !shownWhenEmpty) {
            return;
        }
        // The play button stays inert until the group is loaded.
        std::optional<components::ResourceList> group;
        if (loaded && resources) {
            group = components::ResourceList(resources->begin(), resources->end());
        }
        layout->addWidget(
            sectionHeading(title, headingKey, m_sections, 0, groupId, std::move(group)));
        if (loaded && resources && resources->empty()) {
            return;
        }
        // Passing no resources, as opposed to an empty list, is what makes the grid show its
        // placeholders.
        layout->addWidget(new components::cards::ResourceSliverGrid(
            m_deps.cards, loaded ? resources : std::nullopt, kArtist.gridPlaceholders, gridKey,
            gridKey, m_sections));
    };
    // Stays an empty list when the loaded artist has no playlists, so addGrid leaves the group out
    // instead of showing placeholders forever.
    components::cards::GridResources playlists;
    if (loaded && shown->relationships && shown->relationships->playlists) {
        for (const apple::Playlist &playlist : shown->relationships->playlists->data) {
            playlists.push_back(std::make_shared<apple::Playlist>(playlist));
        }
    }
    addGrid(texts.artistPl(), QString(), QStringLiteral("artistPlaylists"),
            QStringLiteral("artist_playlist"), loaded ? std::optional(playlists) : std::nullopt,
            false);
    addGrid(texts.artistAlbum(), QStringLiteral("artist_albums_header"),
            QStringLiteral("albumCard"), QStringLiteral("artist_albums"),
            loaded ? std::optional(artistPageResources(shown->multiAlbums())) : std::nullopt,
            false);
    if (!loaded || !shown->singleAlbums().empty()) {
        addGrid(texts.artist_single_albums(), QStringLiteral("artist_singles_header"),
                QStringLiteral("singleAlbumCard"), QStringLiteral("single_albums"),
                loaded ? std::optional(artistPageResources(shown->singleAlbums())) : std::nullopt,
                false);
    }
    // The grids get their heights only now, once all of them are in the column and the width is
    // known.
    fitGrids();
    // Radio and similar artists have no placeholders, so the build ends here until an artist is
    // loaded.
    if (!loaded) {
        return;
    }
    // Radio.
    if (shown->relationships && shown->relationships->station &&
        !shown->relationships->station->data.empty()) {
        layout->addWidget(
            sectionHeading(texts.artistRadio(), QStringLiteral("artist_radio_header"), m_sections));
        // Each tile's handler keeps its own copy of the station, because the tile outlives this
        // loop and may outlive the model. A station without a name borrows the artist's.
        for (const apple::Station &station : shown->relationships->station->data) {
            const QString title =
                station.attributes && station.attributes->name ? *station.attributes->name : name();
            layout->addWidget(new ArtistRelatedTile(
                m_deps.ui, QStringLiteral("artist_station_") + station.id.value_or(QString()),
                station.attributes ? station.attributes->artwork : std::nullopt, title, true,
                [this, station] { playStation(station); }, m_deps.loader, m_sections));
        }
    }
    // Similar artists.
    if (shown->views && shown->views->similarArtists && shown->views->similarArtists->data &&
        !shown->views->similarArtists->data->empty()) {
        layout->addWidget(sectionHeading(texts.artistSimilarArtists(),
                                         QStringLiteral("artist_similar_artists_header"),
                                         m_sections));
        for (const apple::Artist &similar : *shown->views->similarArtists->data) {
            const QString title = similar.attributes && similar.attributes->name
                                      ? *similar.attributes->name
                                      : QString();
            layout->addWidget(new ArtistRelatedTile(
                m_deps.ui, QStringLiteral("artist_similar_") + similar.id.value_or(QString()),
                similar.artwork(), title, false,
                [this, similar] {
                    if (m_deps.home != nullptr) {
                        // The picture and name travel along so that the next page can fill its
                        // header through name() and artwork() before its own load ends. The
                        // storefront is passed on too, which keeps a chain of artist pages in the
                        // same one.
                        base::navigation::ArtistNavigate::open(
                            *m_deps.home,
                            {.id = similar.id,
                             .store = storefront(),
                             .artwork = similar.artworkUrl(),
                             .name = similar.attributes ? similar.attributes->name : std::nullopt});
                    }
                },
                m_deps.loader, m_sections));
        }
    }
}

// A fixed height per grid lets the page do the scrolling. It holds for one width only, so it is
// set again after each build and each resize of the viewport.
void ArtistPage::fitGrids() {
    const int width = sectionWidth();
    for (auto *grid : m_sections->findChildren<components::cards::ResourceSliverGrid *>()) {
        grid->setFixedHeight(grid->heightForWidth(width));
    }
}

bool ArtistPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_page->scrollArea()->viewport() && event->type() == QEvent::Resize) {
        onViewportResized();
    }
    // The event is only observed. Passing it on lets the viewport carry out its resize as usual.
    return QWidget::eventFilter(watched, event);
}

void ArtistPage::onViewportResized() {
    // The grids are refitted before the early return, since their height depends on the width even
    // when no section has to be rebuilt.
    fitGrids();
    const int width = m_page->scrollArea()->viewport()->width();
    if (m_builtWidth < 0 || width == m_builtWidth) {
        return;
    }
    // The layout choices depend on the width: rebuild only when one flips.
    const bool wide = m_page->wide();
    // From here the choices of renderSections are computed again for the new width. A rule changed
    // in one place must change in the other, or a flip is missed or the sections are rebuilt at
    // each resize step.
    const int sections = width - 2 * artistSectionMargin(wide, width);
    const double textScale = ui::theme::UiKitRolesB::textScale();
    const bool beside = releaseBesideTopSongs(wide, sections, textScale);
    // Without a list of top songs the present count is kept, so this value cannot cause a rebuild
    // by itself.
    int columns = m_topColumns;
    if (artist() != nullptr && artist()->views && artist()->views->topSongs &&
        artist()->views->topSongs->data) {
        const int count = static_cast<int>(artist()->views->topSongs->data->size());
        const int minWidth = beside ? kArtist.twoColumnBesideRelease : kArtist.twoColumnMinWidth;
        const int available =
            beside ? sections - kArtist.releaseBesideWidth - kArtist.columnGap : sections;
        // No songs give 0, the value renderSections leaves when it builds no song list. Otherwise
        // the answer is 2 or 1 by the same rule as the build.
        columns = count == 0
                      ? 0
                      : (topSongsInTwoColumns(wide, count, available, minWidth, textScale) ? 2 : 1);
    }
    const int margin = artistSectionMargin(wide, width);
    if (beside != m_releaseBeside || columns != m_topColumns) {
        renderSections();
    } else {
        // With the choices unchanged, only the side margins follow the new width. The width is
        // then recorded here, as renderSections does for itself.
        m_sections->layout()->setContentsMargins(margin, 0, margin, kArtist.side);
        m_builtWidth = width;
    }
}

void ArtistPage::playTopSong(const apple::SongPtr &song) {
    if (m_deps.play == nullptr || artist() == nullptr || !artist()->views ||
        !artist()->views->topSongs || !artist()->views->topSongs->data) {
        return;
    }
    // The queue receives its own copies of the songs, so changes made to them by playback do not
    // reach the page. Null entries are skipped, which can make the queue shorter than the list
    // shown.
    std::vector<apple::SongPtr> copies;
    for (const apple::SongPtr &top : *artist()->views->topSongs->data) {
        if (top) {
            copies.push_back(std::make_shared<apple::Song>(*top));
        }
    }
    // The tapped song is handed over as the page's own object, so its pointer is not among the
    // copies in the queue.
    m_deps.play->playSongs(
        playback::CurrentPlayModel(name(), {.songs = std::move(copies), .sourceId = sourceId()}),
        song);
}

void ArtistPage::playStation(const apple::Station &station) {
    components::cards::StationPlayback *stations = m_deps.cards.stations;
    // A station without an id, or a page without station playback, does nothing and shows no
    // message.
    if (!station.id || stations == nullptr) {
        return;
    }
    const l10n::CustomLocalization texts;
    // Both restrictions end in a message and a return before any request is built, so what is
    // playing stays as it was.
    switch (stations->stationRestriction()) {
    case components::cards::StationRestriction::sharedSession:
        components::CustomSnackBar::showMessage(texts.stationPlaybackUnavailableInSharedSession());
        return;
    case components::cards::StationRestriction::remoteControl:
        components::CustomSnackBar::showMessage(texts.stationPlaybackRequiresLocalDevice());
        return;
    case components::cards::StationRestriction::none:
        break;
    }
    components::cards::StationPlayRequest request;
    request.id = *station.id;
    request.storefront = storefront();
    request.title = station.attributes ? station.attributes->name : std::nullopt;
    request.url = components::cards::stationWebUrl(
        station.attributes ? station.attributes->url : std::nullopt, storefront(), *station.id,
        stations->musicWebHost());
    // Playback is requested first and the player opened after it, so the view comes up with the
    // station already asked for.
    stations->playStation(request);
    stations->openNowPlaying();
}

void ArtistPage::openAlbum(const apple::Album &album) {
    if (m_deps.home == nullptr || !album.id) {
        return;
    }
    // The album itself goes along with its id, so the target page has data at hand from the start.
    base::navigation::AlbumNavigate::open(*m_deps.home, album.id, storefront(), album);
}

} // namespace lirva::app::screens::artist
