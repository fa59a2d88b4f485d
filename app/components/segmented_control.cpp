/*
 * Draws and drives rows of pill-like segments, used either as a value picker or as a tab bar with
 * pages. Each segment paints itself, with its selection look scaled by an animated progress value,
 * and sits in the layout of a shared track. A tap does not select the segment: it runs a handler,
 * and the selection comes back from outside. In the picker, the owner calls setSelected after its
 * callback; in the tab bar, the tab controller takes the new index and its signal updates both the
 * buttons and the page stack. Handlers are set before the first selection, because a button's
 * cursor depends on both.
 */
#include "app/components/segmented_control.h"

#include "app/components/lirva_icon.h"
#include "app/ui/box_shadow.h"
#include "app/ui/focus_rings.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lirva::app::components {

namespace kit = ui::theme::kit;
using ui::theme::blendOver;
using ui::theme::faded;

namespace {

QColor segmentedAccent(const ui::UiContext &ui, std::optional<QColor> accent) {
    return accent.value_or(ui::theme::UiKitColors::of(ui.theme.brightness()).accentBlue);
}

// Weight and letter spacing both change with selection, so the same label has two widths. Anything
// that measures text must use the font for the state it means: sizeHint takes the wider of the
// two, while painting and eliding use the current one.
QFont segmentedFont(const ui::theme::AppTheme &t, bool selected) {
    ui::theme::TextStyle style = t.text.labelMedium;
    style.weight = selected ? QFont::Bold : QFont::DemiBold;
    style.letterSpacing =
        selected ? kit::segmented.letterSpacingSelected : kit::segmented.letterSpacingIdle;
    return t.font(style);
}

} // namespace

