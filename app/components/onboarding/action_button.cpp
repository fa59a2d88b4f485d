/*
 * Draws and runs a push button whose look follows from its label, glyph, handler and busy state.
 * refresh() hands the fills and the tap action to the base surface, while paintEvent() draws the
 * label and the glyph or spinner over it; both take their colours from the same function, so they
 * agree. sizeHint() measures with the same font, padding and glyph size that painting uses. While
 * busy, the button holds the shared animation clock, which it must give back exactly once.
 */
#include "app/components/onboarding/action_button.h"

#include "app/components/lirva_icon.h"
#include "app/components/onboarding/busy_indicator.h"
#include "app/ui/animation_clock.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_d.h"
#include "app/ui/theme/ui_kit_styles_d.h"

#include <QtGui/QPainter>

#include <cmath>

namespace lirva::app::components::onboarding {

namespace {

namespace kit = ui::theme::kit;
using ui::theme::UiKitRolesD;

struct ActionButtonColors {
    QColor fill;
    QColor hover;
    QColor text;
};

// Disabled cases are settled before the variants: filled and tonal share one muted fill, which is
// also their hover colour so that pointing at them changes nothing. A plain button has no fill to
// mute, so only its text changes.
ActionButtonColors actionButtonColors(const ui::theme::AppTheme &theme,
                                      ActionButton::Variant variant, bool enabled) {
    if (!enabled && variant != ActionButton::Variant::plain) {
        return {UiKitRolesD::disabledFill(theme), UiKitRolesD::disabledFill(theme),
                UiKitRolesD::disabledText(theme)};
    }
    if (!enabled) {
        return {Qt::transparent, Qt::transparent, UiKitRolesD::disabledText(theme)};
    }
    switch (variant) {
    case ActionButton::Variant::filled:
        return {UiKitRolesD::strongBrand(), UiKitRolesD::strongBrandHover(),
                UiKitRolesD::onAccent()};
    case ActionButton::Variant::tonal:
        return {UiKitRolesD::tonalFill(theme), theme.colors.surfaceContainerHighest,
                theme.colors.onSurface};
    // Plain leaves the switch for the return below it, which also gives the function a result for
    // a value outside the enumerators.
    case ActionButton::Variant::plain:
        break;
    }
    return {Qt::transparent, UiKitRolesD::noticeFill(theme, UiKitRolesD::brand()),
            UiKitRolesD::brandText(theme)};
}

} // namespace

ActionButton::ActionButton(ui::UiContext ui, QString label, Variant variant, Size size,
                           QWidget *parent)
    : AppleInteractiveSurface(ui, parent)
    , label_(std::move(label))
    , variant_(variant)
    , size_(size)
    , clock_(ui::AnimationClock::forScheduler(ui.scheduler)) {
    setAccessibleName(label_);
    const int height = size_ == Size::large    ? kit::actionButton.large
                       : size_ == Size::medium ? kit::actionButton.medium
                                               : kit::actionButton.small;
    // sizeHint() and minimumSizeHint() read this height back through height().
    setFixedHeight(height);
    setCornerRadius(size_ == Size::small ? kit::actionButton.smallRadius
                                         : kit::actionButton.radius);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { refresh(); });
    refresh();
}

ActionButton::~ActionButton() {
    // A button destroyed while busy still holds the clock that setBusy(true) acquired. The frame
    // connection goes first, so that no tick reaches it any more.
    if (busy_) {
        disconnect(frames_);
        clock_->release();
    }
}

void ActionButton::setLabel(const QString &label) {
    label_ = label;
    setAccessibleName(label_);
    if (iconOnly_) {
        setToolTip(label_);
    }
    updateGeometry();
    update();
}

void ActionButton::setGlyph(std::optional<Glyph> glyph) {
    glyph_ = glyph;
    updateGeometry();
    update();
}

void ActionButton::setHandler(Handler handler) {
    handler_ = std::move(handler);
    refresh();
}

void ActionButton::setBusy(bool busy) {
    // Repeated values stop here, which keeps acquiring and releasing the clock in pairs:
    // setBusy(true) called twice acquires once, and one setBusy(false) or the destructor releases
    // it.
    if (busy == busy_) {
        return;
    }
    busy_ = busy;
    setBusySpin(*this, *clock_, frames_, spin_, busy_);
    refresh();
}

void ActionButton::setIconOnly(bool iconOnly) {
    iconOnly_ = iconOnly;
    setToolTip(iconOnly_ ? label_ : QString());
    updateGeometry();
    update();
}

void ActionButton::setFlush(bool flush) {
    flush_ = flush;
    updateGeometry();
    update();
}

void ActionButton::press() {
    if (isEnabledAction()) {
        tap();
    }
}

void ActionButton::refresh() {
    const auto &theme = ui().theme.theme();
    // Busy is not disabled: the button keeps its colours while it works.
    const ActionButtonColors colors =
        actionButtonColors(theme, variant_, isEnabledAction() || busy_);
    setIdleFill(colors.fill);
    setHoverFill(colors.hover);
    if (isEnabledAction()) {
        // The tap action holds its own copy of the handler, so a change to handler_ takes effect
        // only through another refresh(). An empty handler or a busy state installs no action at
        // all.
        const Handler handler = handler_;
        setOnTap([handler]() { handler(); });
    } else {
        setOnTap(nullptr);
    }
    update();
}

