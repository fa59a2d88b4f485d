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
#include "app/components/song/list/song_list_model.h"
#include "app/components/song/list/song_row_delegate.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/playback/song_play_port.h"
#include "app/screens/playlist/playlist_start_label.h"
#include "app/screens/playlist/playlist_style.h"
#include "app/ui/page_frame.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/x_theme.h"

#include <QtCore/QEvent>
#include <QtCore/QPropertyAnimation>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QShowEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::playlist {
namespace {

using components::resource_header::ResourceScrollPage;

int playlistPageBaseHeight(QSize window) {
    const bool small = window.width() <= kPlaylist.smallMobileMax;
    const double divisor = small ? kPlaylist.smallMobileDivisor : kPlaylist.divisor;
    return static_cast<int>(window.height() / divisor) + kPlaylist.headerExtra +
           (small ? kPlaylist.smallMobileExtra : 0);
}

int playlistPageHeight(QSize window) {
    return playlistPageBaseHeight(window);
}

// A shared playlist's header has room for the author panel.
int playlistPageSharedHeight(QSize window) {
    return playlistPageBaseHeight(window) + kPlaylist.sharedExtra;
}

bool playlistPageIsShared(const QString &id) {
    return id.startsWith(QStringLiteral("lv.a-"));
}

QLabel *playlistPageLabel(const QString &text, const QFont &font, const QColor &color,
                          QWidget *parent, const QString &key = {}) {
    auto *label = new PlaylistStartLabel(text, parent);
    label->setObjectName(key);
    label->setFont(font);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// Notes are marked up only sometimes; plain text is laid out far more
// cheaply than a rich-text document, at every width the layout tries.
Qt::TextFormat playlistPageNotesFormat(const QString &text) {
    return Qt::mightBeRichText(text) ? Qt::RichText : Qt::PlainText;
}

QColor playlistPageWhite(double alpha) {
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

// The narrow header's picture: the artwork as wide as the header, centred
// over its height, on the artwork's colour; without an image, the colour
// alone under a gradient of it.
class PlaylistNarrowBackground final : public QWidget {
public:
    PlaylistNarrowBackground(ui::UiContext ui, std::optional<apple::Artwork> artwork,
                             components::images::ImageLoader *loader, QWidget *parent)
        : QWidget(parent), m_artwork(std::move(artwork)), m_theme(ui.theme) {
        setObjectName(QStringLiteral("playlist_header_image"));
        m_image = new components::images::MusicImage(ui.theme, this);
        m_image->setSkeletonAllowed(false);
        if (loader != nullptr) {
            m_image->setLoader(loader);
        }
        m_image->setArtwork(m_artwork);
        m_image->setUrlTemplate(m_artwork ? m_artwork->url : std::nullopt);
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        const int edge = std::max(width(), height());
        m_image->setImageWidth(edge);
        m_image->setGeometry((width() - edge) / 2, (height() - edge) / 2, edge, edge);
    }
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), m_artwork && m_artwork->bgColor ? *m_artwork->bgColor
                                                                 : m_theme.colors().surface);
    }

private:
    std::optional<apple::Artwork> m_artwork;
    const ui::theme::CustomTheme &m_theme;
    components::images::MusicImage *m_image = nullptr;
};

// The diagonal shade over the narrow header's picture: the artwork's colour
// (black without one) from 10 % to 60 %, so white text reads on any image.
class PlaylistHeaderShade final : public QWidget {
public:
    PlaylistHeaderShade(QColor colour, QWidget *parent) : QWidget(parent), m_colour(colour) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        QColor from = m_colour;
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

// The loading rows: one painted view of the song rows' shape, not a widget
// per row.
class PlaylistSkeletonRows final : public QWidget {
public:
    PlaylistSkeletonRows(const ui::theme::CustomTheme &theme, QWidget *parent)
        : QWidget(parent), m_theme(theme) {
        setObjectName(QStringLiteral("playlist_skeleton"));
    }

