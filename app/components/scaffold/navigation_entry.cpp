/*
 * Paints one navigation row and turns clicks, keys and accessibility presses into a single tap
 * callback. Two child layers do the drawing by calling back into the entry: the surface paints
 * fill, focus ring and title, and the tile above it paints the icon. Event handlers set the hover,
 * press and focus flags and repaint the surface, while setSelected() flips the flag at once and
 * lets selection_ blend the fill over time. placeChildren() must have positioned the tile before
 * the title is measured or painted, since the title's rectangle is derived from it.
 */
#include "app/components/scaffold/navigation_entry.h"

#include "app/components/lirva_icon.h"
#include "app/ui/focus_rings.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/navigation_styles.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace lirva::app::components::scaffold {

namespace kit = ui::theme::kit;
using ui::theme::faded;

namespace {

// Linear blend per channel, alpha included, for t from 0 to 1: alphas of 0 and 1 at t = 0.25 give
// 0.25.
QColor navigationEntryMix(const QColor &a, const QColor &b, qreal t) {
    return QColor::fromRgbF(
        a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
        a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// The keyed layers of an entry: its surface and its icon tile. They paint
// through the entry and leave the pointer to it.
class NavigationEntryLayer final : public QWidget {
public:
    NavigationEntryLayer(NavigationEntry *entry, bool tile, QWidget *parent)
        : QWidget(parent), entry_(entry), tile_(tile) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (tile_) {
            entry_->paintTile(painter, rect());
        } else {
            entry_->paintSurface(painter, rect());
        }
    }

private:
    NavigationEntry *entry_;
    bool tile_;
};

} // namespace

// An entry created as selected starts with the motion at 1, so it appears filled without an
// animation. The motion's callback uses surface_ and tile_, which the body creates, so it must not
// run before then.
NavigationEntry::NavigationEntry(ui::UiContext ui, MenuModel item, NavigationEntryVariant variant,
                                 bool highlight, bool selected, std::function<void()> onTap,
                                 QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , item_(std::move(item))
    , variant_(variant)
    , highlight_(highlight)
    , selected_(selected)
    , onTap_(std::move(onTap))
    , selection_(
          ui.scheduler, this,
          [this] {
              surface_->update();
              tile_->update();
          },
          selected ? 1 : 0) {
    ui::installKitAccessibility();
    setObjectName(keyPrefix() + item_.key);
    setAccessibleName(item_.title);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    surface_ = new NavigationEntryLayer(this, false, this);
    surface_->setObjectName(keyPrefix() + QStringLiteral("surface_") + item_.key);
    // The tile is a child of the surface, so it is painted after it and the icon lies on top of
    // the fill.
    tile_ = new NavigationEntryLayer(this, true, surface_);
    tile_->setObjectName(keyPrefix() + QStringLiteral("icon_surface_") + item_.key);
    if (variant_ == NavigationEntryVariant::compact) {
        setToolTip(item_.title);
    }
    // In the drawer the height follows from the tile plus padding above and below: a tile of 40
    // with a padding of 8 would give 56. The side bar and the rail take their heights directly
    // from the style.
    const int height =
        variant_ == NavigationEntryVariant::drawer
            ? tileEdge() + 2 * (highlight_ ? kit::drawer.highlightVertical : kit::drawer.vertical)
            : (highlight_ ? kit::sideNavigation.highlightHeight : kit::sideNavigation.height);
    setFixedHeight(height);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] {
        surface_->update();
        tile_->update();
    });
}

// The side bar and the rail share one prefix. The key follows unchanged, slash included, as in
// "drawer_navigation_item_/library".
QString NavigationEntry::keyPrefix() const {
    return variant_ == NavigationEntryVariant::drawer ? QStringLiteral("drawer_navigation_item_")
                                                      : QStringLiteral("adaptive_navigation_item_");
}