QFont ActionButton::labelFont() const {
    const auto &theme = ui().theme.theme();
    ui::theme::TextStyle style =
        size_ == Size::small ? theme.text.labelMedium : theme.text.labelLarge;
    if (size_ == Size::large) {
        style.size = kit::actionButton.largeLabel;
    }
    style.weight = QFont::DemiBold;
    return theme.font(style);
}

int ActionButton::glyphSize() const {
    // The spinner has its own size, so both measuring and painting must ask here instead of
    // assuming the glyph's.
    if (busy_) {
        return kit::actionButton.spinner;
    }
    return size_ == Size::small ? kit::actionButton.smallGlyph : kit::actionButton.glyph;
}

int ActionButton::padding() const {
    return size_ == Size::small ? kit::actionButton.smallPadding : kit::actionButton.padding;
}

QSize ActionButton::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    const bool hasGlyph = glyph_.has_value() || busy_;
    // A flush button drops the padding on its leading side and keeps the trailing one.
    int width = flush_ ? padding() : 2 * padding();
    if (iconOnly_) {
        // Without a label the button is at least as wide as it is high, and wider if the glyph
        // with both paddings needs it; flush has no effect on this width.
        width = std::max(height(), glyphSize() + 2 * padding());
    } else {
        // Whole pixels, rounded up: the label must never be elided at its
        // own size.
        width += static_cast<int>(std::ceil(metrics.horizontalAdvance(label_))) + 1;
        if (hasGlyph) {
            width += glyphSize() + kit::actionButton.gap;
        }
    }
    return {width, height()};
}

// Allows a layout to squeeze the button down to a square, far below its hint; paintEvent() then
// elides the label.
QSize ActionButton::minimumSizeHint() const {
    return {height(), height()};
}

void ActionButton::accessibleState(QAccessible::State &state) const {
    // A busy button is reported as disabled too, since it cannot be pressed; the busy flag below
    // tells it apart from one without a handler.
    state.disabled = !isEnabledAction();
    state.focusable = isEnabledAction();
    state.focused = hasFocus();
    state.busy = busy_;
}

void ActionButton::paintEvent(QPaintEvent *event) {
    // The base paints first, so that the content lands on top of its surface.
    AppleInteractiveSurface::paintEvent(event);
    const auto &theme = ui().theme.theme();
    const ActionButtonColors colors =
        actionButtonColors(theme, variant_, isEnabledAction() || busy_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = labelFont();
    const QFontMetrics metrics(font);
    const bool hasGlyph = glyph_.has_value() || busy_;
    const int glyph = glyphSize();
    const int sides = flush_ ? padding() : 2 * padding();
    // What is left for the label. If the width were 200, the sides 40, the glyph 20 and the gap 8,
    // the label would be elided beyond 200 - 40 - 28 = 132.
    const int room = width() - sides - (hasGlyph ? glyph + kit::actionButton.gap : 0);
    const QString text = iconOnly_ ? QString() : metrics.elidedText(label_, Qt::ElideRight, room);
    const int textWidth = text.isEmpty() ? 0 : metrics.horizontalAdvance(text);
    // The gap counts only between a glyph and a visible text, so a lone glyph is centred exactly.
    const int content = textWidth + (hasGlyph ? glyph : 0) +
                        (hasGlyph && textWidth > 0 ? kit::actionButton.gap : 0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double x = (width() - content) / 2.0;
    if (flush_) {
        x = rtl ? width() - content : 0;
    }
    QRectF glyphBox;
    QRectF textBox;
    if (hasGlyph) {
        // In right-to-left layouts the glyph takes the right end and the text starts at x;
        // otherwise the text starts after the glyph and gap. With x 50, content 100, glyph 20 and
        // gap 8, left-to-right puts the glyph at 50 and the text at 78, right-to-left the glyph at
        // 130 and the text at 50.
        const double glyphX = rtl ? x + content - glyph : x;
        glyphBox = QRectF(glyphX, (height() - glyph) / 2.0, glyph, glyph);
        x = rtl ? x : x + glyph + kit::actionButton.gap;
    }
    textBox = QRectF(x, 0, textWidth + 1, height());
    if (busy_) {
        // A stroke straddles its path, so the arc is inset by half the stroke to stay inside the
        // glyph's box.
        const double s = kit::actionButton.spinnerStroke / 2;
        p.setPen(QPen(colors.text, kit::actionButton.spinnerStroke, Qt::SolidLine, Qt::RoundCap));
        // QPainter counts arcs in sixteenths of a degree, anticlockwise from three o'clock; the
        // minus sign makes the spinner turn clockwise. A spin of 90 starts the arc at -1440, which
        // is six o'clock.
        p.drawArc(glyphBox.adjusted(s, s, -s, -s), -spin_ * 16, kit::busyIndicator.sweep * 16);
    } else if (glyph_) {
        paintGlyph(p, glyphBox, *glyph_, colors.text);
    }
    if (!text.isEmpty()) {
        p.setFont(font);
        p.setPen(colors.text);
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text);
    }
}

} // namespace lirva::app::components::onboarding
