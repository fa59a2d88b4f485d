/*
 * Builds settings pages out of painted cards, text rows and an on/off switch drawn by hand. A
 * section takes ready-made rows, becomes their owner through its card and puts hairlines between
 * them; a switch row is an ordinary row with a switch at its end. State flows one way: a press by
 * mouse, key or assistive technology only hands the wanted value to the handler, and nothing turns
 * until the owner answers with setValue. Painted parts look colours up while painting, whereas
 * labels get fonts and colours pushed by applyTheme, once at construction and again on a theme
 * change.
 */
#include "app/components/settings_list.h"

#include "app/components/leading_edge.h"
#include "app/components/lirva_icon.h"
#include "app/components/state_panels.h"
#include "app/l10n/message_catalogue.h"
#include "app/l10n/text_case.h"
#include "app/ui/box_shadow.h"
#include "app/ui/focus_rings.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles.h"
#include "app/ui/widget_palette.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace lirva::app::components {

namespace kit = ui::theme::kit;
using ui::theme::blendOver;
using ui::theme::faded;

namespace {

// The margin around a switch's track that its focus ring takes: the ring
// and a pixel of air between it and the track.
int lirvaSwitchRingRoom() {
    // Rounded up to whole pixels because widget sizes are integers: a ring 1.5 wide would give 2 +
    // 1 = 3. sizeHint and paintEvent must both use this number, or the track would be drawn off
    // its reserved place.
    return static_cast<int>(std::ceil(kit::surface.focusRingWidth)) + 1;
}

// The grouped card: fill, border, shadow and clipped rows.
class SettingsListCard final : public QWidget {
public:
    SettingsListCard(ui::UiContext ui, QWidget *parent) : QWidget(parent), ui_(ui) {
        connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const auto &t = ui_.theme.theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, so that the one pixel wide border, centred on the path,
        // covers whole pixels and is not cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box, kit::settings.cardRadius, kit::settings.cardRadius);
        // The grouped ground with its violet tint, as the theme works it out.
        p.fillPath(path, t.groupedCard);
        p.setPen(QPen(faded(t.colors.outlineVariant, kit::settings.cardBorder), 1));
        p.drawPath(path);
    }

private:
    ui::UiContext ui_;
};

// The hairline between two rows, indented at the start.
class SettingsListDivider final : public QWidget {
public:
    SettingsListDivider(ui::UiContext ui, QWidget *parent) : QWidget(parent), ui_(ui) {
        setFixedHeight(1);
        setObjectName(QStringLiteral("settings_list_divider"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const auto &k = ui::theme::UiKitColors::of(ui_.theme.brightness());
        const int indent = kit::settings.dividerIndent;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        p.setPen(QPen(faded(k.separator, kit::settings.dividerOpacity * 3),
                      kit::settings.dividerThickness));
        // The gap is on the side where the rows start. With a width of 300 and an indent of 50 the
        // line runs from 50 to 300, or from 0 to 250 in a right-to-left layout. The 0.5 is the
        // middle of the widget's single pixel of height.
        p.drawLine(QPointF(rtl ? 0 : indent, 0.5), QPointF(rtl ? width() - indent : width(), 0.5));
    }

private:
    ui::UiContext ui_;
};

} // namespace

// The capitals are worked out once, here, so a label does not follow a later change of language;
// it has to be built anew.
LirvaSectionLabel::LirvaSectionLabel(ui::UiContext ui, const QString &text, QMargins inset,
                                     int fontSize, QWidget *parent)
    // In capitals by the interface language's rules: Turkish "için" is
    // "İÇİN", not "IÇIN".
    : QLabel(parent)
    , ui_(ui)
    , text_(l10n::upperForLocale(text, l10n::MessageCatalogue::shared().currentLocaleName()))
    , fontSize_(fontSize) {
    // Must be set before applyDirection, which reads it to work out the margins.
    inset_ = inset;
    applyDirection();
    setText(text_);
    // The width hint is ignored so that a long heading can be squeezed below its text's width and
    // elided. It also keeps the setText in resizeEvent from asking the layout for another width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
}

void LirvaSectionLabel::applyTheme() {
    const auto &t = ui_.theme.theme();
    ui::theme::TextStyle style = t.text.labelSmall;
    style.size = fontSize_;
    style.weight = QFont::ExtraBold;
    style.letterSpacing = kit::settings.labelLetterSpacing;
    setFont(t.font(style));
    ui::setTextColor(*this, t.sectionLabel);
}

void LirvaSectionLabel::applyDirection() {
    // QLabel places plain text by the text's own direction and margins do
    // not mirror: the label starts at the layout's leading edge in any
    // language.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Without AlignAbsolute Qt would mirror the flag once more in a right-to-left layout and put
    // the text back on the left.
    setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    // Left and right change places: an inset of 16 left and 4 right becomes 4 left and 16 right.
    // inset_ itself stays as given, so turning the direction back restores it.
    setContentsMargins(rtl ? QMargins(inset_.right(), inset_.top(), inset_.left(), inset_.bottom())
                           : inset_);
}

void LirvaSectionLabel::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    // The elided text needs no new pass here: swapping the side margins leaves their sum, and so
    // the room for the text, as it was.
    if (event->type() == QEvent::LayoutDirectionChange) {
        applyDirection();
    }
}

void LirvaSectionLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    const QMargins m = contentsMargins();
    // Cut from text_, never from the text on show, so that letters come back when the label
    // widens. At a width of 200 with side margins of 16 and 4 the text gets 180 pixels; if it
    // fits, it is set whole.
    setText(fontMetrics().elidedText(text_, Qt::ElideRight, width() - m.left() - m.right()));
}

