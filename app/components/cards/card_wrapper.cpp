/*
 * Lays out the frames that cards are assembled from: a horizontal row, a child with a divider
 * strip below it, and a fixed-height column of lines. Each arranges widgets handed in by the
 * caller through a box layout. Only the divider frame paints, and it repaints when the theme
 * changes.
 */
#include "app/components/cards/card_wrapper.h"

#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_b.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::cards {

using ui::theme::UiKitRolesB;

CardWrapper::CardWrapper(QWidget *leading, QWidget *content, std::vector<QWidget *> trailing,
                         QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("card_wrapper"));
    auto *row = ui::marginlessRow(this);
    row->addSpacing(UiKitRolesB::kGap);
    if (leading != nullptr) {
        row->addWidget(leading, 0, Qt::AlignVCenter);
    }
    // Added even without a leading view, so the content then starts 12 pixels in, after both gaps.
    row->addSpacing(UiKitRolesB::kGapSmall);
    // The only item with a stretch factor, so spare width goes to the content and not to the views
    // beside it.
    row->addWidget(content, 1);
    if (!trailing.empty()) {
        row->addSpacing(UiKitRolesB::kGapSmall);
        for (QWidget *view : trailing) {
            row->addWidget(view, 0, Qt::AlignVCenter);
        }
    }
}

// The theme is held by reference and read on every paint, so it must outlive this widget.
CardWrapperWithDivider::CardWrapperWithDivider(const ui::theme::CustomTheme &theme, QWidget *child,
                                               QWidget *parent)
    : QWidget(parent), m_theme(theme) {
    setObjectName(QStringLiteral("card_wrapper_with_divider"));
    auto *column = new QVBoxLayout(this);
    // The bottom margin keeps the child out of the strip where the line is drawn; without it the
    // child would cover the line.
    column->setContentsMargins(0, 0, 0, UiKitRolesB::kDividerHeight);
    column->setSpacing(0);
    column->addWidget(child);
    connect(&theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { update(); });
}

void CardWrapperWithDivider::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the strip up from the bottom edge: with a strip of 8 and a height of 60, the line runs
    // at y = 56.
    const qreal y = height() - UiKitRolesB::kDividerHeight / 2.0;
    QPen pen(UiKitRolesB::cardDivider(m_theme.theme()));
    pen.setWidthF(UiKitRolesB::kDividerLine);
    painter.setPen(pen);
    painter.drawLine(QPointF(0, y), QPointF(width(), y));
}

CardDescriptionWrapper::CardDescriptionWrapper(std::vector<QWidget *> lines, qreal height,
                                               QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("card_description_wrapper"));
    // Rounded up so that a fractional height never cuts the last line: 44.2 becomes 45.
    setFixedHeight(qCeil(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *column = ui::marginlessColumn(this);
    column->setAlignment(Qt::AlignTop);
    for (QWidget *line : lines) {
        column->addWidget(line);
    }
    column->addStretch(1);
}

} // namespace lirva::app::components::cards
