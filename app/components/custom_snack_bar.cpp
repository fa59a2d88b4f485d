/*
 * Shows one floating message bar at a time over the bottom of a window, and lets code anywhere in
 * the app reach it through static calls. Messages and errors both become a label that goes through
 * show, which removes the old bar, builds a frame around the label, places it and starts its
 * timer. The current messenger and the error handlers are held in process-wide statics, so the two
 * can be registered in either order. The messenger is held weakly, and static calls made while
 * there is none do nothing.
 */
#include "app/components/custom_snack_bar.h"

#include <QtCore/QEvent>

#include "app/components/icon_buttons.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/accessible_announcement.h"
#include "app/ui/box_shadow.h"
#include "app/ui/kit_accessible.h"
#include "app/ui/modal_block.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles.h"
#include "app/ui/widget_palette.h"
#include "utils/base_exception.h"
#include "utils/logger_di.h"
#include "utils/spawn.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace lirva::app::components {

namespace kit = ui::theme::kit;

namespace {

// The messenger is not owned here. QPointer turns null when it is destroyed, so the static entry
// points need no explicit uninstall.
QPointer<SnackBarMessenger> &snackBarMessenger() {
    static QPointer<SnackBarMessenger> messenger;
    return messenger;
}

// How every installed messenger turns errors into text and opens them; set
// by the error feature, which may register before or after the window's
// messenger exists.
struct SnackBarErrorHandling {
    SnackBarMessenger::ErrorText text;
    SnackBarMessenger::OpenError open;
};

SnackBarErrorHandling &snackBarErrorHandling() {
    static SnackBarErrorHandling handling;
    return handling;
}

// The floating bar: a raised container, rounded, with a soft shadow. A
// screen reader reads it as a notification named by its message, said
// when it shows.
class SnackBarFrame final
    : public QWidget
    , public ui::KitAccessible {
public:
    SnackBarFrame(ui::UiContext ui, QWidget *parent) : QWidget(parent), ui_(ui) {
        ui::installKitAccessibility();
        setObjectName(QStringLiteral("custom_snack_bar"));
    }

    QAccessible::Role accessibleRole() const override { return QAccessible::Notification; }

protected:
    void paintEvent(QPaintEvent *) override {
        const auto &t = ui_.theme.theme();
        const auto &k = ui::theme::UiKitColors::of(t.brightness);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The widget is larger than the visible box to leave room for the shadow. With a blur of
        // 24, m is 12: the box is inset by 12 at the sides and bottom but by 6 at the top, where
        // the downward offset of the shadow needs less room. The layout margins in show and the
        // geometry in placeCurrent rely on the same m.
        const int m = kit::snackBar.shadowBlur / 2;
        const QRectF box = QRectF(rect()).adjusted(m, m / 2.0, -m, -m);
        ui::paintBoxShadow(p, box, kit::snackBar.radius,
                           {.color = ui::theme::faded(k.black, kit::snackBar.shadowOpacity),
                            .offset = {0, 4},
                            .blur = static_cast<double>(m)});
        QPainterPath path;
        path.addRoundedRect(box, kit::snackBar.radius, kit::snackBar.radius);
        p.fillPath(path, t.snackBar);
        p.setPen(QPen(t.colors.outlineVariant, 1));
        p.drawPath(path);
    }

private:
    ui::UiContext ui_;
};

// An error text that opens the error page when tapped.
class SnackBarErrorText final : public QLabel {
public:
    SnackBarErrorText(const QString &text, std::function<void()> onTap, QWidget *parent)
        : QLabel(text, parent), onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *) override {
        // The handler leads to hideCurrent, which schedules this label's frame for deletion.
        // Running a local copy keeps the closure alive even if the label goes away during the
        // call.
        const auto handler = onTap_;
        handler();
    }

private:
    std::function<void()> onTap_;
};

} // namespace

SnackBarMessenger::SnackBarMessenger(ui::UiContext ui, QWidget *window, QObject *parent)
    : QObject(parent), ui_(ui), window_(window), timer_(ui.scheduler) {
    if (window_ != nullptr) {
        window_->installEventFilter(this);
    }
}

void SnackBarMessenger::setErrorHandling(ErrorText text, OpenError open) {
    errorText_ = std::move(text);
    openError_ = std::move(open);
}

void SnackBarMessenger::placeCurrent() {
    if (!current_ || !window_) {
        return;
    }
    const int m = kit::snackBar.shadowBlur / 2;
    // The shadow room m is added back so that the margin and maximum width apply to the visible
    // box. With a margin of 16 and m of 12, a window of 400 gives a frame of 392 and a box of 368,
    // which leaves 16 on each side.
    const int width =
        std::min(window_->width() - 2 * (kit::snackBar.margin - m), kit::snackBar.maxWidth + 2 * m);
    // A wrapped label makes the height depend on the width. Qt answers with a negative value when
    // there is no such dependence, and then the size hint is used.
    const int height = current_->heightForWidth(width) > 0 ? current_->heightForWidth(width)
                                                           : current_->sizeHint().height();
    // The bar lives on the top-level window (see show): placed over the
    // messenger's area, wherever that sits in it.
    const QPoint origin = current_->parentWidget() == window_
                              ? QPoint(0, 0)
                              : window_->mapTo(current_->parentWidget(), QPoint(0, 0));
    current_->setGeometry(origin.x() + (window_->width() - width) / 2,
                          origin.y() + window_->height() - height - kit::snackBar.margin + m, width,
                          height);
}

