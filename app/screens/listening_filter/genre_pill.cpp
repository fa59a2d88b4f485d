/*
 * Shows one genre as a rounded pill with a check or clear glyph, its name, and a fill and border
 * painted by hand. The glyph, name and callback are chosen in the constructor, so the owning
 * widgets show a switched genre by building a new pill. Mouse, keyboard and accessibility presses
 * all end in the same callback behind the same check. Fonts and colours are copied into the child
 * widgets by applyTheme(), while paintEvent() reads the theme afresh.
 */
#include "app/screens/listening_filter/genre_pill.h"

#include "app/components/lirva_icon.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/listening_filter/listening_filter_style.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace lirva::app::screens::listening_filter {

using Style = ListeningFilterStyle;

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
    row->setContentsMargins(Style::kPillInset, 0, Style::kPillInset, 0);
    row->setSpacing(Style::kPillGlyphGap);
    glyph_ = new components::LirvaIcon(isIncluded() ? components::Glyph::check
                                                    : components::Glyph::clear,
                                       Style::kPillGlyph, {}, this);
    label_ = new QLabel(name_, this);
    // Without this QLabel guesses the format, and a name that looks like markup would be rendered
    // as rich text.
    label_->setTextFormat(Qt::PlainText);
    row->addWidget(glyph_, 0, Qt::AlignVCenter);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    setMinimumHeight(Style::kPillMinHeight);
    // An untappable pill takes no focus, so keyboard users step over it.
    setFocusPolicy(tappable() ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(tappable() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(accessibleText());
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    // Needs glyph_ and label_, so it comes after both are made.
    applyTheme();
}

QString GenrePill::accessibleText() const {
    const l10n::CustomLocalization texts;
    // The primary flag is tested before the switch, so a primary genre is read out as always
    // included whatever enabled_ holds.
    const QString state = primary_   ? texts.genreAlwaysIncluded()
                          : enabled_ ? texts.genresIncluded()
                                     : texts.genresExcluded();
    return name_ + QStringLiteral(", ") + state;
}

QSize GenrePill::sizeHint() const {
    const QSize inner = layout()->sizeHint();
    return {inner.width(), std::max(inner.height(), Style::kPillMinHeight)};
}

void GenrePill::accessibleState(QAccessible::State &state) const {
    state.checkable = true;
    state.checked = isIncluded();
    state.selected = isIncluded();
}

// The pill builders pass an empty callback for the primary genre, and calling an empty
// std::function throws, so each call of onTap_ sits behind tappable().
void GenrePill::accessiblePress() {
    if (tappable()) {
        onTap_();
    }
}

void GenrePill::setTextColor(std::optional<QColor> color) {
    textColor_ = std::move(color);
    applyTheme();
}

void GenrePill::applyTheme() {
    const ui::theme::AppTheme &t = ui_.theme.theme();
    const QColor tint = isIncluded() ? t.colors.primary : Style::secondaryLabel(t);
    QColor glyph = tint;
    if (primary_) {
        glyph.setAlphaF(Style::kPrimaryGlyph);
    }
    glyph_->setColor(glyph);
    label_->setFont(Style::pillFont(t));
    QPalette palette = label_->palette();
    // An explicit text colour wins over all three states; passing an empty optional to
    // setTextColor() brings the theme's colours back.
    palette.setColor(QPalette::WindowText, textColor_ ? *textColor_
                                           : primary_ ? t.colors.onSurfaceVariant
                                           : enabled_ ? t.colors.onSurface
                                                      : Style::secondaryLabel(t));
    label_->setPalette(palette);
    update();
}

void GenrePill::paintEvent(QPaintEvent *event) {
    Q_UNUSED(event);
    const ui::theme::AppTheme &t = ui_.theme.theme();
    const QColor tint = isIncluded() ? t.colors.primary : Style::secondaryLabel(t);
    const qreal fill = primary_   ? Style::kPrimaryFill
                       : enabled_ ? Style::kIncludedFill
                                  : Style::kExcludedFill;
    const qreal border = primary_   ? Style::kPrimaryBorder
                         : enabled_ ? Style::kIncludedBorder
                                    : Style::kExcludedBorder;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-wide stroke on whole pixels inside the widget. An 80 by 32
    // pill gives a 79 by 31 box and radius 15.5, so the ends are half circles.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    painter.setPen(QPen(ui::theme::faded(tint, border), 1));
    painter.setBrush(ui::theme::faded(tint, fill));
    painter.drawRoundedRect(box, radius, radius);
    if (hasFocus()) {
        painter.setPen(QPen(t.focusRing, 2));
        painter.setBrush(Qt::NoBrush);
        // Moving in by 1 and cutting the radius by 1 keeps the ring concentric with the border and
        // its 2-wide stroke inside the widget.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
}

void GenrePill::mouseReleaseEvent(QMouseEvent *event) {
    // Qt sends the release to the widget that got the press, so the position test lets a user
    // cancel by dragging off the pill.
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
    QWidget::keyPressEvent(event);
}

} // namespace lirva::app::screens::listening_filter
