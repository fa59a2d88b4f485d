/*
 * Covers a window with a page that dims it and shows built content in a panel, either a bottom
 * sheet or a centred dialog. The constructor builds the content, starts the opening motion and
 * takes the focus; each motion step and each window resize runs relayout, which places and clips
 * the panel for paintEvent to draw under. Closing and destruction both lead to a single finished
 * signal, guarded by finished_, and that signal resumes the coroutine that opened the page.
 */
#include "app/ui/adaptive_modal.h"

#include "app/ui/box_shadow.h"
#include "app/ui/modal_block.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <cmath>

namespace lirva::app::ui {

namespace kit = theme::kit;

namespace {

// What a reader calls the page: the content's own name, else its first
// line of text (the sheets and dialogs open with their title).
QString modalTitle(const QWidget &content) {
    if (!content.accessibleName().isEmpty()) {
        return content.accessibleName();
    }
    // A line inside a button or a list row names that, not the page.
    const auto insideAControl = [&content](const QWidget *label) {
        // The walk stops at the content itself, so a content widget that is a button does not
        // disqualify its own labels.
        for (QWidget *up = label->parentWidget(); up != nullptr && up != &content;
             up = up->parentWidget()) {
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(up);
            if (node != nullptr && node->role() == QAccessible::Button) {
                return true;
            }
        }
        return false;
    };
    for (const QLabel *label : content.findChildren<QLabel *>()) {
        const QString text = label->text().trimmed();
        // A label set explicitly to rich text is passed over, because its text() would give the
        // reader markup.
        if (!text.isEmpty() && label->textFormat() != Qt::RichText && !insideAControl(label)) {
            return text;
        }
    }
    return {};
}

} // namespace

AdaptiveModalKind adaptiveModalKind(double windowWidth) {
    // Every comparison with NaN is false, so without the explicit test an unknown width would come
    // out as a dialog.
    return std::isnan(windowWidth) || windowWidth < kit::modal.sheetBelow
               ? AdaptiveModalKind::sheet
               : AdaptiveModalKind::dialog;
}

QSizeF adaptiveDialogContentLimits(QSizeF window) {
    const double inset = 2.0 * kit::modal.dialogInset;
    // With an inset of 32 a side, a 700 by 500 window allows 636 by 436, while one 1000 wide stops
    // at the maximum of 780.
    return {std::min(window.width() - inset, static_cast<double>(kit::modal.dialogMaxWidth)),
            std::max(window.height() - inset, 0.0)};
}

// The kind is chosen once from the width at opening; a later resize moves the panel but never
// turns a sheet into a dialog. The focus widget is remembered here, before setFocus below takes
// the keyboard away from it.
AdaptiveModal::AdaptiveModal(QWidget *window, UiContext ui, AdaptiveModalOptions options,
                             const AdaptiveModalBuilder &builder)
    : QWidget(window)
    , ui_(ui)
    , options_(std::move(options))
    , kind_(adaptiveModalKind(window->width()))
    , open_(ui.scheduler, this, [this] { relayout(); })
    , opener_(QApplication::focusWidget()) {
    setObjectName(kind_ == AdaptiveModalKind::dialog ? QStringLiteral("adaptive_modal_page_dialog")
                                                     : QStringLiteral("adaptive_modal_page_sheet"));
    installKitAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    panel_ = new QWidget(this);
    auto *layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    // The builder receives the page so that the content can close it later; content() is still
    // null while it runs. A null return gives a page with an empty panel.
    content_ = builder(*this);
    if (content_ != nullptr) {
        layout->addWidget(content_);
        setAccessibleName(modalTitle(*content_));
    }
    window->installEventFilter(this);
    setGeometry(window->rect());
    open_.animateTo(1, kit::modal.openMs, QEasingCurve::OutCubic);
    // Puts the panel at its starting position before the page is first shown.
    relayout();
    show();
    raise();
    block_ = std::make_unique<ModalBlock>(*this);
    setFocus(Qt::OtherFocusReason);
    QAccessibleEvent opened(this, QAccessible::DialogStart);
    QAccessible::updateAccessibility(&opened);
}

// Covers a page destroyed without close, for example together with its window: whoever waits still
// gets an answer, an invalid QVariant.
AdaptiveModal::~AdaptiveModal() {
    if (!finished_) {
        finished_ = true;
        Q_EMIT finished({});
    }
}

// Only the first call counts; later ones return without emitting, so their results are dropped.
void AdaptiveModal::close(const QVariant &result) {
    if (finished_) {
        return;
    }
    finished_ = true;
    // The block goes before the focus is handed back, because the opener belongs to the page
    // beneath, which takes no input while the block lives.
    block_.reset();
    QAccessibleEvent closed(this, QAccessible::DialogEnd);
    QAccessible::updateAccessibility(&closed);
    hide();
    // The keyboard goes back to what opened the page (the copy button),
    // not to whatever follows the gone page in the focus chain.
    if (!opener_.isNull() && opener_->isVisible() && opener_->isEnabled()) {
        opener_->setFocus(Qt::OtherFocusReason);
    }
    Q_EMIT finished(result);
    // Deletion waits for the event loop, since close can be running inside this widget's own mouse
    // or key handler.
    deleteLater();
}

QRect AdaptiveModal::panelGeometry() const {
    return panel_->geometry();
}

void AdaptiveModal::relayout() {
    const QSize area = size();
    if (kind_ == AdaptiveModalKind::dialog) {
        const QSizeF limits = adaptiveDialogContentLimits(area);
        QSize hint = content_ != nullptr ? content_->sizeHint() : QSize();
        // A widget without a layout hints -1 by -1, which the lower bound turns into 0.
        const int w = std::clamp(hint.width(), 0, static_cast<int>(limits.width()));
        const int h = std::clamp(hint.height(), 0, static_cast<int>(limits.height()));
        // The dialog slides up into its centred place: with an inset of 32 it starts 32 pixels
        // low, is 16 low at half way and ends at 0.
        const int rise = qRound((1 - open_.value()) * kit::modal.dialogInset);
        panel_->setGeometry((area.width() - w) / 2, (area.height() - h) / 2 + rise, w, h);
    } else {
        const int maxH = std::max(0, area.height() - kit::modal.sheetTopGap);
        const int hint = content_ != nullptr ? content_->sizeHint().height() : 0;
        const int h = options_.expand ? maxH : std::min(maxH, hint);
        // The sheet keeps its full height and slides in from below the window. At 400 high in a
        // 700 high window, its top goes from 700 when closed through 600 at a quarter to 300 when
        // open.
        const int top = area.height() - qRound(h * open_.value());
        panel_->setGeometry(0, top, area.width(), h);
    }
    // The content is clipped to the rounded panel.
    const double radius =
        kind_ == AdaptiveModalKind::dialog ? kit::modal.dialogRadius : kit::modal.sheetRadius;
    // A sheet's outline is extended by one radius below the panel, so its lower rounded corners
    // fall outside and the bottom edge stays square.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(panel_->size()))
                            .adjusted(0, 0, 0, kind_ == AdaptiveModalKind::sheet ? radius : 0),
                        radius, radius);
    panel_->setMask(QRegion(clip.toFillPolygon().toPolygon()));
    update();
}