LirvaSegmentButton::LirvaSegmentButton(ui::UiContext ui, LirvaSegment segment, QColor accent,
                                       std::optional<QString> trailing, QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , segment_(std::move(segment))
    , accent_(accent)
    , trailing_(std::move(trailing))
    , selection_(ui.scheduler, this, [this] { update(); }) {
    ui::installKitAccessibility();
    if (!segment_.key.isEmpty()) {
        setObjectName(segment_.key);
    }
    setAccessibleName(segment_.label);
    setToolTip(segment_.label);
    setAttribute(Qt::WA_Hover);
    // TabFocus means a click never takes the keyboard. The segment's enabled flag is kept apart
    // from Qt's own, so focus policy, cursor, painting and accessibility each have to read it from
    // segment_.
    setFocusPolicy(segment_.enabled ? Qt::TabFocus : Qt::NoFocus);
    setCursor(segment_.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Auto drops any direction of the button's own, so it follows its parent. Painting and the
    // arrow keys both read the result.
    setLayoutDirection(Qt::LayoutDirectionAuto);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
}

// Setting the state the button already has is allowed: it raises no accessibility event, but still
// refreshes the cursor. Without animation the progress jumps to its end, which the constructors
// use so that a new control does not open with a fade.
void LirvaSegmentButton::setSelected(bool selected, bool animate) {
    const bool changed = selected != selected_;
    selected_ = selected;
    if (changed) {
        QAccessible::State state;
        // In this event a set flag names the state that changed, not its new value, so it is true
        // for deselection too. A screen reader gets the new value from accessibleState, which is
        // why selected_ is assigned first.
        state.selected = true;
        QAccessibleStateChangeEvent event(this, state);
        QAccessible::updateAccessibility(&event);
    }
    if (animate) {
        selection_.animateTo(selected ? 1 : 0, kit::segmented.durationMs, QEasingCurve::OutCubic);
    } else {
        selection_.jumpTo(selected ? 1 : 0);
    }
    // isTappable needs a handler as well as an enabled, unselected segment, so a call made before
    // setOnTap would leave the arrow cursor in place.
    setCursor(isTappable() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    updateGeometry();
    update();
}

// With Fixed width the layout keeps the button at its sizeHint and the label stays whole. With
// Preferred it may shrink to minimumSizeHint, and shownLabel then cuts the text.
void LirvaSegmentButton::setElidesLabel(bool elides) {
    elides_ = elides;
    setSizePolicy(elides ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

// An empty label gives the width of everything around the text, which shownLabel relies on. The
// trailing text is measured in the same font as the label.
int LirvaSegmentButton::contentWidth(const QFont &font, const QString &label) const {
    const QFontMetricsF metrics(font);
    int w = segment_.showIcon ? kit::segmented.glyph + kit::segmented.gap : 0;
    // Rounded up: letter spacing gives the label's advance a fraction.
    w += static_cast<int>(std::ceil(metrics.horizontalAdvance(label)));
    if (trailing_) {
        w += kit::segmented.trailingGap +
             static_cast<int>(std::ceil(metrics.horizontalAdvance(*trailing_)));
    }
    return w;
}

QSize LirvaSegmentButton::sizeHint() const {
    const auto &t = ui_.theme.theme();
    int w = 0;
    if (segment_.showLabel) {
        // Wide enough for the label in either weight, so that selecting a
        // segment never cuts its label.
        w = std::max(contentWidth(segmentedFont(t, true), segment_.label),
                     contentWidth(segmentedFont(t, false), segment_.label)) +
            2 * kit::segmented.labelPadding;
    } else {
        w = kit::segmented.glyph + 2 * kit::segmented.iconPadding;
    }
    // The track's height less its inset above and below, so the button exactly fills the track's
    // layout: a track of 40 with an inset of 4 would give 32.
    return {w, kit::segmented.height - 2 * kit::segmented.inset};
}

QSize LirvaSegmentButton::minimumSizeHint() const {
    if (!elides_) {
        return sizeHint();
    }
    // A segment that may elide can shrink to the width of one glyph and its padding, however long
    // its label is.
    const int pad = segment_.showLabel ? kit::segmented.labelPadding : kit::segmented.iconPadding;
    return {kit::segmented.glyph + 2 * pad, kit::segmented.height - 2 * kit::segmented.inset};
}

QString LirvaSegmentButton::shownLabel() const {
    if (!segment_.showLabel) {
        return {};
    }
    const QFont font = segmentedFont(ui_.theme.theme(), selected_);
    const int room = width() - 2 * kit::segmented.labelPadding;
    if (!elides_ || contentWidth(font, segment_.label) <= room) {
        return segment_.label;
    }
    // What the icon, its gap and the trailing text take is subtracted first, since only the label
    // is cut. With a room of 100 and 30 for the others, the label is elided to 70. If the others
    // alone exceed the room, the width is held at 0 instead of going negative.
    const int others = contentWidth(font, QString());
    return QFontMetricsF(font).elidedText(segment_.label, Qt::ElideRight,
                                          std::max(0, room - others));
}

void LirvaSegmentButton::accessibleState(QAccessible::State &state) const {
    state.selected = selected_;
    state.selectable = true;
    state.disabled = !segment_.enabled;
    state.focused = hasFocus();
}

void LirvaSegmentButton::paintEvent(QPaintEvent *) {
    const auto &t = ui_.theme.theme();
    const auto &c = t.colors;
    const bool dark = t.isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel border on whole pixels: at a width of 100 the path
    // runs from 0.5 to 99.5 and its stroke covers 0 to 1 and 99 to 100.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double r = kit::segmented.selectionRadius;
    QPainterPath path;
    path.addRoundedRect(box, r, r);
    // The progress scales the opacity of shadows, fill and border together, so the box fades in
    // and out. Font and text colour follow selected_ instead and switch at once.
    const qreal s = selection_.value();
    if (s > 0) {
        const auto &black = ui::theme::UiKitColors::of(ui_.theme.brightness()).black;
        // Both shadows go under the fill, so they must be painted before it.
        ui::paintBoxShadow(p, box, r,
                           {.color = faded(accent_, s * (dark ? kit::segmented.glowDark
                                                              : kit::segmented.glowLight)),
                            .offset = {0, kit::segmented.glowY},
                            .blur = kit::segmented.glowBlur,
                            .spread = kit::segmented.glowSpread});
        ui::paintBoxShadow(
            p, box, r,
            {.color = faded(black, s * (dark ? kit::segmented.dropDark : kit::segmented.dropLight)),
             .offset = {0, kit::segmented.dropY},
             .blur = kit::segmented.dropBlur});
        const QColor fill = blendOver(faded(accent_, dark ? kit::segmented.selectionFillDark
                                                          : kit::segmented.selectionFillLight),
                                      c.surfaceContainerHighest);
        p.fillPath(path, faded(fill, s));
        p.setPen(QPen(faded(accent_, s * (dark ? kit::segmented.selectionBorderDark
                                               : kit::segmented.selectionBorderLight)),
                      1));
        p.drawPath(path);
    }
    // At most one tint is painted, with press before focus before hover. A selected or disabled
    // segment gets none, as it cannot be tapped.
    if (segment_.enabled && !selected_) {
        if (pressed_) {
            p.fillPath(path, faded(accent_, kit::segmented.splashTint));
        } else if (focused_ && ui::FocusRings::shown()) {
            p.fillPath(path, faded(accent_, kit::segmented.focusTint));
        } else if (hovered_) {
            p.fillPath(path, faded(accent_, kit::segmented.hoverTint));
        }
    }
    // Unlike the tint, the ring is also drawn on a selected segment, which can hold the keyboard.
    // It is inset by half its width so that the stroke stays inside the widget: a ring of 2 is
    // inset by 1 and covers 0 to 2.
    if (focused_ && segment_.enabled && ui::FocusRings::shown()) {
        const double w = kit::surface.focusRingWidth;
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), r, r);
        p.setPen(QPen(t.focusRing, w));
        p.drawPath(ring);
    }
    QColor fg = selected_ ? c.onSurface : t.idleLabel;
    if (!segment_.enabled) {
        // Plainly fainter than an idle segment: it cannot be chosen.
        fg = t.disabledLabel;
    }
    // The accent marks the selected glyph; where it is too pale for the
    // selection's fill, a deeper tone of it.
    const QColor selectionFill = blendOver(
        faded(accent_, dark ? kit::segmented.selectionFillDark : kit::segmented.selectionFillLight),
        c.surfaceContainerHighest);
    const QColor glyphColor =
        selected_ ? ui::theme::AppTheme::accentOn(accent_, selectionFill) : fg;
    const int g = kit::segmented.glyph;
    if (!segment_.showLabel) {
        paintGlyph(p, QRectF((width() - g) / 2.0, (height() - g) / 2.0, g, g), segment_.icon,
                   glyphColor);
        return;
    }
    const QFont font = segmentedFont(t, selected_);
    const QFontMetricsF fm(font);
    const QString label = shownLabel();
    const int labelWidth = static_cast<int>(std::ceil(fm.horizontalAdvance(label)));
    const int trailingWidth =
        trailing_ ? kit::segmented.trailingGap +
                        static_cast<int>(std::ceil(fm.horizontalAdvance(*trailing_)))
                  : 0;
    const int iconWidth = segment_.showIcon ? g + kit::segmented.gap : 0;
    const int content = iconWidth + labelWidth + trailingWidth;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Centres the content, but never starts closer to the edge than the padding. A width of 200
    // and a content of 80 give 60. Right to left, the same distance is measured from the right
    // edge.
    const double left = std::max<double>(kit::segmented.labelPadding, (width() - content) / 2.0);
    // Right to left mirrors the order: the glyph leads on the right.
    if (segment_.showIcon) {
        const double glyphX = rtl ? width() - left - g : left;
        paintGlyph(p, QRectF(glyphX, (height() - g) / 2.0, g, g), segment_.icon, glyphColor);
    }
    p.setFont(font);
    p.setPen(fg);
    // Right to left, with width 200, left 60, a glyph of 20, a gap of 5 and a label of 55, the
    // glyph starts at 120 and the text at 200 - 60 - 25 - 55 = 60. The text ends at 115, one gap
    // before the glyph.
    const double textX = rtl ? width() - left - iconWidth - labelWidth : left + iconWidth;
    // The position is already mirrored by hand, so AlignAbsolute is needed to stop Qt from turning
    // AlignLeft into right alignment in a right-to-left layout. The extra pixel gives the rounded
    // width some slack.
    p.drawText(QRectF(textX, 0, labelWidth + 1, height()),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute, label);
    if (trailing_) {
        // trailingWidth includes the gap. Right to left, the text starts that far before the label
        // and so ends one gap short of it.
        const double tx =
            rtl ? textX - trailingWidth : textX + labelWidth + kit::segmented.trailingGap;
        p.drawText(QRectF(tx, 0, trailingWidth + 1, height()),
                   Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute, *trailing_);
    }
}

void LirvaSegmentButton::enterEvent(QEnterEvent *event) {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void LirvaSegmentButton::leaveEvent(QEvent *event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

void LirvaSegmentButton::mousePressEvent(QMouseEvent *event) {
    // A press that cannot lead to a tap is not recorded, so it shows no tint and its release is
    // ignored.
    if (event->button() == Qt::LeftButton && isTappable()) {
        pressed_ = true;
        update();
    }
}

void LirvaSegmentButton::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        return;
    }
    pressed_ = false;
    update();
    // Qt sends the release to the button that got the press, even when the pointer has moved away,
    // so dragging off before letting go cancels the tap.
    if (rect().contains(event->position().toPoint())) {
        tap();
    }
}

void LirvaSegmentButton::keyPressEvent(QKeyEvent *event) {
    // These keys are consumed even when tap does nothing, as on the selected segment, and do not
    // travel on to the parent.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        tap();
        return;
    }
    // Arrows, Home and End are handled only for tabs. A plain segmented control, or a move that
    // finds no target, leaves the key to QWidget.
    if (tab_ && moveAmongTabs(event->key())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// In a list of tabs the arrows move the keyboard from tab to tab (Home and
// End to the ends), as a screen reader's user expects of one; the tab that
// has the keyboard is shown by Space or Return, so passing a tab whose page
// loads from the service asks it for nothing.
bool LirvaSegmentButton::moveAmongTabs(int key) {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // A step of 0 stands for Home or End. Right to left the arrows swap signs, because the layout
    // mirrors the tabs while their indexes keep their order.
    int step = 0;
    if (key == Qt::Key_Right) {
        step = rtl ? -1 : 1;
    } else if (key == Qt::Key_Left) {
        step = rtl ? 1 : -1;
    } else if (key != Qt::Key_Home && key != Qt::Key_End) {
        return false;
    }
    QWidget *track = parentWidget();
    if (track == nullptr || track->layout() == nullptr) {
        return false;
    }
    std::vector<LirvaSegmentButton *> tabs;
    for (int index = 0; index < track->layout()->count(); ++index) {
        auto *tab = qobject_cast<LirvaSegmentButton *>(track->layout()->itemAt(index)->widget());
        // Hidden and disabled tabs are left out, so the arrows pass over them and Home and End
        // reach the outermost tabs that can be used.
        if (tab != nullptr && tab->isVisible() && tab->segment().enabled) {
            tabs.push_back(tab);
        }
    }
    if (tabs.empty()) {
        return false;
    }
    LirvaSegmentButton *to = nullptr;
    if (step == 0) {
        to = key == Qt::Key_Home ? tabs.front() : tabs.back();
    } else {
        const auto at = std::find(tabs.begin(), tabs.end(), this);
        if (at == tabs.end()) {
            return false;
        }
        const auto count = static_cast<std::ptrdiff_t>(tabs.size());
        // Wraps at both ends. Of three tabs, Right from the last gives (2 + 1 + 3) % 3 = 0 and
        // Left from the first gives (0 - 1 + 3) % 3 = 2. Adding count keeps the left side of %
        // from being negative, for which C++ would give a negative index.
        const std::ptrdiff_t index = ((at - tabs.begin()) + step + count) % count;
        to = tabs[static_cast<std::size_t>(index)];
    }
    to->setFocus(Qt::TabFocusReason);
    return true;
}

void LirvaSegmentButton::focusInEvent(QFocusEvent *event) {
    focused_ = true;
    update();
    QWidget::focusInEvent(event);
}

void LirvaSegmentButton::focusOutEvent(QFocusEvent *event) {
    focused_ = false;
    update();
    QWidget::focusOutEvent(event);
}

// Mouse, keyboard and accessibility presses all end here, so the one check covers them. An
// accessible press on the shown tab is offered but changes nothing.
void LirvaSegmentButton::tap() {
    if (isTappable()) {
        // The handler runs from a copy, so it stays alive if the call replaces onTap_ or leads to
        // the button's destruction.
        const auto handler = onTap_;
        handler();
    }
}

LirvaSegmentedTrack::LirvaSegmentedTrack(ui::UiContext ui, QWidget *parent)
    : QWidget(parent), ui_(ui) {
    ui::installKitAccessibility();
    // Subclasses add their buttons to this row, and moveAmongTabs walks it through the parent's
    // layout, so the order of adding is also the keyboard order.
    row_ = new QHBoxLayout(this);
    const int inset = kit::segmented.inset;
    row_->setContentsMargins(inset, inset, inset, inset);
    row_->setSpacing(0);
    setFixedHeight(kit::segmented.height);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
}

void LirvaSegmentedTrack::paintEvent(QPaintEvent *) {
    const auto &t = ui_.theme.theme();
    const bool dark = t.isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, kit::segmented.trackRadius, kit::segmented.trackRadius);
    p.fillPath(path, blendOver(faded(t.colors.onSurface, dark ? kit::segmented.trackFillDark
                                                              : kit::segmented.trackFillLight),
                               t.colors.surfaceContainerHigh));
    p.setPen(QPen(faded(t.colors.outlineVariant,
                        dark ? kit::segmented.trackBorderDark : kit::segmented.trackBorderLight),
                  1));
    p.drawPath(path);
}

// A tap only reports the segment's value; the highlight moves when the owner calls setSelected.
// Values should be distinct: segments with equal values are highlighted together, and a value that
// matches none leaves nothing selected.
LirvaSegmentedControl::LirvaSegmentedControl(ui::UiContext ui, std::vector<LirvaSegment> segments,
                                             QVariant selected,
                                             std::function<void(const QVariant &)> onChanged,
                                             std::optional<QColor> accent, bool fillWidth,
                                             QWidget *parent)
    : LirvaSegmentedTrack(ui, parent), onChanged_(std::move(onChanged)) {
    const QColor color = segmentedAccent(ui, accent);
    for (LirvaSegment &segment : segments) {
        auto *button = new LirvaSegmentButton(ui, segment, color, std::nullopt, this);
        const QVariant value = segment.value;
        button->setOnTap([this, value] {
            if (onChanged_) {
                onChanged_(value);
            }
        });
        button->setElidesLabel(fillWidth);
        // When filling the width, the equal stretch shares out the room and labels may be cut.
        // Otherwise each button keeps its own width and the control is as wide as their sum plus
        // the insets.
        row_->addWidget(button, fillWidth ? 1 : 0);
        buttons_.push_back(button);
    }
    setSizePolicy(fillWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (LirvaSegmentButton *button : buttons_) {
        button->setSelected(button->segment().value == selected, false);
    }
}

// Does not call onChanged_, so the owner can call it from inside that callback without a loop.
// Buttons already in the right state are skipped and start no animation.
void LirvaSegmentedControl::setSelected(const QVariant &selected) {
    for (LirvaSegmentButton *button : buttons_) {
        const bool now = button->segment().value == selected;
        if (now != button->isSelected()) {
            button->setSelected(now);
        }
    }
}

// The track's role and the buttons' roles must change together, or a screen reader would meet tabs
// outside a tab list. The button flag also turns on the arrow keys.
void LirvaSegmentedControl::setAccessibleTabs(bool tabs) {
    tabs_ = tabs;
    for (LirvaSegmentButton *button : buttons_) {
        button->setAccessibleTab(tabs);
    }
}

// An index out of range or equal to the current one is ignored without a signal; with a length of
// 0 that is every index. The new index is stored before the signal, so slots that read index() see
// it.
void TabController::setIndex(int index) {
    if (index < 0 || index >= length_ || index == index_) {
        return;
    }
    index_ = index;
    Q_EMIT indexChanged(index_);
}

// The controller is held by reference in the tap handlers, so it must live as long as the bar can
// be tapped. The bar does not own it.
LirvaSegmentedTabBar::LirvaSegmentedTabBar(ui::UiContext ui, std::vector<LirvaSegmentTab> tabs,
                                           TabController &controller, std::optional<QColor> accent,
                                           QWidget *parent)
    : LirvaSegmentedTrack(ui, parent) {
    tabs_ = true;
    const QColor color = segmentedAccent(ui, accent);
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        LirvaSegment segment{.value = static_cast<int>(i),
                             .label = tabs[i].text,
                             .icon = tabs[i].icon.value_or(Glyph::musicNote),
                             .showIcon = tabs[i].icon.has_value()};
        auto *button = new LirvaSegmentButton(ui, segment, color, tabs[i].trailing, this);
        button->setAccessibleTab(true);
        button->setOnTap([&controller, i] { controller.setIndex(static_cast<int>(i)); });
        // The signal reports only later changes, so the starting selection is read from the
        // controller here.
        button->setSelected(static_cast<int>(i) == controller.index(), false);
        row_->addWidget(button, 1);
        buttons_.push_back(button);
    }
    // Taps and setIndex calls from elsewhere both arrive here, so the highlight follows the
    // controller whoever moved it.
    connect(&controller, &TabController::indexChanged, this, [this](int index) {
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            buttons_[i]->setSelected(static_cast<int>(i) == index);
        }
    });
}

// Tabs and pages are matched by position, so each tab needs its page at the same index. The tab
// count is read for the controller before the vector is moved into the bar.
TabsWrapper::TabsWrapper(ui::UiContext ui, std::vector<LirvaSegmentTab> tabs,
                         std::vector<QWidget *> pages, QWidget *parent)
    : QWidget(parent), controller_(new TabController(static_cast<int>(tabs.size()), this)) {
    auto *column = ui::marginlessColumn(this, kit::segmented.tabsGapBelow);
    bar_ = new LirvaSegmentedTabBar(ui, std::move(tabs), *controller_, std::nullopt, this);
    auto *barRow = new QHBoxLayout;
    barRow->setContentsMargins(kit::segmented.tabsSideInset, 0, kit::segmented.tabsSideInset, 0);
    barRow->addWidget(bar_);
    column->addLayout(barRow);
    pages_ = new QStackedWidget(this);
    for (QWidget *page : pages) {
        // The stack takes ownership of each page. It shows the first one added, which agrees with
        // the controller's starting index of 0, so no initial sync is needed.
        pages_->addWidget(page);
    }
    column->addWidget(pages_, 1);
    connect(controller_, &TabController::indexChanged, pages_, &QStackedWidget::setCurrentIndex);
}

} // namespace lirva::app::components
