/*
 * Draws a number inside a rounded pill sized to fit it. The count becomes text once, at
 * construction, and that text serves as label, accessible name and measure for the width. Colours
 * and font are looked up in the theme at each use, so a theme change needs only a repaint.
 */
#include "app/components/cards/content_count_badge.h"

#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_b.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace lirva::app::components::cards {

using ui::theme::UiKitRolesB;

// The digits follow the default locale at construction. The theme is kept by reference and must
// outlive the badge.
ContentCountBadge::ContentCountBadge(const ui::theme::CustomTheme &theme, qint64 count,
                                     QWidget *parent)
    : QWidget(parent), m_theme(theme), m_text(QLocale().toString(count)) {
    setObjectName(QStringLiteral("content_count_badge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_text);
    connect(&theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { update(); });
}

// Shared by measuring and painting, so the width is taken from the same bold glyphs that are
// drawn.
QFont ContentCountBadge::badgeFont() const {
    QFont font = m_theme.theme().font(m_theme.text().labelSmall);
    font.setWeight(QFont::Bold);
    return font;
}

QSize ContentCountBadge::sizeHint() const {
    const QFontMetricsF metrics(badgeFont());
    // Line height 1.25 of the font size.
    const qreal line = 1.25 * m_theme.text().labelSmall.size * UiKitRolesB::textScale();
    const qreal width = metrics.horizontalAdvance(m_text) + 2 * UiKitRolesB::kBadgePadH;
    // The minimum applies before rounding up: a padded width of 15.2 gives 20, and 23.4 gives 24.
    return {qCeil(qMax<qreal>(UiKitRolesB::kBadgeMinWidth, width)),
            qCeil(line + 2 * UiKitRolesB::kBadgePadV)};
}

void ContentCountBadge::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    QPainterPath pill;
    // Half the height is the largest radius that fits, so a box 18 high gets at most 9.
    const qreal radius = qMin<qreal>(UiKitRolesB::kPillRadius, box.height() / 2);
    pill.addRoundedRect(box, radius, radius);
    painter.fillPath(pill, UiKitRolesB::countBadgeFill(m_theme.theme()));
    painter.setFont(badgeFont());
    painter.setPen(UiKitRolesB::countBadgeText(m_theme.theme()));
    painter.drawText(box, Qt::AlignCenter, m_text);
}

} // namespace lirva::app::components::cards
