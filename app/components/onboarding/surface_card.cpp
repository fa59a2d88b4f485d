/*
 * Paints a card as a raised surface with a shadow or as a flat tinted panel, and keeps its layout
 * margins in step with the painted box. The tone is fixed at construction and picks the branch in
 * both `applyPadding` and `paintEvent`. These two read the same shadow room, so a change to one
 * needs the other. A new accent or theme only repaints; a compact change also resets the margins.
 */
#include "app/components/onboarding/surface_card.h"

#include "app/ui/box_shadow.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_roles_d.h"
#include "app/ui/theme/ui_kit_styles_d.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::onboarding {

namespace kit = ui::theme::kit;
using ui::theme::UiKitRolesD;

SurfaceCard::SurfaceCard(ui::UiContext ui, Tone tone, QColor accent, QWidget *parent)
    : QWidget(parent), ui_(ui), tone_(tone), accent_(std::move(accent)) {
    body_ = new QVBoxLayout(this);
    body_->setSpacing(0);
    // Needs `body_`, so it runs after the layout is made.
    applyPadding();
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
}

void SurfaceCard::setAccent(const QColor &accent) {
    accent_ = accent;
    update();
}

// On a tinted card this only changes what `isCompact` reports, as both tinted branches ignore the
// flag.
void SurfaceCard::setCompact(bool compact) {
    if (compact == compact_) {
        return;
    }
    compact_ = compact;
    applyPadding();
    update();
}

void SurfaceCard::applyPadding() {
    if (tone_ == Tone::tinted) {
        const int padding = kit::surfaceCard.tintedPadding;
        body_->setContentsMargins(padding, padding, padding, padding);
        return;
    }
    const int padding = compact_ ? kit::surfaceCard.compactPadding : kit::surfaceCard.padding;
    // The shadow is painted inside this widget, so the content must clear its room as well as the
    // padding: a room of 10 and a padding of 16 would give a margin of 26.
    const int room = kit::surfaceCard.shadowRoom;
    body_->setContentsMargins(room + padding, room + padding, room + padding,
                              kit::surfaceCard.shadowRoomBelow + padding);
}

void SurfaceCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto &theme = ui_.theme.theme();
    // A 1-pixel pen is centred on its path, so the half-pixel inset makes the rim fill whole
    // pixels: a width of 100 runs from 0.5 to 99.5.
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (tone_ == Tone::tinted) {
        const double radius = kit::surfaceCard.tintedRadius;
        QPainterPath path;
        path.addRoundedRect(box, radius, radius);
        p.fillPath(path, UiKitRolesD::noticeFill(theme, accent_));
        p.setPen(QPen(ui::theme::faded(accent_, kit::surfaceCard.tintedRimOpacity), 1));
        p.drawPath(path);
        return;
    }
    const double radius = compact_ ? kit::surfaceCard.compactRadius : kit::surfaceCard.radius;
    const double room = kit::surfaceCard.shadowRoom;
    box = box.adjusted(room, room, -room, -kit::surfaceCard.shadowRoomBelow);
    // The shadow goes first, so that the fill and the rim lie over it.
    ui::paintBoxShadow(
        p, box, radius,
        ui::BoxShadow{ui::theme::faded(theme.colors.shadow, theme.isDark()
                                                                ? kit::surfaceCard.shadowDark
                                                                : kit::surfaceCard.shadowLight),
                      QPointF(0, kit::surfaceCard.shadowY), kit::surfaceCard.shadowBlur,
                      kit::surfaceCard.shadowSpread});
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    p.fillPath(path, UiKitRolesD::featureCard(theme));
    p.setPen(
        QPen(ui::theme::faded(UiKitRolesD::featureCardRim(theme), kit::surfaceCard.rimOpacity), 1));
    p.drawPath(path);
}

} // namespace lirva::app::components::onboarding