    void setRows(int rows, int rowHeight) {
        m_rows = rows;
        m_rowHeight = rowHeight;
        setFixedHeight(kPlaylist.gap + rows * rowHeight);
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_theme.colors().surfaceContainerHigh);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int edge = m_rowHeight - 2 * kPlaylist.gap;
        const int width = std::min(this->width(), kPlaylist.maxContentWidth);
        for (int row = 0; row < m_rows; ++row) {
            const int top = kPlaylist.gap + row * m_rowHeight;
            if (!event->rect().intersects(QRect(0, top, this->width(), m_rowHeight))) {
                continue;
            }
            const auto mirrored = [this, rtl](QRectF box) {
                return rtl ? QRectF(this->width() - box.right(), box.top(), box.width(),
                                    box.height())
                           : box;
            };
            const double y = top + kPlaylist.gap / 2.0;
            painter.drawRoundedRect(mirrored(QRectF(kPlaylist.gap, y, edge, edge)), 8, 8);
            const double x = kPlaylist.gap * 2 + edge;
            painter.drawRoundedRect(mirrored(QRectF(x, y + edge * 0.2, width * 0.35, 12)), 6, 6);
            painter.drawRoundedRect(mirrored(QRectF(x, y + edge * 0.55, width * 0.22, 10)), 5, 5);
        }
    }

private:
    const ui::theme::CustomTheme &m_theme;
    int m_rows = 0;
    int m_rowHeight = 64;
};

} // namespace

PlaylistDetailPage::PlaylistDetailPage(PlaylistPageDeps deps, PlaylistPageArgs args,
                                       QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)), m_args(std::move(args)) {
    setObjectName(QStringLiteral("playlist_page"));
    if (!m_args.id && m_args.playlist) {
        m_args.id = m_args.playlist->id;
    }
    if (m_args.resources.empty() && m_args.playlist && m_args.playlist->resources) {
        m_args.resources = *m_args.playlist->resources;
    }
    const l10n::CustomLocalization texts;
    if (m_args.playlist && m_args.playlist->attributes && m_args.playlist->attributes->name) {
        m_title = *m_args.playlist->attributes->name;
    } else if (m_args.name) {
        m_title = *m_args.name;
    } else {
        m_title = texts.plDetailLoading();
    }
    setupFrame();
    setupToolbar();
    setupSections();
    m_deps.bloc->listen(
        this, [this](const catalogue::PlaylistDetailState &state) { renderState(state); });
    connect(m_page, &ResourceScrollPage::layoutChanged, this, [this] { renderHeader(); });
    if (m_deps.library) {
        // An add refreshes the library some seconds later: show the check.
        m_deps.library->whenRefreshed(this, [this] {
            if (m_addButton) {
                m_addButton->refresh();
            }
        });
    }
    connect(&m_deps.ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] {
        // The labels made once take the new theme's ink: dark text stayed
        // on the dark page (1.15:1) after a switch.
        const auto &theme = m_deps.ui.theme.theme();
        for (QLabel *label : {m_noTracks, m_notes}) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, theme.colors.onSurface);
            palette.setColor(QPalette::Link, theme.primaryText);
            label->setPalette(palette);
        }
        renderState(m_deps.bloc->state());
    });
    connect(m_page->scrollArea()->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { loadMoreIfNear(); });
    // A page that grew while its end is still in view asks for the next.
    connect(m_page->scrollArea()->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { loadMoreIfNear(); });
    renderState(m_deps.bloc->state());
    auto event = std::make_shared<catalogue::LoadPlaylistDetailEvent>();
    event->id = m_args.id;
    event->store = m_args.store;
    event->resources = m_args.resources;
    event->name = m_args.name;
    event->useCache = true;
    event->playlist = m_args.playlist;
    m_deps.bloc->add(event);
}

PlaylistDetailPage::~PlaylistDetailPage() {
    m_deps.bloc->close();
}

void PlaylistDetailPage::setupFrame() {
    ui::PageFrame frame;
    frame.showAppBar = false;
    frame.insetExpandedContent = false;
    frame.scaffoldKey = QStringLiteral("playlist_page_") + m_args.id.value_or(QString());
    ui::PageFrame::attach(*this, std::move(frame));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const QString id = m_args.id.value_or(QString());
    m_page = new ResourceScrollPage(
        m_deps.ui, QStringLiteral("playlist_detail_list_view_") + id,
        playlistPageIsShared(id) ? &playlistPageSharedHeight : &playlistPageHeight, this);
    column->addWidget(m_page);
}

