/*
 * Makes the cards for the album and playlist results of a search. Album cards come from the
 * factory passed in, which is held by reference and so has to outlive this one. Playlist cards are
 * artwork tiles, put inside a clickable wrapper when there is a playlist to open and a callback to
 * open it with.
 */
#include "app/screens/search/search_card_factory.h"

#include "app/apple/playlist/playlist.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::search {
namespace {

// A tile that opens its playlist.
class SearchPlaylistTile final : public QWidget {
public:
    SearchPlaylistTile(QWidget *tile, std::function<void()> open, QWidget *parent)
        : QWidget(parent), m_open(std::move(open)) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        tile->setParent(this);
        // The tile lets mouse events through, so that clicks on the artwork reach this wrapper's
        // own handler.
        tile->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(tile);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // The button has to come up inside the tile: dragging off it before letting go cancels the
        // click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            m_open) {
            m_open();
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_open) {
            m_open();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> m_open;
};

} // namespace

SearchCardFactory::SearchCardFactory(components::cards::ResourceCardFactory &albums,
                                     const core::theme::CustomTheme &theme,
                                     OpenPlaylist openPlaylist,
                                     components::images::ImageLoader *loader)
    : m_albums(albums), m_tiles(theme, loader), m_openPlaylist(std::move(openPlaylist)) {}

QWidget *SearchCardFactory::albumCard(const apple::Album &album, qreal width, QWidget *parent) {
    return m_albums.albumCard(album, width, parent);
}

QWidget *SearchCardFactory::playlistCard(const apple::Playlist *playlist, const QString &option,
                                         qreal width, QWidget *parent) {
    QWidget *tile = m_tiles.playlistCard(playlist, option, width, parent);
    // A cell without a playlist, or a factory without a callback, stays a plain tile that takes
    // neither clicks nor focus.
    if (playlist == nullptr || !m_openPlaylist) {
        return tile;
    }
    // The playlist and the callback are captured by value: a click comes long after this call,
    // when the caller's pointer may no longer be valid.
    const apple::Playlist copy = *playlist;
    OpenPlaylist open = m_openPlaylist;
    return new SearchPlaylistTile(
        tile, [open, copy]() { open(copy); }, parent);
}

} // namespace lirva::app::screens::search
