/*
 * Builds the share sheet's widgets and the helpers that paint their labels. Each themed widget
 * builds its children in the constructor, listens to themeChanged, and has one applyTheme that
 * reads the theme and pushes fonts and colours down. Setters that affect the look store their
 * state and run applyTheme again, so a theme switch loses nothing. In the action button every
 * change of handler or busy state passes through setAction, which alone decides whether a press is
 * accepted. The free helpers work once per call and must be called again after a theme or
 * direction change.
 */
#include "app/screens/share_link/share_sheet_parts.h"

#include "app/components/lirva_icon.h"
#include "app/components/onboarding/busy_indicator.h"
#include "app/screens/share_link/share_sheet_style.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/widget_palette.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::share_link {

using components::Glyph;
using components::LirvaIcon;

void paintShareLabel(QLabel *label, const QColor &color) {
    ui::setTextColor(*label, color);
}

// The side comes from the widget's layout direction, not from the script of the text: a
// right-to-left widget yields AlignRight with AlignVCenter. The result is a snapshot, so it has to
// be set again when the direction changes.
Qt::Alignment shareLeadingAlignment(const QWidget *widget) {
    return (widget->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
           Qt::AlignVCenter;
}

void paintShareCardTexts(ui::UiContext ui, components::AppleInteractiveSurface *card,
                         const QWidget *view, QLabel *title, std::initializer_list<QLabel *> lines,
                         const QColor &lineColor) {
    const auto &t = ui.theme.theme();
    card->setIdleFill(t.colors.surfaceContainer);
    card->setIdleBorder(t.colors.outlineVariant);
    // A copy, so making it bold leaves the theme's shared titleSmall style as it was.
    ui::theme::TextStyle titleStyle = t.text.titleSmall;
    titleStyle.weight = QFont::Bold;
    title->setFont(t.font(titleStyle));
    paintShareLabel(title, t.colors.onSurface);
    title->setAlignment(shareLeadingAlignment(view));
    for (QLabel *label : lines) {
        label->setFont(t.font(t.text.bodySmall));
        paintShareLabel(label, lineColor);
        label->setAlignment(shareLeadingAlignment(view));
    }
}

// ---------- elided label ----------

ShareElidedLabel::ShareElidedLabel(QWidget *parent) : QLabel(parent) {
    // paintEvent draws the string as it is, so markup would show up as literal tags; plain text
    // keeps the measured size in line with what is drawn.
    setTextFormat(Qt::PlainText);
    // Ignored lets a layout give the label any width, whatever its text would ask for.
    // ShareActionButton replaces this policy for its own label.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// With QLabel's own minimum width a row could not shrink below the full text and the ellipsis
// would never appear. The height is kept, so the line is not cut off.
QSize ShareElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

// Replaces QLabel's painting altogether. The text is shortened at each paint for the current
// width, so a resize needs no handling and text() still returns the full string.
void ShareElidedLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRect box = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, box.width());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(box, static_cast<int>(alignment()) | Qt::TextSingleLine, shown);
}

// ---------- section ----------

ShareSheetSection::ShareSheetSection(ui::UiContext ui, const QString &title, QWidget *parent)
    : QWidget(parent), ui_(ui) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(kShareSheet.sectionTitleGap);
    // Upper case is applied once, here, and the label keeps no trace of the original spelling.
    title_ = new QLabel(title.toUpper(), this);
    title_->setObjectName(QStringLiteral("share_sheet_section_title"));
    title_->setContentsMargins(kShareSheet.sectionTitleInset, 0, kShareSheet.sectionTitleInset, 0);
    outer->addWidget(title_);
    // An inert surface: the kit's rounded fill without any tap behaviour.
    group_ = new components::AppleInteractiveSurface(ui_, this);
    group_->setCornerRadius(kShareSheet.sectionRadius);
    group_->setInset(QMargins(kShareSheet.sectionPadding, kShareSheet.sectionPadding,
                              kShareSheet.sectionPadding, kShareSheet.sectionPadding));
    auto *content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(kShareSheet.sectionGap);
    // Full width, unlike the kit's centred child.
    content->setParent(group_);
    group_->layout()->addWidget(content);
    outer->addWidget(group_);
    // The name for assistive technology keeps the caller's spelling, not the upper-case form on
    // screen.
    setAccessibleName(title);
    // With `this` as context the connection ends with the section, so the lambda cannot run on a
    // destroyed widget.
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
}

