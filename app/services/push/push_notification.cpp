/*
 * Builds the banner widget and turns clicks into its two callbacks. The constructor lays out a row
 * of image, texts and close button. The full texts are kept beside the labels, which show only
 * what elide() lets fit, so each resize can cut again from the whole text and a wider banner
 * regains words. The close button runs the close callback alone, while a left click on the frame
 * runs the tap callback first.
 */
#include "app/services/push/push_notification.h"

#include "app/services/push/push_banner_style.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::services::push {

PushNotification::PushNotification(Content content, std::function<void()> onTap,
                                   std::function<void()> onClose, QWidget *parent)
    : QFrame(parent), onTap_(std::move(onTap)), onClose_(std::move(onClose)) {
    setObjectName(QStringLiteral("pushNotification"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    // The row must exist before the setup methods run: they fetch it through layout() and append
    // to it, so their order is the order on screen.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    setupImage(content.image);
    setupTexts(content.title, content.body);
    setupClose(content.closeText);
}

void PushNotification::setupImage(const std::optional<QPixmap> &image) {
    const PushBannerStyle &style = kDefaultPushBannerStyle;
    image_ = new QLabel(this);
    image_->setFixedSize(style.imageSize, style.imageSize);
    image_->setScaledContents(false);
    // Without a picture the label stays as an empty square and the texts keep their place. Scaling
    // expands to cover: for a square of 50, a picture of 200 by 100 becomes 100 by 50, and the
    // copy keeps its left half.
    if (image && !image->isNull()) {
        // Cropped to cover the square, like the loading icon it stands in for.
        image_->setPixmap(image
                              ->scaled(style.imageSize, style.imageSize,
                                       Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                              .copy(0, 0, style.imageSize, style.imageSize));
    }
    auto *holder = new QVBoxLayout();
    holder->setContentsMargins(style.imageMargin, style.imageMargin, style.imageMargin,
                               style.imageMargin);
    holder->addWidget(image_);
    static_cast<QHBoxLayout *>(layout())->addLayout(holder);
}

// A label is created only for a text that is present; otherwise its pointer stays null, which
// elide() checks.
void PushNotification::setupTexts(const std::optional<QString> &title,
                                  const std::optional<QString> &body) {
    const PushBannerStyle &style = kDefaultPushBannerStyle;
    auto *column = new QVBoxLayout();
    column->setContentsMargins(style.textPadding, 0, style.textPadding, 0);
    column->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    // Plain text only: a message's texts come from outside.
    if (title) {
        fullTitle_ = *title;
        title_ = new QLabel(this);
        title_->setTextFormat(Qt::PlainText);
        QFont font = title_->font();
        font.setBold(true);
        title_->setFont(font);
        column->addWidget(title_);
    }
    if (body) {
        fullBody_ = *body;
        body_ = new QLabel(this);
        body_->setTextFormat(Qt::PlainText);
        body_->setWordWrap(true);
        // Caps the wrapped text at whole lines: with a line spacing of 16 and two lines, 32
        // pixels.
        body_->setMaximumHeight(body_->fontMetrics().lineSpacing() * style.bodyMaxLines);
        column->addWidget(body_);
    }
    // The stretch of 1 gives the texts the spare width of the row.
    static_cast<QHBoxLayout *>(layout())->addLayout(column, 1);
    // The labels have not been laid out yet, so this cut is provisional and resizeEvent() repeats
    // it.
    elide();
}

void PushNotification::setupClose(const QString &closeText) {
    close_ = new QToolButton(this);
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close_->setToolTip(closeText);
    // The button shows only an icon, so a screen reader needs this name.
    close_->setAccessibleName(closeText);
    close_->setAutoRaise(true);
    connect(close_, &QToolButton::clicked, this, [this]() {
        if (onClose_) {
            onClose_();
        }
    });
    layout()->addWidget(close_);
}

void PushNotification::elide() {
    if (title_ != nullptr) {
        // At least 1, so a label without width still gives elidedText a positive limit.
        const int width = std::max(title_->width(), 1);
        title_->setText(title_->fontMetrics().elidedText(fullTitle_, Qt::ElideRight, width));
    }
    // With two lines, a label 150 wide lets the text run to 300 pixels before the ellipsis.
    if (body_ != nullptr) {
        // Two lines' worth of text; the label wraps it.
        const int width = std::max(body_->width(), 1) * kDefaultPushBannerStyle.bodyMaxLines;
        body_->setText(body_->fontMetrics().elidedText(fullBody_, Qt::ElideRight, width));
    }
}

// Gives the text as received, not the shortened one on the label.
QString PushNotification::titleText() const {
    return fullTitle_;
}
QString PushNotification::bodyText() const {
    return fullBody_;
}
bool PushNotification::hasImage() const {
    return image_ != nullptr && !image_->pixmap().isNull();
}

void PushNotification::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    elide();
}

void PushNotification::mouseReleaseEvent(QMouseEvent *event) {
    // Releasing the button outside the frame calls the click off.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    // Copies: the close action deletes this widget.
    const auto onTap = onTap_;
    const auto onClose = onClose_;
    if (onTap) {
        onTap();
    }
    if (onClose) {
        onClose();
    }
}

} // namespace lirva::app::services::push