void PlaylistDetailPage::setupToolbar() {
    auto *header = m_page->header();
    header->setObjectName(QStringLiteral("pl_app_bar_") + m_args.id.value_or(QString()));
    header->setLeading(new components::BackIconButton(m_deps.ui, {}, true));
    header->title()->setText(m_title);
    if (m_args.random) {
        auto *extras = new QWidget(header);
        auto *row = new QHBoxLayout(extras);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(kPlaylist.gap);
        row->addWidget(
            new components::play_buttons::RandomIconButton(m_deps.ui, m_deps.random, true, extras));
        row->addWidget(new components::HomeIconButton(m_deps.ui, extras));
        header->addAction(extras);
    }
    m_actions = new QWidget(header);
    m_actions->setObjectName(QStringLiteral("playlist_actions"));
    auto *row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    header->addAction(m_actions);
}

void PlaylistDetailPage::setupSections() {
    const auto &theme = m_deps.ui.theme.theme();
    QWidget *content = m_page->contentWidget();
    QVBoxLayout *column = m_page->content();
    m_skeleton = new PlaylistSkeletonRows(m_deps.ui.theme, content);
    column->addWidget(m_skeleton);
    m_noTracks = playlistPageLabel(l10n::CustomLocalization().noTracks(),
                                   theme.font(theme.text.headlineMedium), theme.colors.onSurface,
                                   content, QStringLiteral("playlist_no_tracks"));
    m_noTracks->setContentsMargins(kPlaylist.side, kPlaylist.gap, kPlaylist.side, kPlaylist.gap);
    m_noTracks->hide();
    column->addWidget(m_noTracks);
    m_listBox = new QWidget(content);
    auto *row = new QHBoxLayout(m_listBox);
    row->setContentsMargins(0, kPlaylist.gap, 0, 0);
    m_list = new QListView(m_listBox);
    m_list->setObjectName(QStringLiteral("playlist_tracks"));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMaximumWidth(kPlaylist.maxContentWidth);
    m_list->setUniformItemSizes(true);
    m_model =
        new components::song::SongListModel({m_deps.songs, m_deps.songStore, m_deps.host}, m_list);
    m_list->setModel(m_model);
    components::song::SongRowOptions options;
    options.hooks.play = [this](const apple::SongPtr &song) { playSong(song); };
    options.hooks.openArtist = [this](const apple::SongPtr &song) { openSongArtist(song); };
    m_delegate = new components::song::SongRowDelegate(m_deps.ui, m_deps.songs, m_deps.host,
                                                       options, m_list, m_deps.rowArtwork);
    row->addWidget(m_list);
    m_listBox->hide();
    column->addWidget(m_listBox);
    m_notes = playlistPageLabel({}, theme.font(theme.text.bodyMedium), theme.colors.onSurface,
                                content, QStringLiteral("playlist_notes"));
    m_notes->setContentsMargins(kPlaylist.side, kPlaylist.gap, kPlaylist.side, kPlaylist.side);
    m_notes->setMaximumWidth(kPlaylist.maxContentWidth);
    m_notes->hide();
    column->addWidget(m_notes);
    m_stateView = new QWidget(content);
    new QVBoxLayout(m_stateView);
    m_stateView->hide();
    column->addWidget(m_stateView);
    column->addStretch(1);
}

QString PlaylistDetailPage::sourceId() const {
    return m_last && m_last->dataPlaylist && m_last->dataPlaylist->id
               ? *m_last->dataPlaylist->id
               : m_args.id.value_or(QString());
}

QString PlaylistDetailPage::name() const {
    if (m_last && m_last->dataPlaylist && m_last->dataPlaylist->attributes &&
        m_last->dataPlaylist->attributes->name) {
        return *m_last->dataPlaylist->attributes->name;
    }
    return m_title;
}

int PlaylistDetailPage::rowCount() const {
    return m_model->rowCount();
}

int PlaylistDetailPage::rowHeight() const {
    return m_delegate->rowPainter().rowHeight();
}

