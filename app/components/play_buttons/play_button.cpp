/*
 * Draws the round play/pause face and keeps its size, texts and glyph morph in step with a
 * controller that holds the shown state. A tap goes to the controller's toggle(); the controller's
 * changed signal comes back to refresh(), which moves morph_ toward the new state, and the morph's
 * callback repaints through layersAt(). While the controller reports no player state, the tap
 * handler and the texts are taken away and nothing is painted.
 */
#include "app/components/play_buttons/play_button.h"

#include "app/components/base_icon_button.h"
#include "app/components/lirva_icon.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles_c.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace lirva::app::components::play_buttons {

namespace kit = ui::theme::kit;

// options_ has to be initialised first, because iconSize_ and size_ are read from it rather than
// from the moved-from parameter.
PlayButton::PlayButton(ui::UiContext ui, PlayButtonSource *source, PlayButtonOptions options,
                       QWidget *parent)
    : AppleInteractiveSurface(ui, parent)
    , options_(std::move(options))
    , iconSize_(options_.iconSize.value_or(kit::playButton.iconSize))
    , size_(options_.size.value_or(kit::playButton.size))
    , controller_(source, this)
    , morph_(ui.scheduler, this, [this] { update(); }) {
    setObjectName(options_.key.isEmpty() ? QStringLiteral("play_button") : options_.key);
    setCornerRadius(size_ / 2.0);
    // Hover is mixed into the face by faceFill(), so the surface must not lay its own fill on top.
    setHoverFill(Qt::transparent);
    setOnHover([this](bool hovered) { hoverChanged(hovered); });
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The shared hook is looked up at each tap, so one set after this button was built still runs.
    controller_.tapFeedback = [] {
        if (IconButtonHooks::shared().tapFeedback) {
            IconButtonHooks::shared().tapFeedback();
        }
    };
    // The controller already emitted changed while it was being constructed, before this
    // connection existed. The first state is therefore read by hand below, without animation.
    connect(&controller_, &PlayButtonController::changed, this, [this] { refresh(true); });
    morph_.jumpTo(controller_.isPlaying() ? 1 : 0);
    refresh(false);
}

std::vector<PlayButtonLayer> PlayButton::layersAt(double a) {
    // A glyph that would be fully transparent is left out. At 0.25 the play glyph has opacity 0.75
    // and is turned 22.5 degrees, while the pause glyph has opacity 0.25 and stands at -67.5.
    a = std::clamp(a, 0.0, 1.0);
    std::vector<PlayButtonLayer> layers;
    if (a < 1) {
        layers.push_back({Glyph::play, 1 - a, 90 * a});
    }
    if (a > 0) {
        layers.push_back({Glyph::pause, a, -90 * (1 - a)});
    }
    return layers;
}

void PlayButton::setSource(PlayButtonSource *source) {
    controller_.setSource(source);
}

QString PlayButton::label() const {
    const l10n::CustomLocalization texts;
    return controller_.isPlaying() ? texts.pause() : texts.play();
}

QColor PlayButton::faceFill() const {
    const QColor face =
        options_.faceColor.value_or(ui::theme::UiKitColors::of(ui().theme.brightness()).brand);
    if (!hovered_) {
        return face;
    }
    return ui::theme::blendOver(
        ui::theme::faded(ui().theme.colors().onSurface, kit::playButton.hoverVeil), face);
}

void PlayButton::refresh(bool animate) {
    const bool empty = !controller_.hasPlayerState();
    // Size and tap handler change only when the player state appears or vanishes. The unanimated
    // call from the constructor gets in regardless: empty_ starts true, so a button that begins
    // empty would otherwise never get its size.
    if (empty != empty_ || !animate) {
        empty_ = empty;
        if (empty_) {
            setOnTap({});
            setFixedSize(kit::playButton.emptyWidth, size_);
        } else {
            setOnTap([this] { controller_.toggle(); });
            setFixedSize(size_, size_);
            setMinimumExtent(QSize(size_, size_));
        }
    }
    const QString text = empty_ ? QString() : label();
    setSemanticLabel(text);
    setTooltipText(text);
    // isPlaying() counts a pending target, so the morph starts with the tap and not with the
    // player's answer.
    const double target = controller_.isPlaying() ? 1 : 0;
    if (animate) {
        morph_.animateTo(target, kit::playButton.morphMs, QEasingCurve::InOutCubic);
    } else {
        morph_.jumpTo(target);
    }
    update();
}

void PlayButton::hoverChanged(bool hovered) {
    // Only a real change repaints.
    if (hovered != hovered_) {
        hovered_ = hovered;
        update();
    }
}

void PlayButton::paintEvent(QPaintEvent *event) {
    if (empty_) {
        return;
    }
    {
        // This painter lives in its own block so that it has ended before the base class paints;
        // Qt allows one active painter on a widget at a time.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF face((width() - size_) / 2.0, (height() - size_) / 2.0, size_, size_);
        QPainterPath circle;
        circle.addEllipse(face);
        p.fillPath(circle, faceFill());
        const QRectF glyphBox(face.center().x() - iconSize_ / 2.0,
                              face.center().y() - iconSize_ / 2.0, iconSize_, iconSize_);
        const QColor ink =
            options_.iconColor.value_or(ui::theme::UiKitColors::of(ui().theme.brightness()).white);
        for (const PlayButtonLayer &layer : layersAt(morph_.value())) {
            p.save();
            p.setOpacity(layer.opacity);
            // Moving the origin to the centre and back makes the glyph turn in place instead of
            // about the widget's corner.
            p.translate(glyphBox.center());
            p.rotate(layer.degrees);
            p.translate(-glyphBox.center());
            paintGlyph(p, glyphBox, layer.glyph, ink);
            p.restore();
        }
    }
    // The focus ring and press tint of the surface, over the face.
    AppleInteractiveSurface::paintEvent(event);
}

} // namespace lirva::app::components::play_buttons
