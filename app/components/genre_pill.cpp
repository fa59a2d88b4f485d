/*
 * Draws one genre as a rounded capsule and turns a click, a key or an accessibility press into the
 * same callback. Whether the genre is included is fixed at construction, so a tap does not change
 * the pill itself: the owner hears of it and has to show a new pill for a new state. Colours are
 * different, as they are worked out again on every theme change or text colour override. The
 * primary flag outranks the enabled flag throughout, in look, wording and input.
 */
#include "app/components/genre_pill.h"

#include "app/components/lirva_icon.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/focus_rings.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles.h"
#include "app/ui/theme/ui_kit_styles_e.h"
#include "app/ui/widget_palette.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace lirva::app::components {

namespace {

namespace kit = ui::theme::kit;

// The tone of an excluded genre: its glyph, border and name.
QColor genrePillQuiet(const ui::theme::AppTheme &theme) {
    return theme.colors.onSurfaceVariant;
}

QFont genrePillFont(const ui::theme::AppTheme &theme) {
    // Works on a copy, so the heavier weight does not leak into the shared theme style.
    ui::theme::TextStyle style = theme.text.bodySmall;
    style.weight = QFont::DemiBold;
    return theme.font(style);
}

} // namespace

GenrePill::GenrePill(ui::UiContext ui, QString name, bool enabled, std::function<void()> onTap,
                     bool primary, QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , name_(std::move(name))
    , enabled_(enabled)
    , primary_(primary)
    , onTap_(std::move(onTap)) {
    ui::installKitAccessibility();
    auto *row = new QHBoxLayout(this);
    // Only the sides get an inset; the height comes from the minimum set below and from
    // sizeHint().
    row->setContentsMargins(kit::genrePill.inset, 0, kit::genrePill.inset, 0);
    row->setSpacing(kit::genrePill.glyphGap);
    glyph_ =
        new LirvaIcon(isIncluded() ? Glyph::check : Glyph::clear, kit::genrePill.glyph, {}, this);
    label_ = new QLabel(name_, this);
    // Keeps a name that contains markup characters from being rendered as rich text.
    label_->setTextFormat(Qt::PlainText);
    row->addWidget(glyph_, 0, Qt::AlignVCenter);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    setMinimumHeight(kit::genrePill.minHeight);
    // A pill that cannot be tapped also stays out of the tab order. Setting this once is enough,
    // because nothing that tappable() reads changes later.
    setFocusPolicy(tappable() ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(tappable() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(accessibleText());
    // Passing this as the context ends the connection when the pill is destroyed, so the lambda
    // cannot run on a dead object.
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
}

QString GenrePill::accessibleText() const {
    const l10n::CustomLocalization texts;
    const QString state = primary_   ? texts.genreAlwaysIncluded()
                          : enabled_ ? texts.genresIncluded()
                                     : texts.genresExcluded();
    return name_ + QStringLiteral(", ") + state;
}

// The layout alone knows nothing of the pill's minimum, so a short row is raised to it here.
QSize GenrePill::sizeHint() const {
    const QSize inner = layout()->sizeHint();
    return {inner.width(), std::max(inner.height(), kit::genrePill.minHeight)};
}

void GenrePill::accessibleState(QAccessible::State &state) const {
    state.checkable = true;
    state.checked = isIncluded();
    state.selected = isIncluded();
}

// Checks again before calling, since an empty std::function throws when invoked.
void GenrePill::accessiblePress() {
    if (tappable()) {
        onTap_();
    }
}

// Passing no value returns the name to its theme colour. The glyph, fill and border are
// unaffected.
void GenrePill::setTextColor(std::optional<QColor> color) {
    textColor_ = std::move(color);
    applyTheme();
}

void GenrePill::applyTheme() {
    const ui::theme::AppTheme &t = ui_.theme.theme();
    const QColor tint = isIncluded() ? t.colors.primary : genrePillQuiet(t);
    QColor glyph = tint;
    if (primary_) {
        glyph.setAlphaF(kit::genrePill.primaryGlyph);
    }
    glyph_->setColor(glyph);
    label_->setFont(genrePillFont(t));
    // The first match wins: the override, then primary, then included, then excluded. A primary
    // pill thus has a quieter name than an included one, although both use the primary tint for
    // the glyph.
    ui::setTextColor(*label_, textColor_ ? *textColor_
                              : primary_ ? t.colors.onSurfaceVariant
                              : enabled_ ? t.colors.onSurface
                                         : genrePillQuiet(t));
    update();
}

QColor GenrePill::textColor() const {
    // Reads what the label really uses, so the answer is right with or without an override.
    return label_->palette().color(QPalette::WindowText);
}

void GenrePill::paintEvent(QPaintEvent *event) {
    Q_UNUSED(event);
    const ui::theme::AppTheme &t = ui_.theme.theme();
    const QColor tint = isIncluded() ? t.colors.primary : genrePillQuiet(t);
    const qreal fill = primary_   ? kit::genrePill.primaryFill
                       : enabled_ ? kit::genrePill.includedFill
                                  : kit::genrePill.excludedFill;
    const qreal border = primary_   ? kit::genrePill.primaryBorder
                         : enabled_ ? kit::genrePill.includedBorder
                                    : kit::genrePill.excludedBorder;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel centres the one-pixel border on whole pixels. A pill of 100 by 32 gets a box
    // 31 high and a radius of 15.5, which makes the ends full half circles.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    painter.setPen(QPen(ui::theme::faded(tint, border), 1));
    painter.setBrush(ui::theme::faded(tint, fill));
    painter.drawRoundedRect(box, radius, radius);
    if (ui::FocusRings::shownOn(this)) {
        painter.setPen(QPen(t.focusRing, kit::surface.focusRingWidth));
        painter.setBrush(Qt::NoBrush);
        // Moves in by one pixel and lowers the radius by the same amount, so the ring stays
        // parallel to the border.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
}

void GenrePill::mouseReleaseEvent(QMouseEvent *event) {
    // The release must be inside the pill, so dragging off before letting go cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        tappable()) {
        onTap_();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void GenrePill::keyPressEvent(QKeyEvent *event) {
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && tappable()) {
        onTap_();
        return;
    }
    // QWidget ignores keys it does not use, which lets the parent handle them, including Space on
    // a primary pill.
    QWidget::keyPressEvent(event);
}

} // namespace lirva::app::components
