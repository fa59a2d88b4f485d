#pragma once

#include "app/apple/common/resource_values.h"
#include "app/apple/song/song.h"
#include "app/ui/ui_context.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

class QColor;
class QFont;
class QLabel;
class QLayout;
class QVBoxLayout;
class QWidget;

namespace lirva::router {
class BaseRouterDelegate;
}
namespace lirva::app::components::images {
class ImageLoader;
}
namespace lirva::app::components::resource_header {
class WideResourceHeader;
class WideResourceHeaderContent;
} // namespace lirva::app::components::resource_header

// What the album, playlist and artist pages build alike around their
// collapsing header.
namespace lirva::app::screens::resource_songs {

// The page's frame: it draws its own bar (the collapsing header) right
// beside the navigation, without the mini player's inset. Returns the
// page's column, without margins.
QVBoxLayout *attachResourcePageFrame(QWidget &page, const QString &scaffoldKey);

// `label` named `key`, in `font` and `color`, its words wrapped.
QLabel *inkResourceLabel(QLabel *label, const QString &key, const QFont &font, const QColor &color);

// Notes are marked up only sometimes; plain text is laid out far more
// cheaply than a rich-text document, at every width the layout tries.
[[nodiscard]] Qt::TextFormat resourceNotesFormat(const QString &text);

// Shuffle first, then play, equally wide; `count` songs (none: not loaded).
QWidget *makeResourcePlayButtons(ui::UiContext ui, std::function<void(bool shuffle)> play,
                                 std::optional<int> count, QWidget *parent);

// The wide header's body over the artwork, and its column of texts with
// the title, for the page to fill.
struct WideResourceBody {
    components::resource_header::WideResourceHeader *body = nullptr;
    components::resource_header::WideResourceHeaderContent *content = nullptr;
};
WideResourceBody makeWideResourceBody(ui::UiContext ui, const QString &keyPrefix,
                                      components::images::ImageLoader *loader,
                                      const std::optional<apple::Artwork> &art,
                                      const QString &title);
// The wide header's facts (and the play buttons under them) in its
// actions column, `gap` apart; then the body takes its content.
void finishWideResourceBody(const WideResourceBody &wide, QWidget *facts, QWidget *playButtons,
                            int gap);

// Deletes the widgets a layout holds and empties it.
void clearResourceLayout(QLayout *layout);

// A row's artist line: the song's artist page, when the song names one.
void openResourceSongArtist(router::BaseRouterDelegate *home, const apple::SongPtr &song);

} // namespace lirva::app::screens::resource_songs
