/*
 * Gives the vertical bar of one scroll area its own proxy style, which makes the bar narrow, lays
 * it over the content and paints only a rounded thumb. The thumb's place is worked out in
 * subControlRect, and drawComplexControl asks that same method for it, so the painted thumb
 * follows the area that takes the pointer. Colours are read from the theme at each paint, so a
 * theme change needs no more than a repaint. The style holds the theme by reference, so the theme
 * must outlive the bar.
 */
#include "app/components/cards/overlay_scroll_bar.h"

#include "app/core/theme/custom_theme.h"
#include "app/core/theme/ui_kit_colors.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyleOptionSlider>

#include <algorithm>

namespace lirva::app::components::cards {

namespace {

// The thumb: slim while idle, a little wider and stronger under the pointer
// or while dragged, like the desktop's own overlay bars.
struct OverlayThumbStyle {
    int minLength = 32;
    qreal idleWidth = 4;
    qreal activeWidth = 6;
    qreal idleOpacity = 0.24;
    qreal activeOpacity = 0.42;
};
constexpr OverlayThumbStyle kOverlayThumb{};

// Geometry and painting of the floating bar; everything else is the base
// style's. Only vertical bars are changed.
class OverlayScrollBarStyle final : public QProxyStyle {
public:
    explicit OverlayScrollBarStyle(const core::theme::CustomTheme &theme) : theme_(theme) {}

    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override {
        switch (metric) {
        case PM_ScrollBarExtent:
        case PM_ScrollView_ScrollBarOverlap:
            // Overlapping by its whole width: the viewport keeps the area's
            // full width and the bar lies over its trailing edge.
            return kOverlayScrollBarExtent;
        case PM_ScrollBarSliderMin:
            return kOverlayThumb.minLength;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    // Splits the track into page area, thumb and page area, which together fill its whole length.
    // Other controls, and horizontal bars, go to the base style.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget) const override {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || bar == nullptr || bar->orientation != Qt::Vertical) {
            return QProxyStyle::subControlRect(control, option, sub, widget);
        }
        const QRect track = bar->rect;
        const int length = track.height();
        // The sums are done in 64 bits because the range, or the length times the page step, can
        // exceed an int.
        const qint64 range = static_cast<qint64>(bar->maximum) - bar->minimum;
        int thumb = length;
        if (range > 0) {
            // The thumb takes the share of the track that one page has of the whole content. A
            // track of 400 with a range of 0 to 1200 and a page step of 400 gives 400 * 400 / 1600
            // = 100.
            thumb = static_cast<int>(static_cast<qint64>(length) * bar->pageStep /
                                     (range + bar->pageStep));
            // A range of 20000 would leave a thumb of 7 in that track, so it is raised to 32. The
            // inner min keeps the lower bound from passing the upper one on a track shorter than
            // 32, which std::clamp does not allow.
            thumb = std::clamp(thumb, std::min(kOverlayThumb.minLength, length), length);
        }
        // The thumb can travel only the length it leaves free. In the example above a slider
        // position of 600 lies halfway along 300, at 150, so the page area after the thumb starts
        // at 250 and is 150 long.
        const int position = sliderPositionFromValue(
            bar->minimum, bar->maximum, bar->sliderPosition, length - thumb, bar->upsideDown);
        switch (sub) {
        case SC_ScrollBarSlider:
            return {track.x(), track.y() + position, track.width(), thumb};
        case SC_ScrollBarSubPage:
            return {track.x(), track.y(), track.width(), position};
        case SC_ScrollBarAddPage:
            return {track.x(), track.y() + position + thumb, track.width(),
                    length - position - thumb};
        case SC_ScrollBarGroove:
            return track;
        default:
            // No arrow buttons.
            return {};
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget) const override {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || bar == nullptr || bar->orientation != Qt::Vertical) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // With nothing to scroll, subControlRect makes the thumb as long as the track, so painting
        // it would show a full-length bar.
        if (bar->maximum <= bar->minimum) {
            return;
        }
        // The second test keeps the thumb wide during a drag, even when the pointer has left the
        // bar.
        const bool active =
            (bar->state & State_MouseOver) != 0 || (bar->activeSubControls & SC_ScrollBarSlider);
        const qreal width = active ? kOverlayThumb.activeWidth : kOverlayThumb.idleWidth;
        const QRectF slot = subControlRect(control, option, SC_ScrollBarSlider, widget);
        // The thumb is centred across its slot and drawn in by half its width at both ends. An
        // idle thumb in a slot 8 wide and 100 long starts 2 from the left and 2 from the top and
        // is 4 by 96. The max keeps a very short slot from giving a negative height.
        const QRectF thumb(slot.center().x() - width / 2, slot.top() + width / 2, width,
                           std::max<qreal>(0, slot.height() - width));
        QPainterPath path;
        path.addRoundedRect(thumb, width / 2, width / 2);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(path, core::theme::faded(theme_.colors().onSurface,
                                                   active ? kOverlayThumb.activeOpacity
                                                          : kOverlayThumb.idleOpacity));
        painter->restore();
    }

private:
    const core::theme::CustomTheme &theme_;
};

} // namespace

void installOverlayScrollBar(QAbstractScrollArea &area, const core::theme::CustomTheme &theme) {
    QScrollBar *bar = area.verticalScrollBar();
    auto *style = new OverlayScrollBarStyle(theme);
    // The bar does not own its style; as its child the style goes with it.
    style->setParent(bar);
    bar->setStyle(style);
    // A widget marked opaque promises to paint all its pixels. This one leaves everything around
    // the thumb unpainted, so the content below has to be drawn first.
    bar->setAttribute(Qt::WA_OpaquePaintEvent, false);
    bar->setAutoFillBackground(false);
    // With the bar as the context object, the connection ends when the bar is destroyed, so the
    // lambda does not run on a dead pointer.
    QObject::connect(&theme, &core::theme::CustomTheme::themeChanged, bar,
                     [bar]() { bar->update(); });
}

} // namespace lirva::app::components::cards
