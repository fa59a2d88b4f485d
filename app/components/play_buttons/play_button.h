#pragma once

#include "app/components/apple_interactive_surface.h"
#include "app/components/glyph.h"
#include "app/components/play_buttons/play_button_controller.h"

#include <QtGui/QColor>

#include <optional>
#include <vector>

namespace lirva::app::components::play_buttons {

// Options of a play button after its source.
struct PlayButtonOptions {
    // Edge of the brand mark and of the play/pause glyph; default 36.
    std::optional<int> iconSize;
    // Diameter of the face; default 44.
    std::optional<int> size;
    // Default: the brand accent.
    std::optional<QColor> faceColor{};
    // Colour of the play and pause glyphs; default white.
    std::optional<QColor> iconColor{};
    // The view key{}; "play_button" when none.
    QString key{};
};

// One glyph of the face, as drawn at a point of the morph.
struct PlayButtonLayer {
    Glyph glyph;
    double opacity;
    // Turned about the face's centre, clockwise.
    double degrees;

    bool operator==(const PlayButtonLayer &) const = default;
};

// The round play/pause button of the mini player and the now-playing
// header. A paused or stopped player shows the play glyph, a playing one the
// pause glyph: what a tap will do. A tap shows the requested state at once
// and morphs toward it over 180 ms. Without a player state it is an empty,
// inert box.
class PlayButton final : public AppleInteractiveSurface {
    Q_OBJECT

public:
    // The glyphs at morph value `a` (0 paused or stopped, 1 playing), the
    // lowest first: the play glyph alone at 0, the pause glyph alone at 1,
    // in between each turning a quarter while one fades into the other.
    [[nodiscard]] static std::vector<PlayButtonLayer> layersAt(double a);

    PlayButton(ui::UiContext ui, PlayButtonSource *source, PlayButtonOptions options = {},
               QWidget *parent = nullptr);

    [[nodiscard]] PlayButtonController &controller() { return controller_; }
    void setSource(PlayButtonSource *source);
    // 0 shows the play glyph, 1 the pause glyph.
    [[nodiscard]] double morph() const { return morph_.value(); }
    [[nodiscard]] QString label() const;
    [[nodiscard]] QColor faceFill() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh(bool animate);
    void hoverChanged(bool hovered);

    PlayButtonOptions options_;
    int iconSize_;
    int size_;
    PlayButtonController controller_;
    ui::Motion morph_;
    bool hovered_ = false;
    bool empty_ = true;
};

} // namespace lirva::app::components::play_buttons