// The page paints the barrier and the panel's background itself; the panel is a child and its
// content appears on top. The path repeats the shape of the mask in relayout, so the two must
// change together.
void AdaptiveModal::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto &kitColors = theme::UiKitColors::of(ui_.theme.brightness());
    const QColor barrier = options_.barrierColor.value_or(
        kind_ == AdaptiveModalKind::dialog
            ? theme::faded(kitColors.black, kit::modal.barrierOpacity)
            : theme::faded(kitColors.black, 0.54));
    // The barrier's opacity follows the opening motion, from clear to its full colour.
    p.fillRect(rect(), theme::faded(barrier, open_.value()));
    const QRectF panel = panel_->geometry();
    const double radius =
        kind_ == AdaptiveModalKind::dialog ? kit::modal.dialogRadius : kit::modal.sheetRadius;
    QPainterPath path;
    if (kind_ == AdaptiveModalKind::dialog) {
        paintBoxShadow(
            p, panel, radius,
            {.color = theme::faded(kitColors.black, 0.24), .offset = {0, 8}, .blur = 24});
        path.addRoundedRect(panel, radius, radius);
    } else {
        path.addRoundedRect(panel.adjusted(0, 0, 0, radius), radius, radius);
    }
    p.fillPath(path, options_.background);
}

void AdaptiveModal::mousePressEvent(QMouseEvent *event) {
    // Presses that the content ignores travel up to this handler as well, so the position decides
    // whether the barrier was hit. The event stays accepted and does not go on to the window.
    if (!panel_->geometry().contains(event->position().toPoint())) {
        close();
    }
}

// Escape arrives here from a focused child only when that child leaves the key unhandled.
void AdaptiveModal::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool AdaptiveModal::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // The new geometry has to come first, as relayout reads the page's own size. The event is
        // not consumed, so the window still handles its resize.
        setGeometry(parentWidget()->rect());
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

// The options and builder are taken by value because a coroutine keeps its parameters in its own
// frame. The host must not be null, and its window becomes the parent that owns the page.
QCoro::Task<QVariant> showAdaptiveModalPageAsync(QWidget *host, UiContext ui,
                                                 AdaptiveModalOptions options,
                                                 AdaptiveModalBuilder builder) {
    QPointer<AdaptiveModal> modal =
        new AdaptiveModal(host->window(), ui, std::move(options), builder);
    // The modal always emits once: on close, or when it is destroyed with its window.
    const QVariant result = co_await qCoro(modal.data(), &AdaptiveModal::finished);
    // The modal is not touched after the wait, since it may already be in its destructor.
    co_return result;
}

} // namespace lirva::app::ui
