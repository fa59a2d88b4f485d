#pragma once

#include "app/apple/common/resource_values.h"
#include "app/apple/song/song.h"
#include "app/components/resource_header/collapsing_resource_header.h"
#include "app/components/resource_header/wide_resource_header.h"
#include "app/ui/ui_context.h"
#include "router/base_router_delegate.h"

#include <QtCore/QString>

#include <functional>
#include <initializer_list>
#include <optional>

#include <QtGui/QColor>
#include <QtGui/QFont>

class QLabel;
class QLayout;
class QVBoxLayout;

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
// The wide header's short notes `notes` for `text`, `gap` under the lines
// before them.
void addWideResourceNotes(const WideResourceBody &wide, QLabel *notes, const QString &text,
                          int gap);
// The wide header's facts (and the play buttons under them) in its
// actions column, `gap` apart; then the body takes its content and the
// header the body.
void finishWideResourceBody(components::resource_header::CollapsingResourceHeader *header,
                            const WideResourceBody &wide, QWidget *facts, QWidget *playButtons,
                            int gap);

// The narrow header's body `<keyPrefix>_narrow_header` and its picture
// `<keyPrefix>_header_image` (see `makeResourceHeaderPicture`).
struct NarrowResourceBody {
    QWidget *body = nullptr;
    QWidget *picture = nullptr;
};
NarrowResourceBody makeNarrowResourceBody(ui::UiContext ui, const QString &keyPrefix,
                                          std::optional<apple::Artwork> artwork,
                                          components::images::ImageLoader *loader,
                                          bool paintsGround);

// The narrow header's picture `key`: the artwork as a square as wide as
// the header, centred over its height (cover). With `paintsGround` the
// artwork's colour (the surface without one) lies under it, for a picture
// still loading or none at all.
QWidget *makeResourceHeaderPicture(ui::UiContext ui, const QString &key,
                                   std::optional<apple::Artwork> artwork,
                                   components::images::ImageLoader *loader, bool paintsGround,
                                   QWidget *parent);
// The narrow header's short notes `notes` for `text`: three lines at most.
void addNarrowResourceNotes(QVBoxLayout *column, QLabel *notes, const QString &text);
// The narrow header's column ends with the facts and the play pair (when
// there is one) at its foot.
void endNarrowResourceColumn(QVBoxLayout *column, QWidget *facts, QWidget *playButtons);
// The narrow header's `layers` fill its body one over the other, the first
// lowest.
void stackResourceLayers(QWidget *body, std::initializer_list<QWidget *> layers);

// Deletes the widgets a layout holds and empties it.
void clearResourceLayout(QLayout *layout);

// A row's artist line: the song's artist page, when the song names one.
void openResourceSongArtist(router::BaseRouterDelegate *home, const apple::SongPtr &song);

} // namespace lirva::app::screens::resource_songs