std::optional<QString> PlaylistDetailPage::libraryGlobalId() const {
    if (!m_deps.library || !m_last || !m_last->dataPlaylist) {
        return std::nullopt;
    }
    // Only the catalogue's own playlists can be added: a library playlist,
    // a shared or generated one, an import or a list made here has no
    // catalogue entry to add.
    const apple::Playlist &playlist = *m_last->dataPlaylist;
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

components::play_buttons::AddResourceButton *PlaylistDetailPage::addButton() const {
    return m_addButton;
}

bool PlaylistDetailPage::shareShown() const {
    return m_shareButton != nullptr;
}

QString PlaylistDetailPage::storeFront() const {
    if (m_args.store && !m_args.store->isEmpty()) {
        return *m_args.store;
    }
    return m_deps.browsingStorefront ? m_deps.browsingStorefront() : QString();
}

bool PlaylistDetailPage::hasPublicLink() const {
    const QString id = sourceId();
    for (const char *prefix : {"pl.", "sp.p-", "lv.a-", "ai.m-"}) {
        if (id.startsWith(QLatin1String(prefix))) {
            return true;
        }
    }
    return false;
}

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

void PlaylistDetailPage::renderState(const catalogue::PlaylistDetailState &state) {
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
    m_stateView->hide();
    m_page->header()->title()->setText(name());
    m_page->header()->title()->setArtwork(artwork());
    renderActions();
    if (m_page->expandedHeight() >= 0) {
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

void PlaylistDetailPage::renderActions() {
    const bool data = m_last.has_value();
    if (data == m_actionsForData && (!data || m_shareButton)) {
        return;
    }
    m_actionsForData = data;
    QLayout *row = m_actions->layout();
    while (QLayoutItem *item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_shareButton = nullptr;
    if (!data) {
        return;
    }
    const QString id = sourceId();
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
        copy.action = [this]() {
            if (!m_last || !m_deps.copyToLibrary) {
                return;
            }
            m_deps.copyToLibrary(this, name(), m_last->songs, sourceId(),
                                 !m_args.resources.empty());
        };
        row->addWidget(new components::BaseIconButton(m_deps.ui, components::Glyph::libraryMusic,
                                                      l10n::CustomLocalization().addToLibrary(),
                                                      copy, m_actions));
    }
    if (!hasPublicLink() && m_last->songs.empty()) {
        return;
    }
    components::ShareLinkRequest request;
    request.text =
        QStringLiteral("Listen ") + name() + QStringLiteral(" with ") + m_deps.productName;
    QPointer<PlaylistDetailPage> self(this);
    request.urlAsync = [self]() -> QCoro::Task<std::optional<QString>> {
        if (!self || !self->m_last || !self->m_deps.shareUrl) {
            co_return std::nullopt;
        }
        const QString browsing =
            self->m_deps.browsingStorefront ? self->m_deps.browsingStorefront() : QString();
        const std::optional<QString> id =
            self->m_last->dataPlaylist ? self->m_last->dataPlaylist->id : std::nullopt;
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
    if (!own.isEmpty() && own != browsing) {
        m_deps.syncPlaylist(*m_last->dataPlaylist, own);
    }
}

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

void PlaylistDetailPage::renderHeader() {
    m_headerSignature = headerSignature();
    m_addButton = nullptr;
    using components::resource_header::WideResourceHeader;
    using components::resource_header::WideResourceHeaderContent;
    auto *header = m_page->header();
    const bool wide = m_page->wide();
    header->setTitleFadesIn(wide);
    const auto &theme = m_deps.ui.theme.theme();
    const std::optional<apple::Artwork> art = artwork();
    const apple::Playlist *playlist =
        m_last && m_last->dataPlaylist ? &*m_last->dataPlaylist : nullptr;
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
    const bool shared = m_last.has_value() && playlistPageIsShared(sourceId());
    const ui::DecoratedTextStyle described =
        ui::XTheme(theme).descriptionTextStyle(art ? &*art : nullptr);
    const QColor onArt = wide ? playlistPageWhite(kPlaylist.wideFactsAlpha) : QColor(Qt::white);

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
        QLabel *label = playlistPageLabel(curator, theme.font(style), Qt::white, parent,
                                          QStringLiteral("playlist_expanded_curator"));
        label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * 2);
        return label;
    };
    auto makeFacts = [&](QWidget *parent) {
        auto *facts = new QWidget(parent);
        auto *row = new QHBoxLayout(facts);
        row->setContentsMargins(0, 0, 0, 0);
        if (const std::optional<QString> globalId = libraryGlobalId()) {
            auto *add = new components::play_buttons::AddResourceButton(m_deps.ui, *globalId,
                                                                        *m_deps.library, facts);
            m_addButton = add;
            row->addWidget(add);
            row->addSpacing(wide ? kPlaylist.gap : kPlaylist.narrowFactsGap);
        }
        // One line each: no height to work out for every width.
        QLabel *dateLabel = playlistPageLabel(date, theme.font(theme.text.bodyMedium), onArt, facts,
                                              QStringLiteral("playlist_last_modified"));
        dateLabel->setWordWrap(false);
        row->addWidget(dateLabel);
        row->addStretch(1);
        QLabel *countLabel = playlistPageLabel(countText(), theme.font(theme.text.bodyMedium),
                                               onArt, facts, QStringLiteral("playlist_song_count"));
        countLabel->setWordWrap(false);
        m_countLabel = countLabel;
        row->addWidget(countLabel);
        return facts;
    };
    auto makePlayButtons = [&](QWidget *parent) {
        // Shuffle first, then play, equally wide.
        auto *buttons = new components::play_buttons::PlayActionButtons(
            m_deps.ui, {.play = [this] { play(false); }, .shuffle = [this] { play(true); }},
            parent);
        buttons->setSongCount(m_last ? std::optional<int>(static_cast<int>(m_last->songs.size()))
                                     : std::nullopt);
        return buttons;
    };

    if (wide) {
        auto *body =
            new WideResourceHeader(m_deps.ui, QStringLiteral("playlist_wide_header_artwork"));
        if (m_deps.loader != nullptr) {
            body->setLoader(m_deps.loader);
        }
        body->setArtwork(art ? art->url : std::nullopt, art.value_or(apple::Artwork{}));
        auto *content =
            new WideResourceHeaderContent(m_deps.ui, QStringLiteral("playlist_wide_header_title"));
        content->setTitle(name());
        if (QWidget *line = makeCurator(content)) {
            content->description()->addWidget(line);
        }
        if (!shortNotes.isEmpty()) {
            content->description()->addSpacing(kPlaylist.gap);
            auto *notes = playlistPageLabel(shortNotes, theme.font(described.style),
                                            playlistPageWhite(kPlaylist.wideDescriptionAlpha),
                                            content, QStringLiteral("playlist_short_notes"));
            notes->setTextFormat(playlistPageNotesFormat(shortNotes));
            content->description()->addWidget(notes);
        }
        auto *actions = new QVBoxLayout(content->actions());
        actions->setContentsMargins(0, 0, 0, 0);
        actions->setSpacing(kPlaylist.gap);
        actions->addWidget(makeFacts(content->actions()));
        if (m_last) {
            actions->addWidget(makePlayButtons(content->actions()));
        }
        body->setContent(content);
        header->setBody(body);
        return;
    }
    auto *body = new QWidget();
    body->setObjectName(QStringLiteral("playlist_narrow_header"));
    auto *background = new PlaylistNarrowBackground(m_deps.ui, art, m_deps.loader, body);
    auto *shade =
        new PlaylistHeaderShade(art && art->bgColor ? *art->bgColor : QColor(Qt::black), body);
    auto *card = new QWidget(body);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(kPlaylist.gap, kPlaylist.toolbarHeight + kPlaylist.gap,
                               kPlaylist.gap, kPlaylist.gap);
    column->setSpacing(4);
    ui::theme::TextStyle titleStyle = theme.text.headlineSmall;
    titleStyle.weight = QFont::Bold;
    auto *title = playlistPageLabel(name(), theme.font(titleStyle), Qt::white, card,
                                    QStringLiteral("playlist_expanded_title"));
    title->setMaximumHeight(QFontMetrics(title->font()).lineSpacing() * 2);
    column->addWidget(title);
    if (QWidget *line = makeCurator(card)) {
        column->addWidget(line, 0, Qt::AlignLeading);
    }
    if (!shortNotes.isEmpty() && m_page->windowSize().width() > kPlaylist.smallMobileMax) {
        column->addSpacing(kPlaylist.gap - 4);
        auto *notes = playlistPageLabel(shortNotes, theme.font(described.style), Qt::white, card,
                                        QStringLiteral("playlist_short_notes"));
        notes->setTextFormat(playlistPageNotesFormat(shortNotes));
        notes->setMaximumHeight(QFontMetrics(notes->font()).lineSpacing() * 3);
        column->addWidget(notes);
    }
    column->addStretch(1);
    column->addWidget(makeFacts(card));
    if (m_last) {
        column->addWidget(makePlayButtons(card));
    }
    auto *stack = new QGridLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(background, 0, 0);
    stack->addWidget(shade, 0, 0);
    stack->addWidget(card, 0, 0);
    header->setBody(body);
}

void PlaylistDetailPage::renderTracks() {
    if (!m_last) {
        const int rows = m_page->windowSize().width() >= kPlaylist.desktopFrom
                             ? kPlaylist.skeletonRowsDesktop
                             : kPlaylist.skeletonRowsNarrow;
        if (rows != m_skeletonRows) {
            m_skeletonRows = rows;
            static_cast<PlaylistSkeletonRows *>(m_skeleton)->setRows(rows, rowHeight());
        }
        m_skeleton->show();
        m_listBox->hide();
        m_noTracks->hide();
        m_shownSongs.clear();
        m_model->setSongs({});
        return;
    }
    m_skeleton->hide();
    const std::vector<apple::SongPtr> &songs = m_last->songs;
    if (songs.empty()) {
        m_noTracks->show();
        m_listBox->hide();
        m_shownSongs.clear();
        m_model->setSongs({});
        return;
    }
    m_noTracks->hide();
    // A playlist that grew by a page keeps its rows (and the scroll): only
    // the new groups are appended.
    const bool grown = !m_shownSongs.empty() && songs.size() > m_shownSongs.size() &&
                       std::equal(m_shownSongs.begin(), m_shownSongs.end(), songs.begin());
    if (songs == m_shownSongs) {
        return;
    }
    const std::vector<apple::SongIsrcGroup> groups = apple::groupSongsByIsrc(songs);
    std::vector<components::song::SongListEntry> entries;
    if (grown && int(groups.size()) >= m_model->rowCount()) {
        for (std::size_t index = std::size_t(m_model->rowCount()); index < groups.size(); ++index) {
            entries.push_back({groups[index].song, groups[index].count});
        }
        m_model->appendSongs(std::move(entries));
    } else {
        entries.reserve(groups.size());
        for (const apple::SongIsrcGroup &group : groups) {
            entries.push_back({group.song, group.count});
        }
        m_model->setSongs(std::move(entries));
    }
    m_shownSongs = songs;
    m_list->setFixedHeight(m_model->rowCount() * rowHeight());
    m_listBox->show();
}

void PlaylistDetailPage::renderNotes() {
    const std::optional<apple::PlaylistAttributes> attributes =
        m_last && m_last->dataPlaylist ? m_last->dataPlaylist->attributes : std::nullopt;
    const QString standard =
        attributes && attributes->description && attributes->description->standard
            ? *attributes->description->standard
            : QString();
    m_notes->setTextFormat(playlistPageNotesFormat(standard));
    m_notes->setText(standard);
    m_notes->setVisible(!standard.isEmpty());
}

void PlaylistDetailPage::showEmpty() {
    m_skeleton->hide();
    m_listBox->hide();
    m_noTracks->hide();
    m_notes->hide();
    QLayout *layout = m_stateView->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto *bar = new QWidget(m_stateView);
    auto *row = new QHBoxLayout(bar);
    row->addWidget(new components::BackIconButton(m_deps.ui, {}, false, true, bar));
    row->addStretch(1);
    layout->addWidget(bar);
    layout->addWidget(new components::cards::Empty(m_deps.ui, QStringLiteral("404"),
                                                   components::Glyph::queueMusic, m_stateView));
    m_stateView->show();
}

void PlaylistDetailPage::showError(const std::exception_ptr &error) {
    Q_UNUSED(error);
    m_skeleton->hide();
    m_listBox->hide();
    m_noTracks->hide();
    m_notes->hide();
    QLayout *layout = m_stateView->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto *bar = new QWidget(m_stateView);
    auto *row = new QHBoxLayout(bar);
    row->addWidget(new components::BackIconButton(m_deps.ui, {}, false, true, bar));
    row->addStretch(1);
    layout->addWidget(bar);
    // The cause is in the log; the user reads the plain sentence.
    layout->addWidget(components::errorStatePanel(
        m_deps.ui, l10n::CustomLocalization().errorHttp(), [this] { reload(true); }, m_stateView));
    m_stateView->show();
}

void PlaylistDetailPage::reload(bool useCache) {
    m_deps.bloc->add(std::make_shared<catalogue::PlaylistDetailEvent>());
    auto event = std::make_shared<catalogue::LoadPlaylistDetailEvent>();
    event->id = m_args.id;
    event->store = m_args.store;
    event->resources = m_args.resources;
    event->name = name();
    event->useCache = useCache;
    event->playlist = m_args.playlist;
    m_deps.bloc->add(event);
}

void PlaylistDetailPage::loadMoreIfNear() {
    if (!m_deps.bloc->hasMoreTracks() || !m_listBox->isVisible()) {
        return;
    }
    QScrollBar *bar = m_page->scrollArea()->verticalScrollBar();
    const int listEnd = m_list->mapTo(m_page->contentWidget(), QPoint(0, m_list->height())).y();
    const int viewEnd = bar->value() + m_page->scrollArea()->viewport()->height();
    if (listEnd - viewEnd <= kPlaylist.pagingMarginRows * rowHeight()) {
        m_deps.bloc->add(std::make_shared<catalogue::LoadMorePlaylistTracksEvent>());
    }
}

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

void PlaylistDetailPage::play(bool shuffle) {
    if (!m_last || m_last->songs.empty() || m_deps.play == nullptr) {
        return;
    }
    std::vector<apple::SongPtr> songs = m_last->songs;
    std::vector<std::shared_ptr<const apple::Resource>> resources;
    if (m_last->dataPlaylist && m_last->dataPlaylist->resources) {
        resources = *m_last->dataPlaylist->resources;
    }
    apple::SongPtr first = songs.front();
    m_deps.play->playSongs(
        playback::CurrentPlayModel(
            name(), {.songs = std::move(songs), .sourceId = sourceId(), .resources = resources}),
        std::move(first), {.shuffle = shuffle, .openNowPlaying = true});
}

void PlaylistDetailPage::goToSong(const QString &isrcKey) {
    if (!m_last) {
        return;
    }
    const std::vector<apple::SongIsrcGroup> groups = apple::groupSongsByIsrc(m_last->songs);
    for (std::size_t index = 0; index < groups.size(); ++index) {
        const apple::SongPtr &song = groups[index].song;
        if (song && song->isrcKey() == isrcKey) {
            QScrollBar *bar = m_page->scrollArea()->verticalScrollBar();
            const int target = m_list->mapTo(m_page->contentWidget(), QPoint(0, 0)).y() +
                               static_cast<int>(index) * rowHeight() -
                               m_page->header()->minimumExtent();
            auto *animation = new QPropertyAnimation(bar, "value", this);
            animation->setDuration(kPlaylist.scrollToSongMs);
            animation->setEasingCurve(QEasingCurve::Linear);
            animation->setEndValue(std::clamp(target, 0, bar->maximum()));
            animation->start(QAbstractAnimation::DeleteWhenStopped);
            return;
        }
    }
}

void PlaylistDetailPage::openSongArtist(const apple::SongPtr &song) {
    const std::optional<QString> id = song ? song->artistId() : std::nullopt;
    if (!id || id->isEmpty() || m_deps.home == nullptr) {
        return;
    }
    base::navigation::ArtistNavigate::open(
        *m_deps.home, {.id = id,
                       .store = std::nullopt,
                       .artwork = std::nullopt,
                       .name = song->attributes ? song->attributes->artistName : std::nullopt});
}

void PlaylistDetailPage::openAuthor(bool likes) {
    if (m_deps.home == nullptr) {
        return;
    }
    base::navigation::PlaylistAuthorNavigate::open(*m_deps.home, likes, sourceId(), storeFront());
}

} // namespace lirva::app::screens::playlist
