#include "app/components/sheet/bottom_sheet.h"

#include "app/ui/kit_accessible.h"
#include "app/ui/modal_block.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles_sheet.h"

#include <QtGui/QAccessible>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lirva::app::components::sheet {

namespace {

namespace kit = ui::theme::kit;

// The sheet's own surface: what assistive technology sees as the dialog.
// The scrim around it is no part of it.
class BottomSheetPanel final
    : public QWidget
    , public ui::KitAccessible {
public:
    explicit BottomSheetPanel(QWidget *parent) : QWidget(parent) { ui::installKitAccessibility(); }
    [[nodiscard]] QAccessible::Role accessibleRole() const override { return QAccessible::Dialog; }
    void accessibleState(QAccessible::State &state) const override { state.modal = true; }
};

double bottomSheetFraction(std::optional<double> wanted) {
    const double value = wanted.value_or(kit::bottomSheet.defaultHeightFraction);
    if (!std::isfinite(value)) {
        return kit::bottomSheet.defaultHeightFraction;
    }
    return std::clamp(value, kit::bottomSheet.minHeightFraction,
                      kit::bottomSheet.maxHeightFraction);
}

// Widgets inside `root` that Tab may reach, in the window's focus order.
QList<QWidget *> bottomSheetFocusChain(QWidget *root) {
    QList<QWidget *> chain;
    QWidget *start = root;
    QWidget *at = root->nextInFocusChain();
    while (at != nullptr && at != start) {
        if (root->isAncestorOf(at) && at->isVisibleTo(root) && at->isEnabled() &&
            (at->focusPolicy() & Qt::TabFocus) != 0) {
            chain.push_back(at);
        }
        at = at->nextInFocusChain();
    }
    return chain;
}

} // namespace

BottomSheet::BottomSheet(QWidget *opener, ui::UiContext ui, BottomSheetOptions options,
                         const BottomSheetBuilder &builder)
    : QWidget(options.host != nullptr ? options.host : opener->window())
    , ui_(ui)
    , opener_(opener)
    , fraction_(bottomSheetFraction(options.heightFraction))
    , shown_(ui.scheduler, this, [this] { onStep(); }) {
    setObjectName(QStringLiteral("bottom_sheet"));
    // The sheet keeps the keyboard when its content has nothing to focus.
    setFocusPolicy(Qt::StrongFocus);
    panel_ = new BottomSheetPanel(this);
    panel_->setObjectName(QStringLiteral("bottom_sheet_panel"));
    panel_->setAccessibleName(options.accessibleName);
    auto *layout = new QVBoxLayout(panel_);
    // The top strip holds the painted handle and is where a drag starts.
    layout->setContentsMargins(0, kit::bottomSheet.handleArea, 0, 0);
    content_ = builder ? builder(*this) : nullptr;
    if (content_ != nullptr) {
        layout->addWidget(content_);
    }
    panel_->installEventFilter(this);
    parentWidget()->installEventFilter(this);
    setGeometry(parentWidget()->rect());
    if (ui::MotionSettings::shared().reduceMotion()) {
        shown_.jumpTo(1);
    } else {
        shown_.animateTo(1, kit::bottomSheet.openMs, QEasingCurve::OutCubic);
    }
    relayout();
    show();
    raise();
    block_ = std::make_unique<ui::ModalBlock>(*this);
    focusFirst();
    // Screen readers announce the sheet as a dialog that has opened.
    QAccessibleEvent opened(panel_, QAccessible::DialogStart);
    QAccessible::updateAccessibility(&opened);
}

BottomSheet::~BottomSheet() {
    if (!delivered_) {
        // The window went away before the sheet finished closing: the opener
        // still hears of it, with what was chosen if anything was.
        delivered_ = true;
        const std::optional<QVariant> result = closing_ ? result_ : std::nullopt;
        completion_.complete(result);
        Q_EMIT finished(result);
    }
}

void BottomSheet::finish(const QVariant &result) {
    close(result);
}

void BottomSheet::dismiss() {
    close(std::nullopt);
}

void BottomSheet::close(std::optional<QVariant> result) {
    if (closing_) {
        return;
    }
    closing_ = true;
    dragging_ = false;
    result_ = std::move(result);
    QAccessibleEvent closed(panel_, QAccessible::DialogEnd);
    QAccessible::updateAccessibility(&closed);
    // The page comes back first: the opener takes the keyboard only when
    // it is enabled again.
    block_.reset();
    if (opener_ != nullptr && opener_->isVisible()) {
        // An opener that holds its button (the mini player's listening
        // button) gives the keyboard to it, not to a frame no one can name.
        QWidget *target = opener_;
        if ((opener_->focusPolicy() & Qt::TabFocus) == 0) {
            const QList<QWidget *> inside = bottomSheetFocusChain(opener_);
            QWidget *last = opener_->focusWidget();
            target = last != nullptr && inside.contains(last) ? last
                     : inside.isEmpty()                       ? opener_.data()
                                                              : inside.front();
        }
        target->setFocus(Qt::OtherFocusReason);
    }
    // Nothing inside takes input while it slides away.
    panel_->setEnabled(false);
    if (ui::MotionSettings::shared().reduceMotion() || shown_.value() <= 0) {
        complete();
        return;
    }
    shown_.animateTo(0, kit::bottomSheet.closeMs, QEasingCurve::InCubic);
}