// The layout reparents the child to the content widget inside the group, so from here on the
// section's widget tree owns it. Children appear in the order they are added.
void ShareSheetSection::addChild(QWidget *child) {
    column_->addWidget(child);
}

void ShareSheetSection::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The title's alignment is the only thing here that depends on direction; fonts and colours
    // can stay.
    if (event->type() == QEvent::LayoutDirectionChange) {
        title_->setAlignment(shareLeadingAlignment(this));
    }
}

// Returns the text as shown: a section created with "Links" answers "LINKS".
QString ShareSheetSection::title() const {
    return title_->text();
}

void ShareSheetSection::applyTheme() {
    const auto &t = ui_.theme.theme();
    ui::theme::TextStyle style = t.text.labelSmall;
    style.weight = QFont::Bold;
    QFont font = t.font(style);
    // 100 percent is normal spacing, so 106 adds 6 percent of each character's width. It is set on
    // the finished font because the theme's style does not carry it here.
    font.setLetterSpacing(QFont::PercentageSpacing, 106);
    title_->setFont(font);
    paintShareLabel(title_, t.sectionLabel);
    title_->setAlignment(shareLeadingAlignment(this));
    group_->setIdleFill(t.colors.surfaceContainer);
    group_->setIdleBorder(t.colors.outlineVariant);
}

// ---------- action button ----------

ShareActionButton::ShareActionButton(ui::UiContext ui, std::optional<Glyph> glyph,
                                     const QString &label, Kind kind, int minHeight,
                                     QWidget *parent)
    : AppleInteractiveSurface(ui, parent), kind_(kind) {
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kShareSheet.actionGap);
    // This stretch and its twin at the end share the spare width equally, which keeps the visible
    // parts centred.
    line->addStretch(1);
    // Without a glyph, glyph_ stays null, and later code has to check it before use.
    if (glyph) {
        glyph_ = new LirvaIcon(*glyph, kShareSheet.actionGlyph, {}, row);
        line->addWidget(glyph_);
    }
    label_ = new ShareElidedLabel(row);
    label_->setText(label);
    // Its own width when there is room, narrower (with an ellipsis) when not.
    label_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    line->addWidget(label_, 0);
    spinner_ = new components::onboarding::BusyIndicator(ui, row);
    spinner_->setFixedSize(kShareSheet.modeSpinner, kShareSheet.modeSpinner);
    spinner_->hide();
    line->addWidget(spinner_);
    line->addStretch(1);
    row->setParent(this);
    layout()->addWidget(row);
    setInset(QMargins(kShareSheet.actionPaddingX, 0, kShareSheet.actionPaddingX, 0));
    setCornerRadius(kShareSheet.actionRadius);
    setMinimumExtent(QSize(0, minHeight));
    setMinimumHeight(minHeight);
    setSemanticLabel(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    // Starts the button disabled and gives it its first paint. It must follow the creation of the
    // label and spinner, because both the disabling and the paint reach applyTheme.
    setAction({});
}

void ShareActionButton::setAction(Handler action) {
    // The handler is stored even while the button is busy, so isActionEnabled() can be true while
    // presses are refused. A handler set during that time takes effect at setBusy(false).
    action_ = std::move(action);
    if (action_ && !busy_) {
        setOnTap(action_);
        setEnabled(true);
    } else {
        setOnTap({});
        setEnabled(false);
    }
    applyTheme();
}

void ShareActionButton::setBusy(bool busy) {
    busy_ = busy;
    if (glyph_ != nullptr) {
        glyph_->setVisible(!busy);
    }
    label_->setVisible(!busy);
    spinner_->setVisible(busy);
    // Re-evaluates the stored handler against the new busy state. setAction takes its argument by
    // value, so action_ is copied before it is assigned to itself.
    setAction(action_);
}

void ShareActionButton::setLabel(const QString &label) {
    label_->setText(label);
    setSemanticLabel(label);
}