// The event is only observed and still goes on to the window. The widget already has its new size
// when the resize event arrives, so placeCurrent can read it directly.
bool SnackBarMessenger::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window_ && event->type() == QEvent::Resize) {
        placeCurrent();
    }
    return QObject::eventFilter(watched, event);
}

// Stopping the timer keeps an old bar's timeout from closing its successor. Deletion is deferred
// because this can run inside a click on the bar's own button or label; hiding it first makes it
// disappear at once. Calling this with no bar is harmless.
void SnackBarMessenger::hideCurrent() {
    timer_.stop();
    if (current_) {
        current_->hide();
        current_->deleteLater();
        current_ = nullptr;
    }
}

// Takes ownership of content: it is either parented to the new frame or, when the window is gone,
// deleted on the spot.
void SnackBarMessenger::show(QWidget *content, int seconds) {
    hideCurrent();
    if (!window_) {
        delete content;
        return;
    }
    const auto &t = ui_.theme.theme();
    // On the top-level window, above the sheets and dialogs opened over the
    // page (they cover all of it): a confirmation of what was done in a
    // sheet ("Copied to clipboard") shows over that sheet and stays
    // usable while the page beneath is blocked.
    auto *frame = new SnackBarFrame(ui_, window_->window());
    ui::ModalBlock::markAboveModals(*frame);
    auto *row = new QHBoxLayout(frame);
    const int m = kit::snackBar.shadowBlur / 2;
    row->setContentsMargins(m + kit::snackBar.padding, m / 2 + 4, m + 4, m + 4);
    row->setSpacing(kit::snackBar.gap);
    content->setParent(frame);
    // This also matches the tappable error text, which derives from QLabel. Word wrap is what lets
    // placeCurrent ask for a height at a given width.
    if (auto *label = qobject_cast<QLabel *>(content)) {
        label->setFont(t.font(t.text.bodyMedium));
        label->setWordWrap(true);
        ui::setTextColor(*label, t.colors.onSurface);
    }
    row->addWidget(content, 1);
    row->addWidget(new CloseIconButton(
        ui_, [this] { hideCurrent(); }, {}, QStringLiteral("snack_bar_close_button"), frame));
    // current_ must be set before placeCurrent, which reads it and returns early when it is null.
    current_ = frame;
    placeCurrent();
    if (auto *label = qobject_cast<QLabel *>(content)) {
        frame->setAccessibleName(label->text());
    }
    frame->show();
    frame->raise();
    ui::announceAccessibleNameChange(frame);
    // The cast comes before the multiplication so that a large number of seconds does not overflow
    // int.
    timer_.startSingleShot(static_cast<qint64>(seconds) * 1000, this, [this] { hideCurrent(); });
}

void SnackBarMessenger::showMessage(const QString &text, std::optional<int> secondsDuration) {
    show(new QLabel(text), secondsDuration.value_or(kit::snackBar.durationSeconds));
}

// Rethrowing is how the type behind the pointer is found, and a null pointer must be ruled out
// first because rethrowing it is undefined. UnknownException is caught ahead of BaseException, so
// its own message is never used. A message of only spaces is trimmed to nothing and gives the
// fallback.
QString SnackBarMessenger::userText(const std::exception_ptr &error) {
    const QString fallback = l10n::CustomLocalization().unknown_error();
    if (!error) {
        return fallback;
    }
    try {
        std::rethrow_exception(error);
    } catch (const utils::UnknownException &) {
        return fallback;
    } catch (const utils::BaseException &known) {
        const QString text = known.message().value().trimmed();
        return text.isEmpty() ? fallback : text;
    } catch (...) {
        return fallback;
    }
}

void SnackBarMessenger::showError(std::exception_ptr error) {
    // The user reads a sentence in their language; what happened, with its
    // cause, is for the log.
    utils::LoggerDi::logger(QStringLiteral("CustomSnackBar"))
        .e(utils::describeException(error), error, QStringLiteral("CustomSnackBar"));
    const QString text = errorText_ ? errorText_(error) : userText(error);
    auto *label = new SnackBarErrorText(
        text,
        [this, error] {
            // The captured exception_ptr keeps the error alive while the bar is up. Without an
            // open handler a tap simply dismisses the bar.
            if (openError_) {
                openError_(error);
            }
            hideCurrent();
        },
        nullptr);
    show(label, kit::snackBar.durationSeconds);
}

void CustomSnackBar::install(SnackBarMessenger *messenger) {
    snackBarMessenger() = messenger;
    const SnackBarErrorHandling &handling = snackBarErrorHandling();
    if (messenger != nullptr && (handling.text || handling.open)) {
        messenger->setErrorHandling(handling.text, handling.open);
    }
}

void CustomSnackBar::setErrorHandling(SnackBarMessenger::ErrorText text,
                                      SnackBarMessenger::OpenError open) {
    // The arguments are moved into the static first, so the messenger's copies must be taken from
    // there and not from the emptied parameters.
    snackBarErrorHandling() = SnackBarErrorHandling{std::move(text), std::move(open)};
    if (snackBarMessenger()) {
        snackBarMessenger()->setErrorHandling(snackBarErrorHandling().text,
                                              snackBarErrorHandling().open);
    }
}

void CustomSnackBar::showMessage(const QString &text, std::optional<int> secondsDuration) {
    if (snackBarMessenger()) {
        snackBarMessenger()->showMessage(text, secondsDuration);
    }
}

void CustomSnackBar::showError(std::exception_ptr error) {
    if (snackBarMessenger()) {
        snackBarMessenger()->showError(std::move(error));
    }
}

} // namespace lirva::app::components