// The knob starts at its resting place, 0 for off and 1 for on, so a switch that is built on does
// not slide in. Each step of the motion only asks for a repaint.
LirvaSwitch::LirvaSwitch(ui::UiContext ui, bool value, std::function<void(bool)> onChanged,
                         QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , value_(value)
    , onChanged_(std::move(onChanged))
    , knob_(
          ui.scheduler, this, [this] { update(); }, value ? 1 : 0) {
    ui::installKitAccessibility();
    // Fixed, because paintEvent takes the track from the widget's whole rectangle: a layout that
    // stretched the switch would stretch the pill.
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the switch, but a click does not move the keyboard focus to it.
    setFocusPolicy(Qt::TabFocus);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
}

QSize LirvaSwitch::sizeHint() const {
    // The track and, around it, the room its focus ring takes.
    const int ring = lirvaSwitchRingRoom();
    return {kit::settings.switchWidth + 2 * ring, kit::settings.switchHeight + 2 * ring};
}

// value_ changes at once and the knob catches up. The handler is not called from here, so an owner
// can call this inside its own handler without going round in a loop.
void LirvaSwitch::setValue(bool value) {
    value_ = value;
    knob_.animateTo(value ? 1 : 0, kit::settings.switchMs, QEasingCurve::OutCubic);
}

void LirvaSwitch::accessibleState(QAccessible::State &state) const {
    state.checkable = true;
    // Taken from value_, not from the knob, so the new state is reported even while the knob is
    // still sliding.
    state.checked = value_;
    state.focused = hasFocus();
}

// The one way in for the mouse, the keyboard and assistive technology. value_ stays untouched:
// with false it asks for true, and asks for true again until setValue(true) arrives.
void LirvaSwitch::accessiblePress() {
    if (onChanged_) {
        // A copy, so that the function being run outlives the switch if the handler deletes it,
        // for instance by rebuilding the page. Nothing of the switch may be touched after the
        // call.
        const auto handler = onChanged_;
        handler(!value_);
    }
}

void LirvaSwitch::paintEvent(QPaintEvent *) {
    const auto &t = ui_.theme.theme();
    const auto &k = ui::theme::UiKitColors::of(t.brightness);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int room = lirvaSwitchRingRoom();
    const QRectF track = QRectF(rect()).adjusted(room, room, -room, -room);
    const double r = track.height() / 2;
    const qreal on = knob_.value();
    const QColor off = t.switchTrack;
    // Each channel moves in a straight line from the off colour to the brand colour: a red of 0.2
    // going to 0.6 is 0.4 with the knob halfway. The result is opaque, since no alpha is passed
    // on.
    const QColor fill = QColor::fromRgbF(off.redF() + (k.brand.redF() - off.redF()) * on,
                                         off.greenF() + (k.brand.greenF() - off.greenF()) * on,
                                         off.blueF() + (k.brand.blueF() - off.blueF()) * on);
    QPainterPath path;
    path.addRoundedRect(track, r, r);
    p.fillPath(path, fill);
    if (focused_ && ui::FocusRings::shown()) {
        // Around the track, clear of it, so the ring reads on either state.
        const double w = kit::surface.focusRingWidth;
        // A pen is centred on its path, so half its width is taken off to end the ring exactly at
        // the widget's edge. With a width of 2 the room is 3 and the path lies 2 out: the ring
        // covers 1 to 3 pixels from the track.
        const double out = room - w / 2;
        QPainterPath ring;
        ring.addRoundedRect(track.adjusted(-out, -out, out, out), r + out, r + out);
        p.setPen(QPen(t.focusRing, w));
        p.drawPath(ring);
    }
    const double inset = kit::settings.switchKnobInset;
    const double d = track.height() - 2 * inset;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double travel = track.width() - d - 2 * inset;
    // With a track of 50 by 30 and an inset of 2 the knob is 26 wide and travels 20. A quarter of
    // the way on, it stands 2 + 5 = 7 from the track's left edge, or 2 + 15 = 17 in a
    // right-to-left layout, where on is at the left.
    const double x = track.left() + inset + travel * (rtl ? 1 - on : on);
    const QRectF knob(x, track.top() + inset, d, d);
    // Before the knob, which then covers the inner part of its own shadow.
    ui::paintBoxShadow(p, knob, d / 2,
                       {.color = faded(k.black, 0.18), .offset = {0, 1}, .blur = 3});
    p.setPen(Qt::NoPen);
    p.setBrush(k.white);
    p.drawEllipse(knob);
}

void LirvaSwitch::mouseReleaseEvent(QMouseEvent *event) {
    // Letting go outside the switch calls the press off.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        accessiblePress();
    }
}

