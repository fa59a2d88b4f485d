#include "app/screens/intro/intro_title.h"

#include "app/components/lirva_icon.h"
#include "app/screens/intro/intro_style.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace lirva::app::screens::intro {

IntroTitle::IntroTitle(core::ui::UiContext ui, const QString &title, QWidget *parent)
    : QWidget(parent), ui_(ui), title_(title) {
    core::ui::installKitAccessibility();
    setAccessibleName(title);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(IntroStyle::kIconGap);
    const QStringList parts = title.split(QStringLiteral(" → "));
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
    const Qt::Alignment alignment = centred ? Qt::AlignHCenter : Qt::AlignLeading;
    row_->setAlignment(alignment | Qt::AlignVCenter);
    first_->setAlignment(alignment);
}

void IntroTitle::setTitleFont(const QFont &font, const QColor &color) {
    for (QLabel *label : {first_, second_}) {
        if (label == nullptr) {
            continue;
        }
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
    if (arrow_ != nullptr) {
        arrow_->setColor(color);
    }
}

} // namespace lirva::app::screens::intro