void ShareActionButton::setBold(bool bold) {
    bold_ = bold;
    applyTheme();
}

QString ShareActionButton::label() const {
    return label_->text();
}

void ShareActionButton::changeEvent(QEvent *event) {
    AppleInteractiveSurface::changeEvent(event);
    // Disabling a parent also sends this event, so the button greys out even when setAction was
    // not involved.
    if (event->type() == QEvent::EnabledChange) {
        applyTheme();
    }
}

void ShareActionButton::applyTheme() {
    const auto &t = ui().theme.theme();
    const bool enabled = isEnabled();
    QColor fill = Qt::transparent;
    QColor ink;
    QColor border = Qt::transparent;
    switch (kind_) {
    case Kind::filled:
        fill = t.colors.primary;
        ink = t.colors.onPrimary;
        break;
    case Kind::tinted:
        fill = ui::theme::faded(t.colors.primary, kShareSheet.tintOpacity);
        // The tint lets the card show through, so the ink is chosen against the blend of the 0.12
        // tint and surfaceContainer. The outlined and plain kinds have no fill and use
        // surfaceContainerLow directly.
        ink = ui::theme::AppTheme::accentOn(
            t.colors.primary, ui::theme::blendOver(fill, t.colors.surfaceContainer), true);
        break;
    case Kind::outlined:
        border = t.colors.outline;
        ink = ui::theme::AppTheme::accentOn(t.colors.primary, t.colors.surfaceContainerLow, true);
        break;
    case Kind::plain:
        ink = ui::theme::AppTheme::accentOn(t.colors.primary, t.colors.surfaceContainerLow, true);
        break;
    }
    // Runs after the switch to override its choice. Outlined and plain buttons keep their
    // transparent fill and gain no grey box, while filled and tinted ones end up with the same
    // faint ground. The outline keeps its colour.
    if (!enabled) {
        // Greyed out: the fill loses its colour, the ink fades.
        fill = fill.alpha() == 0 ? fill
                                 : ui::theme::faded(t.colors.onSurface, kShareSheet.tintOpacity);
        ink = t.disabled;
    }
    setIdleFill(fill);
    setIdleBorder(border);
    if (glyph_ != nullptr) {
        glyph_->setColor(ink);
    }
    ui::theme::TextStyle style = t.text.labelLarge;
    // bold_ starts as true, so a button is bold until setBold(false) lowers it to DemiBold.
    style.weight = bold_ ? QFont::Bold : QFont::DemiBold;
    label_->setFont(t.font(style));
    paintShareLabel(label_, ink);
    update();
}

// ---------- icon tile ----------

ShareIconTile::ShareIconTile(ui::UiContext ui, Glyph glyph, QWidget *parent)
    : AppleInteractiveSurface(ui, parent) {
    icon_ = new LirvaIcon(glyph, kShareSheet.tileGlyph, {});
    setChild(icon_);
    setCornerRadius(kShareSheet.tileRadius);
    setFixedSize(kShareSheet.tile, kShareSheet.tile);
    setMinimumExtent(QSize(kShareSheet.tile, kShareSheet.tile));
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
}

void ShareIconTile::setGlyph(Glyph glyph) {
    icon_->setGlyph(glyph);
}

// Changes the look only; whether the tile can be pressed is not touched.
void ShareIconTile::setMuted(bool muted) {
    muted_ = muted;
    applyTheme();
}

Glyph ShareIconTile::glyph() const {
    return icon_->glyph();
}

void ShareIconTile::applyTheme() {
    const auto &t = ui().theme.theme();
    const QColor fill =
        ui::theme::faded(muted_ ? t.colors.onSurface : t.colors.primary, kShareSheet.tintOpacity);
    setIdleFill(fill);
    // As with the tinted button, the accent is chosen against the blended ground, not the bare
    // tint. A muted tile takes the hint colour as it is.
    icon_->setColor(
        muted_ ? t.hint
               : ui::theme::AppTheme::accentOn(
                     t.colors.primary, ui::theme::blendOver(fill, t.colors.surfaceContainer)));
}

} // namespace lirva::app::screens::share_link