int NavigationEntry::tileEdge() const {
    switch (variant_) {
    case NavigationEntryVariant::expanded:
        return kit::sideNavigation.tile;
    case NavigationEntryVariant::compact:
        return kit::sideNavigation.compactTile;
    case NavigationEntryVariant::drawer:
        // Leaves the switch for the return below, as the drawer is the one variant whose tile size
        // depends on highlight_.
        break;
    }
    return highlight_ ? kit::drawer.highlightTile : kit::drawer.tile;
}

// The weight follows selected_ at once instead of the animation. shownTitle() measures with this
// same font, so the elided text matches what is painted.
QFont NavigationEntry::titleFont() const {
    const auto &t = ui_.theme.theme();
    QFont font;
    if (variant_ == NavigationEntryVariant::drawer) {
        ui::theme::TextStyle style = t.text.titleMedium;
        style.size = highlight_ ? kit::drawer.highlightTitle : kit::drawer.title;
        style.weight = selected_ ? QFont::ExtraBold : QFont::DemiBold;
        style.letterSpacing = kit::drawer.titleLetterSpacing;
        font = t.font(style);
    } else {
        ui::theme::TextStyle style = t.text.bodyLarge;
        style.weight = selected_ ? QFont::Bold : QFont::Medium;
        style.letterSpacing = kit::sideNavigation.titleLetterSpacing;
        font = t.font(style);
    }
    return font;
}

QSize NavigationEntry::sizeHint() const {
    // The drawer shares the side bar's preferred width. The height is the one fixed in the
    // constructor.
    return {variant_ == NavigationEntryVariant::compact ? tileEdge()
                                                        : kit::sideNavigation.preferredWidth,
            height()};
}

QColor NavigationEntry::accent() const {
    const auto &colors = ui::theme::UiKitColors::of(ui_.theme.brightness());
    // Items without an accent of their own fall back to the brand colour; either one is then
    // adapted to the dark or light theme.
    const QColor base = item_.accent.value_or(colors.brand);
    return kit::navigationAccentFill(base, ui_.theme.theme().isDark());
}

QColor NavigationEntry::currentFill() const {
    const qreal t = selection_.value();
    // Blending starts from the accent at zero opacity, not from plain transparent black, so the
    // hue stays and the opacity alone changes: an opaque accent at t = 0.5 is half opaque.
    QColor fill = navigationEntryMix(faded(accent(), 0), accent(), t);
    // Press goes before hover, and both apply to unselected entries alone. They replace the blend,
    // so a row deselected under the pointer shows its hover tint at once instead of fading out.
    if (!selected_ && pressed_) {
        fill = ui::theme::blendOver(faded(accent(), kit::sideNavigation.pressOpacity),
                                    ui_.theme.theme().scaffoldBackground);
    } else if (!selected_ && hovered_) {
        fill = faded(ui_.theme.colors().onSurface, kit::sideNavigation.hoverOpacity);
    }
    return fill;
}

// Switches with selected_, not with the animated value, so the ink is already the one for the
// accent while the fill is still fading in.
QColor NavigationEntry::titleColor() const {
    return selected_ ? kit::navigationSelectedInk(accent()) : ui_.theme.colors().onSurface;
}

QColor NavigationEntry::iconColor() const {
    return selected_ ? kit::navigationSelectedInk(accent()) : accent();
}

components::Glyph NavigationEntry::shownIcon() const {
    return item_.iconFor(selected_);
}

void NavigationEntry::setSelected(bool selected) {
    // Setting the same state again must not restart the animation.
    if (selected == selected_) {
        return;
    }
    selected_ = selected;
    selection_.animateTo(selected ? 1 : 0,
                         variant_ == NavigationEntryVariant::drawer
                             ? kit::drawer.durationMs
                             : kit::sideNavigation.durationMs,
                         QEasingCurve::OutCubic);
    update();
}

