/*
 * Builds the artist row and the small rating mark used beside artist names. The card is driven by
 * its bloc: each state goes through renderState, which discards the old body and builds a
 * placeholder, an error panel or the full row. Taps on the badge and swipes only send rating
 * events to the bloc, so the row changes when a new state comes back, not at the tap itself.
 * Ratings shown here are read from the bloc's provider, while the artist's name, picture and
 * counts come from the view model.
 */
#include "app/screens/artist/artist_card.h"

#include "app/apple/artist/artist_relationships.h"
#include "app/catalogue/artist_bloc.h"
#include "app/catalogue/artist_provider.h"
#include "app/components/apple_interactive_surface.h"
#include "app/components/glyph.h"
#include "app/components/icon_buttons.h"
#include "app/components/images/music_image.h"
#include "app/components/lirva_icon.h"
#include "app/components/slidable_wrapper.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/artist/artist_style.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"
#include "app/ui/x_theme.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::artist {
namespace {

// The glyph takes its size from QFontInfo rather than from the font itself, because
// QFont::pixelSize gives -1 for a font set in points. The icon and text thus stay the same height
// in either case.
QWidget *artistCardCount(ui::UiContext ui, components::Glyph glyph, const QString &text,
                         QWidget *parent) {
    const auto &theme = ui.theme.theme();
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(4, 0, 0, 0);
    row->setSpacing(4);
    const QFont font = theme.font(theme.text.bodySmall);
    row->addWidget(new components::LirvaIcon(glyph, QFontInfo(font).pixelSize(), theme.hint, box));
    auto *label = new QLabel(text, box);
    label->setFont(font);
    ui::setTextColor(*label, theme.hint);
    row->addWidget(label);
    return box;
}

} // namespace

// The provider is held by reference and read again on refresh, so it must outlive this widget.
ArtistRatingIcon::ArtistRatingIcon(ui::UiContext ui, QString artistId, int size,
                                   const catalogue::ArtistProvider &provider, QWidget *parent)
    : QWidget(parent)
    , m_ui(ui)
    , m_artistId(std::move(artistId))
    , m_size(size)
    , m_provider(provider) {
    setObjectName(QStringLiteral("artist_rating_icon"));
    refresh();
}

void ArtistRatingIcon::refresh() {
    // An empty id counts as unrated without asking the provider.
    m_rating = m_artistId.isEmpty() ? 0 : m_provider.getRating(m_artistId);
    const bool shown = m_rating == 1 || m_rating == -1;
    // The mark and a gap of 4 at its trailing side; nothing at all unrated.
    setFixedSize(shown ? QSize(m_size + 4, m_size) : QSize(0, 0));
    // Going from 1 to -1 keeps the size, so no resize would cause a repaint; this call makes sure
    // the new glyph is drawn.
    update();
}

void ArtistRatingIcon::paintEvent(QPaintEvent *) {
    if (m_rating != 1 && m_rating != -1) {
        return;
    }
    QPainter painter(this);
    const QColor color =
        m_rating == 1 ? m_ui.theme.colors().primary : m_ui.theme.colors().onSurface;
    // In a right-to-left layout the gap falls on the left. With a size of 16 the widget is 20
    // wide, and the glyph covers x 0 to 15 or, mirrored, 4 to 19.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect box(rtl ? 4 : 0, 0, m_size, m_size);
    components::paintGlyph(
        painter, QRectF(box),
        m_rating == 1 ? components::Glyph::followArtist : components::Glyph::unfollowArtist, color);
}