void LirvaSwitch::focusInEvent(QFocusEvent *event) {
    focused_ = true;
    update();
    QWidget::focusInEvent(event);
}

void LirvaSwitch::focusOutEvent(QFocusEvent *event) {
    focused_ = false;
    update();
    QWidget::focusOutEvent(event);
}

void LirvaSwitch::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) {
        accessiblePress();
        return;
    }
    // Keys the switch has no use for go to the base class, which leaves them to the parent widget.
    QWidget::keyPressEvent(event);
}

// Lays out, from the start: the leading view or badge, the texts, the trailing view and the
// chevron. When both a leading view and a glyph are given, the leading view wins and the badge is
// not built.
SettingsListRow::SettingsListRow(ui::UiContext ui, SettingsRowOptions options, QWidget *parent)
    : AppleInteractiveSurface(ui, parent)
    , errorSubtitle_(options.errorSubtitle)
    , emphasisTitle_(options.emphasisTitle) {
    auto *content = new QWidget(this);
    // With nothing interactive inside, the mouse passes through the content to the row's own
    // surface. A row with an extra or trailing view must keep this off, since the attribute would
    // also shut those views off from the mouse.
    content->setAttribute(Qt::WA_TransparentForMouseEvents, !options.extra && !options.trailing);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(kit::settings.side, kit::settings.vertical, kit::settings.side,
                            kit::settings.vertical);
    row->setSpacing(0);
    if (options.leading != nullptr) {
        options.leading->setParent(content);
        row->addWidget(options.leading, 0, Qt::AlignVCenter);
        row->addSpacing(kit::settings.gap);
    } else if (options.glyph) {
        row->addWidget(new ModernIconBadge(ui, *options.glyph, kit::settings.badge, options.tint,
                                           kit::settings.badgeGlyph, false, content));
        row->addSpacing(kit::settings.gap);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(kit::settings.subtitleGap);
    // Together with the stretch at the end this centres the texts in a row taller than they are.
    texts->addStretch();
    title_ = new QLabel(options.title, content);
    title_->setWordWrap(true);
    keepAtLeadingEdge(title_);
    texts->addWidget(title_);
    subtitle_ = new QLabel(options.subtitle, content);
    subtitle_->setWordWrap(true);
    keepAtLeadingEdge(subtitle_);
    // Hidden rather than left blank, so that an empty subtitle takes neither a line nor the
    // spacing above it.
    subtitle_->setVisible(!options.subtitle.isEmpty());
    texts->addWidget(subtitle_);
    if (options.extra != nullptr) {
        texts->addWidget(options.extra);
    }
    texts->addStretch();
    // The stretch of 1 gives the texts all spare width, which pushes the trailing view and chevron
    // to the end. Nesting the layout here also makes content the parent of the extra view.
    row->addLayout(texts, 1);
    if (options.trailing != nullptr) {
        row->addSpacing(kit::settings.trailingGap);
        options.trailing->setParent(content);
        row->addWidget(options.trailing, 0, Qt::AlignVCenter);
    }
    if (options.chevron) {
        row->addSpacing(kit::settings.chevronGap);
        chevron_ =
            new LirvaIcon(Glyph::forward, kit::settings.chevron,
                          ui::theme::UiKitColors::of(ui.theme.brightness()).tertiaryLabel, content);
        row->addWidget(chevron_);
    }
    content->setMinimumHeight(kit::settings.minHeight);
    setChild(content);
    // Has to follow setChild, which puts the content into the layout. An item without an alignment
    // fills its cell, so the content spans the row and its trailing view reaches the far edge.
    layout()->itemAt(0)->setAlignment({});
    if (options.onTap) {
        setOnTap(std::move(options.onTap));
        setSemanticLabel(options.title);
        // A screen reader reads a button by its name: the line under the
        // title ("Not connected", the chosen theme) is said after it.
        setAccessibleDescription(options.subtitle);
    }
    setMinimumExtent({0, kit::settings.minHeight});
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
}

void SettingsListRow::setTitle(const QString &title) {
    title_->setText(title);
}

void SettingsListRow::setSubtitle(const QString &subtitle) {
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
    // Same condition as in the constructor: only a tappable row is read as one button and needs
    // its subtitle as a description.
    if (isTappable()) {
        setAccessibleDescription(subtitle);
    }
}

QString SettingsListRow::title() const {
    return title_->text();
}

QString SettingsListRow::subtitle() const {
    return subtitle_->text();
}

// Works on a copy of the theme's style and needs no row, so a caller can style a trailing view
// before the row exists.
QFont SettingsListRow::actionFont(const ui::theme::AppTheme &theme) {
    ui::theme::TextStyle style = theme.text.bodyMedium;
    style.weight = QFont::DemiBold;
    return theme.font(style);
}

void SettingsListRow::applyTheme() {
    const auto &t = ui().theme.theme();
    ui::theme::TextStyle titleStyle = t.text.bodyMedium;
    // Having an emphasis colour at all makes the title bold. That colour was fixed by the caller
    // and stays through theme changes, while a plain title takes the new theme's colour.
    titleStyle.weight = emphasisTitle_ ? QFont::Bold : QFont::Medium;
    title_->setFont(t.font(titleStyle));
    ui::setTextColor(*title_, emphasisTitle_.value_or(t.colors.onSurface));
    subtitle_->setFont(t.font(t.text.bodySmall));
    ui::setTextColor(*subtitle_, errorSubtitle_ ? t.colors.error : t.hint);
    if (chevron_ != nullptr) {
        chevron_->setColor(ui::theme::UiKitColors::of(t.brightness).tertiaryLabel);
    }
}

SettingsSwitchRow::SettingsSwitchRow(ui::UiContext ui, const QString &title,
                                     const QString &subtitle, Glyph glyph,
                                     std::optional<QColor> tint, bool value,
                                     std::function<void(bool)> onChanged, QWidget *parent)
    : QWidget(parent), value_(value) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Built without a parent; the row takes it over as its trailing view. It gets a copy of the
    // handler, and the row's tap below holds another, so both routes lead to the same function.
    switch_ = new LirvaSwitch(ui, value, onChanged, nullptr);
    // The keyboard stops at the switch and not at the row, so the switch must carry the title as
    // its own name.
    switch_->setAccessibleName(title);
    row_ = new SettingsListRow(ui,
                               {.title = title,
                                .subtitle = subtitle,
                                .glyph = glyph,
                                .tint = tint,
                                .trailing = switch_,
                                .onTap =
                                    [this, onChanged] {
                                        if (onChanged) {
                                            onChanged(!value_);
                                        }
                                    }},
                               this);
    // One stop for the keyboard: the switch, which says its state and turns
    // with Space. The row took a stop of its own before it, a second "Dark
    // mode" that said nothing of on or off. A click on the row still turns it.
    row_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(row_);
}