void NavigationEntry::activate() {
    if (onTap_) {
        // The tap may replace the navigation this entry lives in.
        const auto tap = onTap_;
        // The copy keeps the function alive while it runs even if the entry is destroyed
        // meanwhile. No member may be used after this call, and callers must treat it as their
        // last step.
        tap();
    }
}

void NavigationEntry::accessibleState(QAccessible::State &state) const {
    state.selectable = true;
    state.selected = selected_;
    state.focusable = true;
    state.focused = hasFocus();
}

// Painted in order: fill, focus ring, title. The rail stops before the title, so its rows carry
// the ring but no text.
void NavigationEntry::paintSurface(QPainter &painter, const QRect &rect) const {
    const double radius = variant_ == NavigationEntryVariant::drawer ? kit::drawer.radius
                                                                     : kit::sideNavigation.radius;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    painter.fillPath(path, currentFill());
    if (focused_ && ui::FocusRings::shown()) {
        // The stroke is centred on its path, so the path moves in by half the width to keep the
        // ring inside the row. A width of 2 insets it by 1 and reduces the radius by 1, which
        // keeps the corners parallel to the fill.
        const double w = kit::surface.focusRingWidth;
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect).adjusted(w / 2, w / 2, -w / 2, -w / 2), radius - w / 2,
                            radius - w / 2);
        painter.setPen(QPen(ui_.theme.theme().focusRing, w));
        painter.drawPath(ring);
    }
    if (variant_ == NavigationEntryVariant::compact) {
        return;
    }
    painter.setFont(titleFont());
    painter.setPen(titleColor());
    // Absolute: the painter would turn a relative alignment round a second
    // time in a right-to-left layout.
    painter.drawText(titleRect(rect),
                     Qt::AlignVCenter | Qt::AlignAbsolute |
                         (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft),
                     shownTitle());
}

// The space between tile and far edge. QRect::right() is the last pixel inside, hence the + 1. In
// a row 200 wide with a tile 30 wide at x = 10, gap 8 and trailing 12, the title starts at 48 and
// is 140 wide. Right to left, the tile is at 160 and the title starts at 12, again 140 wide.
QRect NavigationEntry::titleRect(const QRect &rect) const {
    const QRect tile = tile_->geometry();
    const int gap = variant_ == NavigationEntryVariant::drawer ? kit::drawer.titleGap
                                                               : kit::sideNavigation.titleGap;
    const int trailing = variant_ == NavigationEntryVariant::drawer ? kit::drawer.inside
                                                                    : kit::sideNavigation.trailing;
    if (layoutDirection() == Qt::RightToLeft) {
        return {rect.left() + trailing, rect.top(), tile.left() - gap - trailing - rect.left(),
                rect.height()};
    }
    return {tile.right() + 1 + gap, rect.top(), rect.right() - trailing - tile.right() - gap,
            rect.height()};
}

// The reverse of titleRect(): it adds up what surrounds the title in an expanded row, plus the
// margin on both sides of the row. The text width is rounded up, 96.3 to 97, so that a fraction of
// a pixel does not cause an ellipsis. Font and paddings must stay in step with titleFont() and
// placeChildren().
double NavigationEntry::expandedSideBarWidthFor(const ui::theme::AppTheme &theme,
                                                const QString &title) {
    ui::theme::TextStyle style = theme.text.bodyLarge;
    style.weight = QFont::Bold;
    style.letterSpacing = kit::sideNavigation.titleLetterSpacing;
    const auto &s = kit::sideNavigation;
    return 2 * s.expandedSide + s.leading + s.tile + s.titleGap +
           std::ceil(QFontMetricsF(theme.font(style)).horizontalAdvance(title)) + s.trailing;
}

QString NavigationEntry::shownTitle() const {
    if (variant_ == NavigationEntryVariant::compact) {
        return {};
    }
    // Measures against the whole entry, which is also the surface's size, so the result fits the
    // rectangle used for painting.
    return QFontMetrics(titleFont())
        .elidedText(item_.title, Qt::ElideRight, titleRect(rect()).width());
}

