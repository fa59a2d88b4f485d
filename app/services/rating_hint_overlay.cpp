/*
 * Shows a short row of glyphs along the bottom edge of a window, explaining what rating a song
 * twice does, and removes it after a given time. The overlay picks the colours from the window's
 * palette and the style, builds the toast as a child of the window and starts a single-shot timer.
 * Showing a new hint and the timer running out both go through closeCurrent(), which keeps at most
 * one toast current.
 */
#include "app/services/rating_hint_overlay.h"

#include "app/services/rating_hint_style.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace lirva::app::services {

namespace {

// Plain text format keeps Qt from guessing whether the text is rich text. The colour goes into the
// label's own palette, so neighbouring glyphs can differ.
QLabel *glyph(const QString &text, const QColor &color, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

RatingHintToast::RatingHintToast(int rating, QColor accent, QColor hint, QWidget *parent)
    : QFrame(parent), accent_(std::move(accent)) {
    setObjectName(QStringLiteral("ratingHintToast"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    const RatingHintStyle &style = defaultRatingHintStyle();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(style.padding, style.padding, style.padding, style.padding);
    row->setSpacing(style.spacing);
    row->addStretch(1);
    const QColor text = palette().color(QPalette::WindowText);
    const bool dislike = rating == -1;
    const QStringList parts{QStringLiteral("x2"),
                            QStringLiteral("\U0001F446"),
                            QStringLiteral("+"),
                            dislike ? QStringLiteral("\U0001F44E") : QStringLiteral("\u2665"),
                            QStringLiteral("="),
                            QStringLiteral("\U0001F464"),
                            dislike ? QStringLiteral("\u2717") : QStringLiteral("\u2713")};
    // Paired with parts by index, so both lists must keep the same length and order. A rating of
    // -1 gives a thumbs-down and a cross in the accent colour; other ratings give a heart and a
    // tick.
    const QList<QColor> colors{text, hint, text, accent_, text, hint, accent_};
    for (qsizetype index = 0; index < parts.size(); ++index) {
        row->addWidget(glyph(parts[index], colors[index], this));
    }
    row->addStretch(1);
    text_ = parts.join(QLatin1Char(' '));
}

QString RatingHintToast::text() const {
    return text_;
}

RatingHintOverlay::RatingHintOverlay(QWidget &window, utils::Scheduler &scheduler, QObject *parent)
    : QObject(parent), window_(&window), timer_(scheduler) {}

// The toast is a child of the window, not of this object, so it has to be deleted here. If the
// window went first, the QPointer is null and the delete does nothing.
RatingHintOverlay::~RatingHintOverlay() {
    timer_.stop();
    delete toast_.data();
}

void RatingHintOverlay::showRatingHint(int rating, RatingHintAccent accent, qint64 durationMs) {
    if (!window_) {
        return;
    }
    closeCurrent();
    const QPalette palette = window_->palette();
    const QColor hint = palette.color(QPalette::PlaceholderText);
    QColor color = hint;
    if (accent == RatingHintAccent::like) {
        color = defaultRatingHintStyle().likeAccent;
    } else if (accent == RatingHintAccent::dislike) {
        color = palette.color(QPalette::WindowText);
    }
    auto *toast = new RatingHintToast(rating, color, hint, window_);
    toast_ = toast;
    const int height = toast->sizeHint().height();
    const RatingHintStyle &style = defaultRatingHintStyle();
    // With an inset of 24, a 400 by 600 window and a toast 40 high, this gives x 24, y 536 and
    // width 352. The lower bound of 1 keeps the width positive in a window narrower than the two
    // insets.
    toast->setGeometry(style.bottomInset, window_->height() - height - style.bottomInset,
                       std::max(window_->width() - 2 * style.bottomInset, 1), height);
    toast->show();
    toast->raise();
    timer_.startSingleShot(durationMs, toast, [this]() { closeCurrent(); });
}

// deleteLater() waits for the event loop, so the toast is hidden first to vanish at once, and the
// pointer is cleared so that current() does not return a toast about to be deleted.
void RatingHintOverlay::closeCurrent() {
    timer_.stop();
    if (toast_) {
        toast_->hide();
        toast_->deleteLater();
    }
    toast_.clear();
}

} // namespace lirva::app::services
