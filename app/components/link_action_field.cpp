/*
 * Lays out a label, a link input with an action button beside it and an error line, and paints the
 * button by hand. LinkActionField hands its options to an InputSearch and a LinkActionButton, then
 * keeps fonts, margins and button width in step with theme, direction and size. setBusy() makes
 * the input read-only and turns the button into a disabled spinner. Mouse, keyboard and assistive
 * presses meet in accessiblePress(), which runs the handler if the action is enabled.
 */
#include "app/components/link_action_field.h"

#include "app/components/lirva_icon.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_styles.h"
#include "app/ui/widget_palette.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components {

namespace kit = ui::theme::kit;
using ui::theme::faded;

LinkActionField::LinkActionField(ui::UiContext ui, LinkActionFieldOptions options, QWidget *parent)
    : QWidget(parent), ui_(ui), options_(std::move(options)) {
    auto *column = ui::marginlessColumn(this);
    label_ = new QLabel(options_.label, this);
    column->addWidget(label_);
    column->addSpacing(kit::linkField.labelGap);
    auto *row = new QHBoxLayout;
    row->setSpacing(kit::linkField.buttonGap);
    // debounceMs keeps its default of 0, so onChanged hears of each edit at once.
    InputSearchOptions search;
    search.onChanged = options_.onChanged;
    search.onSubmitted = options_.onSubmitted;
    search.onCleared = options_.onCleared;
    search.hint = options_.hint;
    search.initialText = options_.initialText;
    search.readOnly = options_.readOnly;
    search.fieldKey = options_.inputKey;
    search.radius = kit::linkField.radius;
    input_ = new InputSearch(ui_, std::move(search), this);
    row->addWidget(input_, 1);
    button_ = new LinkActionButton(ui_, options_.actionLabel, options_.actionGlyph, this);
    button_->setObjectName(options_.buttonKey);
    button_->setHandler(options_.onAction);
    // Here busy reaches the button alone; the input takes its starting state from
    // options_.readOnly.
    button_->setBusy(options_.busy);
    row->addWidget(button_);
    column->addLayout(row);
    error_ = new QLabel(this);
    error_->setWordWrap(true);
    // Needs both labels to exist, as it sets margins and alignment on each.
    applyDirection();
    column->addWidget(error_);
    setErrorText(options_.errorText);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
}

void LinkActionField::applyTheme() {
    const auto &t = ui_.theme.theme();
    ui::theme::TextStyle labelStyle = t.text.labelMedium;
    labelStyle.weight = QFont::DemiBold;
    label_->setFont(t.font(labelStyle));
    ui::setTextColor(*label_, t.colors.onSurfaceVariant);
    error_->setFont(t.font(t.text.bodySmall));
    ui::setTextColor(*error_, t.colors.error);
}

void LinkActionField::applyDirection() {
    // Label margins do not mirror by themselves: the insets belong at the
    // start of the line, which is the right edge in a right-to-left layout.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const Qt::Alignment start = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    const int label = kit::linkField.labelInset;
    const int error = kit::linkField.errorInset;
    label_->setContentsMargins(rtl ? 0 : label, 0, rtl ? label : 0, 0);
    label_->setAlignment(start | Qt::AlignVCenter);
    error_->setContentsMargins(rtl ? 0 : error, kit::linkField.errorGap, rtl ? error : 0, 0);
    error_->setAlignment(start | Qt::AlignTop);
}

void LinkActionField::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        applyDirection();
    }
}

void LinkActionField::setBusy(bool busy) {
    options_.busy = busy;
    button_->setBusy(busy);
    // The end of busy makes the input writable again, whatever options_.readOnly was at the start.
    input_->setReadOnly(busy);
}