void NavigationEntry::paintTile(QPainter &painter, const QRect &rect) const {
    const double radius = variant_ == NavigationEntryVariant::drawer
                              ? kit::drawer.tileRadius
                              : kit::sideNavigation.tileRadius;
    const qreal t = selection_.value();
    const double idle =
        ui_.theme.theme().isDark() ? kit::sideNavigation.tileDark : kit::sideNavigation.tileLight;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    // The tile's tint fades out as the row fills: an idle opacity of 0.2 is 0.1 halfway and 0 once
    // selected, leaving the icon directly on the accent.
    painter.fillPath(path, faded(accent(), idle * (1 - t)));
    const int glyph =
        variant_ == NavigationEntryVariant::drawer ? kit::drawer.glyph : kit::sideNavigation.glyph;
    // QRect::center() rounds down, so 1 is added to reach the middle of an even edge: a tile of 40
    // has its centre at 19, and a glyph of 24 then spans 8 to 32.
    const QRectF box(rect.center().x() + 1 - glyph / 2.0, rect.center().y() + 1 - glyph / 2.0,
                     glyph, glyph);
    components::paintGlyph(painter, box, shownIcon(), iconColor());
}

// The surface starts at the entry's origin, so the tile's position in the surface is also its
// position in the entry; titleRect() relies on that.
void NavigationEntry::placeChildren() {
    surface_->setGeometry(rect());
    const int edge = tileEdge();
    const int y = (height() - edge) / 2;
    int x = 0;
    switch (variant_) {
    case NavigationEntryVariant::compact:
        x = (width() - edge) / 2;
        break;
    case NavigationEntryVariant::expanded:
        x = kit::sideNavigation.leading;
        break;
    case NavigationEntryVariant::drawer:
        x = kit::drawer.inside;
        break;
    }
    if (layoutDirection() == Qt::RightToLeft && variant_ != NavigationEntryVariant::compact) {
        // Placed by hand, so mirrored by hand: x = 10 with an edge of 30 becomes 160 in a width of
        // 200. The centred rail tile needs no mirroring.
        x = width() - x - edge;
    }
    tile_->setGeometry(x, y, edge, edge);
}

void NavigationEntry::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeChildren();
}

void NavigationEntry::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // A change of direction brings no resize with it, so the children are placed again here.
    if (event->type() == QEvent::LayoutDirectionChange) {
        placeChildren();
        update();
    }
}

void NavigationEntry::enterEvent(QEnterEvent *event) {
    QWidget::enterEvent(event);
    hovered_ = true;
    surface_->update();
}

void NavigationEntry::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    hovered_ = false;
    // Leaving drops a pending press as well, so a later release does not activate the entry.
    pressed_ = false;
    surface_->update();
}

void NavigationEntry::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        surface_->update();
    }
}

void NavigationEntry::mouseReleaseEvent(QMouseEvent *event) {
    // Read before the flag is cleared, and activate() comes last because the entry may not survive
    // it. Releasing outside the row cancels the tap, and a release of another button clears the
    // press without activating.
    const bool wasPressed = pressed_;
    pressed_ = false;
    surface_->update();
    if (event->button() == Qt::LeftButton && wasPressed &&
        rect().contains(event->position().toPoint())) {
        activate();
    }
}

void NavigationEntry::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        activate();
        return;
    }
    // Other keys go to the base class, which leaves them unhandled for the parents; Escape can
    // thus travel up to an enclosing drawer.
    QWidget::keyPressEvent(event);
}

void NavigationEntry::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    // The flag alone does not show the ring: paintSurface() also asks FocusRings whether rings are
    // shown at present.
    focused_ = true;
    surface_->update();
}

void NavigationEntry::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    focused_ = false;
    surface_->update();
}

} // namespace lirva::app::components::scaffold
