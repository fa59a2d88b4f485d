/*
 * Builds one centred row with an artist's name, optionally led by a rating mark and optionally
 * held in a tappable surface. The constructor does all of this once from the given Params, and
 * nothing here follows later changes of them. paramsFromSong fills Params from a song and leaves
 * the mode, tap, shadow and mark maker at their defaults for the caller to set.
 */
#include "app/components/song/card/artist_name.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/cards/resource_lines.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_styles_c.h"
#include "app/ui/x_theme.h"

#include <QtWidgets/QHBoxLayout>

namespace lirva::app::components::song {

namespace kit = ui::theme::kit;

ArtistName::ArtistName(ui::UiContext ui, Params params, QWidget *parent)
    : QWidget(parent), params_(std::move(params)) {
    setObjectName(QStringLiteral("artist_name"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The parent of the mark and the name: this view without a tap, else an inner widget held by
    // the surface.
    QWidget *rowHost = this;
    if (params_.onTap) {
        auto *surface = new AppleInteractiveSurface(ui, this);
        surface->setOnTap(params_.onTap);
        surface->setSemanticLabel(params_.name);
        outer->addWidget(surface, 0, Qt::AlignCenter);
        rowHost = new QWidget;
        surface->setChild(rowHost);
    }
    // Without a tap the row is this view's own layout.
    QHBoxLayout *row = rowHost == this ? outer : new QHBoxLayout(rowHost);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kit::swipe.labelGap);
    // The mark needs both an artist id and a maker. A maker may also return null, and the row then
    // starts with the name.
    if (params_.artistId && params_.ratingMark) {
        if (QWidget *mark = params_.ratingMark(*params_.artistId, kit::songMark.mark, rowHost)) {
            row->addWidget(mark);
        }
    }
    const ui::XTheme xTheme(ui.theme.theme());
    // Points into params_ and not at a copy; only the mode other hands it to the style below.
    const apple::Artwork *artwork = params_.artwork ? &*params_.artwork : nullptr;
    const ui::DecoratedTextStyle style = xTheme.songArtistTextStyle(
        params_.mode == ui::WidgetMode::other ? artwork : nullptr, params_.disabled,
        params_.mode == ui::WidgetMode::primary, params_.mode == ui::WidgetMode::secondary);
    // Kept even when the name is empty, so textColor() answers without a text widget.
    color_ = style.color;
    if (!params_.name.isEmpty()) {
        auto *text = new cards::ShadowedText(params_.name, style, 1, params_.shadow, rowHost);
        text->setObjectName(QStringLiteral("artist_name_text"));
        row->addWidget(text);
    }
    if (rowHost == this) {
        outer->setAlignment(Qt::AlignCenter);
    }
}

ArtistName::Params ArtistName::paramsFromSong(const apple::Song &song) {
    Params params;
    params.artistId = song.artistId();
    // A song without attributes or an artist name gives an empty name, for which the constructor
    // adds no text.
    params.name =
        song.attributes && song.attributes->artistName ? *song.attributes->artistName : QString();
    params.disabled = !song.isPlayable();
    if (song.attributes) {
        params.artwork = song.attributes->artwork;
    }
    return params;
}

QColor ArtistName::textColor() const {
    return color_;
}

} // namespace lirva::app::components::song