// The column layout has to exist before the first renderState, since both the body and the error
// panel are added through layout(). Listening starts before the load event is sent, so that no
// state it causes is missed.
ArtistCard::ArtistCard(Deps deps, std::optional<apple::Artist> artist, bool inRatingList,
                       QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)), m_inRatingList(inRatingList) {
    if (artist && artist->id) {
        setObjectName(*artist->id);
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_deps.bloc->listen(this, [this](const catalogue::ArtistState &state) { renderState(state); });
    renderState(m_deps.bloc->state());
    // A rated-list row that was given an artist relies on the state its bloc already holds. A row
    // without an artist sends the event even in the rated list, with no id.
    if (!(inRatingList && artist)) {
        m_deps.bloc->add(std::make_shared<catalogue::LoadArtistEvent>(
            artist ? artist->id : std::nullopt, std::nullopt, true, false));
    }
}

ArtistCard::~ArtistCard() {
    // The bloc arrives as a shared pointer but is closed here, so it must not serve another widget
    // that lives longer than this card.
    m_deps.bloc->close();
}

// Returns 0 while the bloc has no artist data or the artist has no id, so a swipe in those states
// starts from unrated.
int ArtistCard::storedRating() const {
    const auto &data = m_deps.bloc->data();
    return data && data->id ? m_deps.bloc->provider().getRating(data->id) : 0;
}

void ArtistCard::follow() {
    // The target is worked out from the rating stored at the moment of the swipe, not from the one
    // the row was built with.
    m_deps.bloc->add(std::make_shared<catalogue::RatingArtistEvent>(
        catalogue::artistLikeTarget(storedRating())));
}

void ArtistCard::unfollow() {
    m_deps.bloc->add(std::make_shared<catalogue::RatingArtistEvent>(
        catalogue::artistDislikeTarget(storedRating())));
}

void ArtistCard::clearRating() {
    m_deps.bloc->add(std::make_shared<catalogue::RatingArtistEvent>(0));
}

QString ArtistCard::albumCountText() const {
    return m_albums;
}

QString ArtistCard::playlistCountText() const {
    return m_playlists;
}

void ArtistCard::clearBody() {
    if (m_body != nullptr) {
        // Its badge may be running the tap that led here: it goes later, but
        // leaves the row at once.
        m_body->hide();
        // Detaching takes the old body out of the layout before the new one is added. With m_body
        // set to null, a second call does nothing.
        m_body->setParent(nullptr);
        m_body->deleteLater();
        m_body = nullptr;
    }
}

void ArtistCard::renderState(const catalogue::ArtistState &state) {
    clearBody();
    switch (state.status()) {
    case bloc::QvStateStatus::loading:
    case bloc::QvStateStatus::empty:
        // An empty view model has no artist, which leads renderBody to its placeholder branch.
        renderBody({});
        return;
    case bloc::QvStateStatus::error:
        m_body = components::errorStatePanel(m_deps.ui, l10n::CustomLocalization().errorHttp(), {},
                                             this);
        layout()->addWidget(m_body);
        return;
    case bloc::QvStateStatus::data:
        renderBody(*state.data());
        return;
    }
}

void ArtistCard::renderBody(const catalogue::ArtistViewModel &model) {
    const auto &theme = m_deps.ui.theme.theme();
    const std::optional<apple::Artist> &artist = model.artist;
    // Both an id and a name are required: the tap needs the first and the label the second. The
    // dereferences below depend on this check.
    const bool complete = artist && artist->id && artist->attributes && artist->attributes->name;
    m_albums.clear();
    m_playlists.clear();
    auto *body = new QWidget(this);
    const int rowHeight = static_cast<int>(ui::XTheme(theme).songCardHeight(1.0)) + 2 * kArtist.gap;
    // The minimum height is set before the placeholder branch returns, so an unloaded row reserves
    // the same minimum space as a loaded one.
    body->setMinimumHeight(rowHeight);
    m_body = body;
    layout()->addWidget(body);
    if (!complete) {
        // The placeholder row while there is no artist to show.
        body->setObjectName(QStringLiteral("artist_card_placeholder"));
        return;
    }
    auto *surface = new components::AppleInteractiveSurface(m_deps.ui, body);
    surface->setCursor(Qt::PointingHandCursor);
    surface->setSemanticLabel(*artist->attributes->name);
    // The id is copied into the tap handler because the model is only a reference for the length
    // of this call.
    const QString id = *artist->id;
    surface->setOnTap([this, id]() {
        if (m_deps.openArtist) {
            m_deps.openArtist(id);
        }
    });
    auto *content = new QWidget(surface);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(kArtist.side, kArtist.gap, kArtist.gap, kArtist.gap);
    row->setSpacing(kArtist.releaseGap);
    auto *image = new components::images::MusicImage(m_deps.ui.theme, content);
    if (m_deps.loader != nullptr) {
        image->setLoader(m_deps.loader);
    }
    const std::optional<apple::Artwork> artwork = artist->artwork();
    image->setCornerRadius(kArtist.tileArtworkRadius);
    image->setArtwork(artwork);
    image->setUrlTemplate(artwork ? artwork->url : std::nullopt);
    image->setImageWidth(kArtist.tileArtwork);
    image->setFixedSize(kArtist.tileArtwork, kArtist.tileArtwork);
    row->addWidget(image);
    auto *texts = new QVBoxLayout();
    auto *name = new QLabel(*artist->attributes->name, content);
    name->setObjectName(QStringLiteral("artist_card_name"));
    name->setFont(theme.font(theme.text.titleSmall));
    texts->addWidget(name);
    if (!m_inRatingList && artist->relationships) {
        auto *counts = new QHBoxLayout();
        counts->setSpacing(kArtist.gap);
        if (artist->relationships->albums && !artist->relationships->albums->data.empty()) {
            const auto &albums = *artist->relationships->albums;
            // The plus shows that another page of albums follows the loaded ones: 25 loaded albums
            // with a next page read "25 +".
            m_albums = QString::number(albums.data.size()) + QLatin1Char(' ') +
                       (albums.next ? QStringLiteral("+") : QString());
            counts->addWidget(
                artistCardCount(m_deps.ui, components::Glyph::album, m_albums, content));
        }
        if (artist->relationships->playlists && !artist->relationships->playlists->data.empty()) {
            m_playlists =
                QString::number(artist->relationships->playlists->data.size()) + QLatin1Char(' ');
            counts->addWidget(
                artistCardCount(m_deps.ui, components::Glyph::queueMusic, m_playlists, content));
        }
        counts->addStretch(1);
        texts->addLayout(counts);
    }
    row->addLayout(texts, 1);
    // The badge: the stored rating, whose tap clears it.
    const int rating = m_deps.bloc->provider().getRating(id);
    if (rating == 1) {
        auto *badge = new components::FollowIconButton(
            m_deps.ui, [this] { clearRating(); }, theme.colors.primary, content);
        badge->setObjectName(QStringLiteral("artist_card_badge"));
        row->addWidget(badge);
    } else if (rating == -1) {
        auto *badge = new components::UnFollowIconButton(
            m_deps.ui, [this] { clearRating(); }, theme.colors.onSurface, content);
        badge->setObjectName(QStringLiteral("artist_card_badge"));
        row->addWidget(badge);
    }
    surface->setChild(content);
    // An empty alignment lets the content fill the surface's whole cell. It must follow setChild,
    // because the layout can align only a widget it already holds.
    surface->layout()->setAlignment(content, Qt::Alignment());
    components::SlidableHandlers handlers;
    handlers.follow = [this] { follow(); };
    handlers.unfollow = [this] { unfollow(); };
    auto *slidable = new components::SlidableWrapper(m_deps.ui, surface, std::move(handlers), body);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(slidable);
}

} // namespace lirva::app::screens::artist