void BottomSheet::complete() {
    if (delivered_) {
        return;
    }
    delivered_ = true;
    hide();
    deleteLater();
    completion_.complete(result_);
    Q_EMIT finished(result_);
}

void BottomSheet::onStep() {
    relayout();
    if (closing_ && !shown_.isRunning() && shown_.value() <= 0) {
        complete();
    }
}

QRect BottomSheet::restingPanelRect() const {
    const int height = static_cast<int>(std::lround(this->height() * fraction_));
    const int width = std::min(this->width(), kit::bottomSheet.maxWidth);
    return {(this->width() - width) / 2, this->height() - height, width, height};
}

QRect BottomSheet::panelGeometry() const {
    return panel_->geometry();
}

void BottomSheet::relayout() {
    QRect rect = restingPanelRect();
    const int hidden = static_cast<int>(std::lround(rect.height() * (1 - shown_.value())));
    rect.translate(0, hidden);
    panel_->setGeometry(rect);
    update();
}

void BottomSheet::focusFirst() {
    const QList<QWidget *> chain = bottomSheetFocusChain(panel_);
    if (chain.isEmpty()) {
        setFocus(Qt::OtherFocusReason);
    } else {
        chain.front()->setFocus(Qt::TabFocusReason);
    }
}

void BottomSheet::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto &colors = ui_.theme.colors();
    const auto &st = kit::bottomSheet;
    p.fillRect(rect(), ui::theme::faded(colors.scrim, st.scrimOpacity * shown_.value()));
    const QRectF panel = panel_->geometry();
    QPainterPath shape;
    // Rounded at the top only: the bottom runs off the window's edge.
    shape.addRoundedRect(panel.adjusted(0, 0, 0, st.cornerRadius), st.cornerRadius,
                         st.cornerRadius);
    p.setClipRect(panel);
    p.fillPath(shape, colors.surfaceContainerLow);
    const QRectF handle(panel.center().x() - st.handleWidth / 2.0, panel.top() + st.handleTop,
                        st.handleWidth, st.handleHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(ui::theme::faded(colors.onSurfaceVariant, st.handleOpacity));
    p.drawRoundedRect(handle, st.handleHeight / 2.0, st.handleHeight / 2.0);
}

void BottomSheet::mousePressEvent(QMouseEvent *event) {
    // Presses on the sheet are the panel's; what reaches here is the scrim.
    if (!panel_->geometry().contains(event->position().toPoint())) {
        dismiss();
    }
    event->accept();
}

void BottomSheet::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        dismiss();
    }
    // The keyboard is the sheet's while it is open: a key its content left
    // alone must not reach the page beneath (Backspace or Alt+Left there
    // would go back under the sheet).
    event->accept();
}

void BottomSheet::wheelEvent(QWheelEvent *event) {
    // The page beneath does not scroll under the scrim.
    event->accept();
}

bool BottomSheet::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab go round the sheet's own controls and never leave.
    const QList<QWidget *> chain = bottomSheetFocusChain(panel_);
    if (chain.isEmpty()) {
        setFocus(Qt::TabFocusReason);
        return true;
    }
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    const qsizetype count = chain.size();
    const qsizetype target =
        at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    chain[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool BottomSheet::handleDrag(QEvent *event) {
    const auto &st = kit::bottomSheet;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const double height = restingPanelRect().height();
    if (closing_ || height <= 0) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton) {
            return false;
        }
        dragging_ = true;
        dragStartY_ = mouse->globalPosition().y();
        dragStartShown_ = shown_.value();
        return true;
    case QEvent::MouseMove: {
        if (!dragging_) {
            return false;
        }
        // Only downwards: the sheet never rises above its resting place.
        const double moved = mouse->globalPosition().y() - dragStartY_;
        shown_.jumpTo(std::clamp(dragStartShown_ - moved / height, 0.0, 1.0));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!dragging_ || mouse->button() != Qt::LeftButton) {
            return false;
        }
        dragging_ = false;
        const double pulled = (1 - shown_.value()) * height;
        if (pulled > st.dismissDragFraction * height) {
            dismiss();
        } else if (ui::MotionSettings::shared().reduceMotion()) {
            shown_.jumpTo(1);
        } else {
            shown_.animateTo(1, st.openMs, QEasingCurve::OutCubic);
        }
        return true;
    }
    default:
        return false;
    }
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        relayout();
    }
    if (watched == panel_ &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
         event->type() == QEvent::MouseButtonRelease)) {
        return handleDrag(event);
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<std::optional<QVariant>> openBottomSheet(QWidget *opener, ui::UiContext ui,
                                                     BottomSheetOptions options,
                                                     BottomSheetBuilder builder) {
    auto *sheet = new BottomSheet(opener, ui, std::move(options), builder);
    // No time limit: the user takes the time they need, and the sheet
    // completes exactly once, when it has closed or when it is destroyed
    // with its window (an awaited signal of a destroyed sender never comes).
    const utils::SharedCompletion<std::optional<QVariant>> completion = sheet->completion();
    const std::optional<QVariant> result = co_await completion.waitAsync();
    co_return result;
}

} // namespace lirva::app::components::sheet