// Both copies of the value have to move together: a click on the row negates value_, a press on
// the switch negates its own. If one lagged, the two would ask for opposite states.
void SettingsSwitchRow::setValue(bool value) {
    value_ = value;
    switch_->setValue(value);
}

// The rows must not be null. With no rows the card is still added, empty.
SettingsListSection::SettingsListSection(ui::UiContext ui, std::vector<QWidget *> rows,
                                         const QString &title, QMargins inset, QWidget *parent)
    : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(inset);
    column->setSpacing(0);
    if (!title.isEmpty()) {
        column->addWidget(new LirvaSectionLabel(
            ui, title, QMargins(kit::settings.labelStart, 0, 0, kit::settings.labelBottom),
            kit::settings.labelSize, this));
    }
    auto *card = new SettingsListCard(ui, this);
    auto *stack = new QVBoxLayout(card);
    // Keeps the rows one pixel in, off the card's painted border.
    stack->setContentsMargins(1, 1, 1, 1);
    stack->setSpacing(0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A hairline goes before each row but the first, so three rows get two and a single row
        // none.
        if (i > 0) {
            stack->addWidget(new SettingsListDivider(ui, card));
            ++dividers_;
        }
        rows[i]->setParent(card);
        stack->addWidget(rows[i]);
    }
    column->addWidget(card);
}

} // namespace lirva::app::components
