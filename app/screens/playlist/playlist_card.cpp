#include "app/screens/playlist/playlist_card.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/images/music_image.h"
#include "app/core/theme/custom_theme.h"
#include "app/screens/playlist/playlist_style.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::playlist {
namespace {

// The title's skeleton bar while the slot has no playlist.
class PlaylistCardSkeletonTitle final : public QWidget {
public:
    PlaylistCardSkeletonTitle(const core::theme::CustomTheme &theme, int width, int height,
                              QWidget *parent)
        : QWidget(parent), m_theme(theme) {
        setObjectName(QStringLiteral("playlist_card_skeleton_title"));
        setFixedSize(width, height);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_theme.colors().surfaceContainerHigh);
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }

private:
    const core::theme::CustomTheme &m_theme;
};

} // namespace

PlaylistCard::PlaylistCard(core::ui::UiContext ui, std::optional<apple::Playlist> playlist,
                           qreal edge, OpenPlaylist open, components::images::ImageLoader *loader,
                           QWidget *parent)
    : QWidget(parent) {
    const auto &theme = ui.theme.theme();
    const std::optional<apple::PlaylistAttributes> attributes =
        playlist ? playlist->attributes : std::nullopt;
    const QString name = attributes && attributes->name ? *attributes->name : QString();
    setObjectName(playlist && playlist->id ? *playlist->id : QString());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *surface = new components::AppleInteractiveSurface(ui, this);
    surface->setSemanticLabel(name);
    surface->setCornerRadius(kPlaylist.tileRadius);
    surface->setCursor(Qt::PointingHandCursor);
    if (playlist && open) {
        surface->setOnTap([open, tapped = *playlist]() { open(tapped); });
    }
    column->addWidget(surface);
    auto *body = new QWidget(surface);
    auto *stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    const int side = static_cast<int>(edge);
    auto *art = new QWidget(body);
    art->setFixedSize(side, side);
    auto *image = new components::images::MusicImage(ui.theme, art);
    image->setCornerRadius(kPlaylist.tileArtworkRadius);
    if (loader != nullptr) {
        image->setLoader(loader);
    }
    const std::optional<apple::Artwork> artwork = attributes ? attributes->artwork : std::nullopt;
    image->setSkeletonAllowed(!playlist.has_value());
    image->setArtwork(artwork);
    image->setUrlTemplate(artwork ? artwork->url : std::nullopt);
    image->setImageWidth(edge);
    image->setGeometry(0, 0, side, side);
    stack->addWidget(art);
    const QFont font = theme.font(theme.text.titleSmall);
    const int line = QFontMetrics(font).lineSpacing();
    if (!playlist) {
        stack->addWidget(new PlaylistCardSkeletonTitle(ui.theme, side, line, body), 0,
                         Qt::AlignHCenter);
    } else {
        // The break keeps every title two lines tall.
        auto *title = new QLabel(name + QLatin1Char('\n'), body);
        title->setObjectName(QStringLiteral("playlist_card_name"));
        title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        title->setWordWrap(true);
        title->setFont(font);
        title->setFixedWidth(side);
        title->setFixedHeight(line * 2);
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, theme.colors.onSurface);
        title->setPalette(palette);
        stack->addWidget(title);
    }
    stack->addStretch(1);
    surface->setChild(body);
}

QString PlaylistCard::title() const {
    const auto *label = findChild<QLabel *>(QStringLiteral("playlist_card_name"));
    return label != nullptr ? label->text().trimmed() : QString();
}

PlaylistCardFactory::PlaylistCardFactory(core::ui::UiContext ui, PlaylistCard::OpenPlaylist open,
                                         components::images::ImageLoader *loader,
                                         components::cards::ResourceCardFactory *albums)
    : m_ui(ui)
    , m_open(std::move(open))
    , m_loader(loader)
    , m_albums(albums)
    , m_tiles(ui.theme, loader) {}

QWidget *PlaylistCardFactory::albumCard(const apple::Album &album, qreal width, QWidget *parent) {
    return m_albums != nullptr ? m_albums->albumCard(album, width, parent)
                               : m_tiles.albumCard(album, width, parent);
}

QWidget *PlaylistCardFactory::playlistCard(const apple::Playlist *playlist, const QString &,
                                           qreal width, QWidget *parent) {
    return new PlaylistCard(
        m_ui, playlist != nullptr ? std::optional<apple::Playlist>(*playlist) : std::nullopt, width,
        m_open, m_loader, parent);
}

} // namespace lirva::app::screens::playlist