void LinkActionField::setErrorText(const QString &text) {
    options_.errorText = text;
    error_->setText(text);
    // A hidden label takes no room in the column, so the field is shorter without an error.
    error_->setVisible(!text.isEmpty());
    if (!text.isEmpty()) {
        // Announced as soon as it appears, like a live region.
        error_->setAccessibleName(text);
        // Sent after the new name is set, because assistive tools read the name in answer to this
        // event.
        QAccessibleEvent event(error_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void LinkActionField::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The width of the whole field decides, not the room left for the input.
    button_->setCompact(width() < kit::linkField.compactBelow);
}

LinkActionButton::LinkActionButton(ui::UiContext ui, QString label, Glyph glyph, QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , label_(std::move(label))
    , glyph_(glyph)
    , clock_(ui::AnimationClock::forScheduler(ui.scheduler)) {
    ui::installKitAccessibility();
    setAccessibleName(label_);
    setFixedHeight(kit::linkField.rowHeight);
    // Starts wide; the field's resizeEvent() picks the final form once a width is known.
    setCompact(false);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
}

LinkActionButton::~LinkActionButton() {
    // The clock is held just while busy, so an idle button has nothing to give back.
    if (busy_) {
        disconnect(frames_);
        clock_->release();
    }
}

// The handler is stored first, since isEnabledAction() reads it. An empty handler gives the arrow
// cursor and takes the button out of the Tab order.
void LinkActionButton::setHandler(std::function<void()> handler) {
    handler_ = std::move(handler);
    setCursor(isEnabledAction() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(isEnabledAction() ? Qt::TabFocus : Qt::NoFocus);
    update();
}

void LinkActionButton::setBusy(bool busy) {
    // Acts on a real change alone, which keeps acquire() and release() in pairs. A second
    // acquire() for a repeated true would never be matched, as the destructor releases once.
    if (busy != busy_) {
        busy_ = busy;
        // The spinner turns on the kit's one animation clock, three quarters
        // of a degree a millisecond, in step with every other loader.
        if (busy_) {
            frames_ = connect(clock_.get(), &ui::AnimationClock::tick, this, [this](qint64 nowMs) {
                // One turn takes 480 ms. At 600 ms the angle is 600 * 3 / 4 = 450, which wraps to
                // 90.
                spin_ = static_cast<int>(nowMs * 3 / 4 % 360);
                update();
            });
            clock_->acquire();
        } else {
            disconnect(frames_);
            clock_->release();
        }
    }
    // Passes the button its own handler again, so that cursor, focus policy and look follow the
    // new busy state.
    setHandler(handler_);
}

void LinkActionButton::setCompact(bool compact) {
    compact_ = compact;
    setFixedWidth(compact_ ? kit::linkField.rowHeight : kit::linkField.wideButton);
    // The compact square shows no text, so the label moves to the tooltip.
    setToolTip(compact_ ? label_ : QString());
    update();
}

void LinkActionButton::accessiblePress() {
    if (isEnabledAction()) {
        // The handler may call setBusy() or setHandler(), and both assign handler_. The local copy
        // keeps the running function alive until it returns.
        const auto handler = handler_;
        handler();
    }
}

void LinkActionButton::paintEvent(QPaintEvent *) {
    const auto &t = ui_.theme.theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kit::linkField.radius, kit::linkField.radius);
    const bool enabled = isEnabledAction();
    p.fillPath(path,
               enabled ? t.colors.primary : faded(t.colors.onSurface, kit::linkField.disabledFill));
    const QColor fg =
        enabled ? t.colors.onPrimary : faded(t.colors.onSurface, kit::linkField.disabledForeground);
    const int glyph = busy_ ? kit::linkField.spinner : kit::linkField.glyph;
    ui::theme::TextStyle style = t.text.labelLarge;
    style.weight = QFont::Bold;
    const QFont font = t.font(style);
    const QFontMetrics fm(font);
    QString text;
    int content = glyph;
    if (!compact_) {
        // The text gets what is left after the padding on both sides, the glyph and the gap of 8;
        // a longer label ends in an ellipsis.
        text = fm.elidedText(label_, Qt::ElideRight,
                             width() - 2 * kit::linkField.buttonPadding - glyph - 8);
        content += 8 + fm.horizontalAdvance(text);
    }
    // Glyph, gap and text are centred as one block. With width 160, glyph 18 and text 60 the
    // content is 86 and x is 37: left to right the glyph starts at 37 and the text at 63, right to
    // left the text starts at 37 and the glyph at 105.
    const double x = (width() - content) / 2.0;
    // Right to left the glyph leads from the right.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF glyphBox(rtl ? x + content - glyph : x, (height() - glyph) / 2.0, glyph, glyph);
    if (busy_) {
        p.setPen(QPen(fg, kit::linkField.spinnerStroke, Qt::SolidLine, Qt::RoundCap));
        // The pen is centred on the arc's line, so half a stroke of inset keeps the arc inside the
        // glyph box.
        const double s = kit::linkField.spinnerStroke / 2;
        // Qt counts arcs in sixteenths of a degree, anticlockwise. The minus sign makes the
        // spinner turn clockwise, and 270 degrees leave a quarter open so that the turning shows.
        p.drawArc(glyphBox.adjusted(s, s, -s, -s), -spin_ * 16, 270 * 16);
    } else {
        paintGlyph(p, glyphBox, glyph_, fg);
    }
    if (!compact_) {
        p.setFont(font);
        p.setPen(fg);
        // The extra pixel leaves room for rounding. x is already worked out for the direction, so
        // the text must stay at the left of this box.
        p.drawText(QRectF(rtl ? x : x + glyph + 8, 0, fm.horizontalAdvance(text) + 1, height()),
                   Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute, text);
    }
    if (isFocusRingShown()) {
        // Inside the filled button, in its content colour: a ring of the
        // brand tone would vanish against the brand fill.
        const double w = kit::surface.focusRingWidth;
        // Leaves a gap as wide as the ring between it and the button's rim: with w = 2 the line's
        // centre lies 3 in and its outer edge 2 in. The corner radius shrinks by the same amount,
        // which keeps the curves parallel.
        const double in = w / 2 + w;
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(in, in, -in, -in), kit::linkField.radius - in,
                            kit::linkField.radius - in);
        p.setPen(QPen(fg, w));
        p.setBrush(Qt::NoBrush);
        p.drawPath(ring);
    }
}

void LinkActionButton::focusInEvent(QFocusEvent *event) {
    focused_ = true;
    update();
    QWidget::focusInEvent(event);
}

void LinkActionButton::focusOutEvent(QFocusEvent *event) {
    focused_ = false;
    update();
    QWidget::focusOutEvent(event);
}

void LinkActionButton::mouseReleaseEvent(QMouseEvent *event) {
    // A press that is dragged off the button and let go outside does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        accessiblePress();
    }
}

void LinkActionButton::keyPressEvent(QKeyEvent *event) {
    // Both keys are consumed even while the action is disabled; other keys go on to QWidget.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) {
        accessiblePress();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace lirva::app::components
