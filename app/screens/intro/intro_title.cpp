#include "app/screens/intro/intro_title.h"

#include "app/components/leading_edge.h"
#include "app/components/lirva_icon.h"
#include "app/screens/intro/intro_style.h"
#include "app/ui/widget_palette.h"

#include <QtCore/QEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace lirva::app::screens::intro {

IntroTitle::IntroTitle(ui::UiContext ui, const QString &title, QWidget *parent)
    : QWidget(parent), ui_(ui), title_(title) {
    ui::installKitAccessibility();
    setAccessibleName(title);
    const QStringList parts = title.split(QStringLiteral(" → "));
    // A plain title wraps, which only a column passes on to the page's
    // height; a split one is a row of its two halves and the arrow.
    row_ =
        new QBoxLayout(parts.size() == 2 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(IntroStyle::kIconGap);
    first_ = new QLabel(parts.size() == 2 ? parts.front() : title, this);
    first_->setWordWrap(parts.size() != 2);
    row_->addWidget(first_);
    if (parts.size() == 2) {
        arrow_ = new components::LirvaIcon(components::Glyph::arrowForward, IntroStyle::kTitleArrow,
                                           QColor(), this);
        second_ = new QLabel(parts.back(), this);
        row_->addWidget(arrow_);
        row_->addWidget(second_);
    }
    setCentred(true);
}

void IntroTitle::changeEvent(QEvent *event) {
    // The arrow points along the reading direction.
    if (event->type() == QEvent::LayoutDirectionChange && arrow_ != nullptr) {
        arrow_->setGlyph(layoutDirection() == Qt::RightToLeft ? components::Glyph::arrowBack
                                                              : components::Glyph::arrowForward);
    }
    QWidget::changeEvent(event);
}

void IntroTitle::setCentred(bool centred) {
    if (second_ != nullptr) {
        // The row of the two halves sits at its natural width.
        row_->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeading) | Qt::AlignVCenter);
        return;
    }
    // A plain title fills the width and aligns its own lines, so that it
    // wraps instead of being cut.
    first_->setAlignment(centred ? Qt::Alignment(Qt::AlignHCenter)
                                 : components::leadingAlignment(layoutDirection()));
}

void IntroTitle::setTitleFont(const QFont &font, const QColor &color) {
    for (QLabel *label : {first_, second_}) {
        if (label == nullptr) {
            continue;
        }
        label->setFont(font);
        ui::setTextColor(*label, color);
    }
    if (arrow_ != nullptr) {
        arrow_->setColor(color);
    }
}

} // namespace lirva::app::screens::intro
