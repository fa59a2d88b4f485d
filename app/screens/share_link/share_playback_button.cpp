/*
 * Draws the playback-sharing button of the player and opens the sharing sheet from it. Each bloc
 * state goes through render(), which picks the glyph from the role, the dot colour from the
 * connection and the texts from the session, then starts or stops the pulse. The pulse is an
 * animated value that onPulseStep() passes to the icon as the dot's opacity and sends back and
 * forth while the button is busy. inSession_ is shared by the icon, the texts and the label's
 * colour, so render() sets it before anything else reads it. Errors are presented when their text
 * changes, and once more after the first frame.
 */
#include "app/screens/share_link/share_playback_button.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/lirva_icon.h"
#include "app/components/sheet/bottom_sheet.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/share_link/present_share_link_error.h"
#include "app/screens/share_link/share_sheet_parts.h"
#include "app/screens/share_link/share_sheet_style.h"
#include "app/screens/share_link/shared_session_panel.h"
#include "app/share_link/links/share_link_links_events.h"
#include "app/share_link/share_link_bloc.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "utils/scheduler.h"
#include "utils/spawn.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

namespace lirva::app::screens::share_link {

using app::share_link::ShareConnectionStatus;
using app::share_link::SharedPlaybackUiStatus;
using app::share_link::ShareLinkState;
using components::Glyph;

namespace {

// The statuses in which something is still under way; in a session they make the dot pulse even
// when the bloc reports no loading.
bool busyStatus(SharedPlaybackUiStatus status) {
    return status == SharedPlaybackUiStatus::connecting ||
           status == SharedPlaybackUiStatus::recovering ||
           status == SharedPlaybackUiStatus::applying ||
           status == SharedPlaybackUiStatus::commandPending;
}

} // namespace

// ---------- status icon ----------

ShareStatusIcon::ShareStatusIcon(ui::UiContext ui, int glyphSize, QWidget *parent)
    : QWidget(parent), ui_(ui), glyphSize_(glyphSize) {
    // Clicks pass through the icon to the surface beneath it, which handles the tap.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
}

void ShareStatusIcon::set(Glyph glyph, bool active, std::optional<QColor> dotColor) {
    glyph_ = glyph;
    active_ = active;
    // The colour is kept even when `active` is false; paintEvent() needs both an active state and
    // a colour to draw the dot.
    dotColor_ = std::move(dotColor);
    update();
}

void ShareStatusIcon::setGlyphSize(int glyphSize) {
    glyphSize_ = glyphSize;
    setFixedSize(sizeHint());
    update();
}

void ShareStatusIcon::setDotOpacity(qreal opacity) {
    // qFuzzyCompare() works relative to the size of its operands and is of no use near 0, so both
    // sides are moved up by 1. Steps that do not change the opacity cause no repaint.
    if (!qFuzzyCompare(opacity + 1, dotOpacity_ + 1)) {
        dotOpacity_ = opacity;
        // Only this small square repaints while the dot pulses.
        update();
    }
}

QSize ShareStatusIcon::sizeHint() const {
    // Room for the dot where it leaves the glyph's box.
    const int side = glyphSize_ + 2 * kShareSheet.dotOutside;
    return {side, side};
}

void ShareStatusIcon::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto &t = ui_.theme.theme();
    const QRectF box(kShareSheet.dotOutside, kShareSheet.dotOutside, glyphSize_, glyphSize_);
    const QColor ink = active_ ? t.colors.primary
                               : ui::theme::faded(t.colors.onSurface, kShareSheet.idleIconOpacity);
    components::paintGlyph(painter, box, glyph_, ink);
    if (!active_ || !dotColor_) {
        return;
    }
    // The bottom end corner: right, or left in a right-to-left layout.
    const qreal d = kShareSheet.dot;
    const qreal x = layoutDirection() == Qt::RightToLeft ? 0 : width() - d;
    const QRectF dot(x, height() - d, d, d);
    // Set after the glyph has been painted, so the pulse fades the dot and its ring while the
    // glyph keeps its full strength.
    painter.setOpacity(dotOpacity_);
    painter.setPen(QPen(t.colors.surface, kShareSheet.dotRing));
    painter.setBrush(*dotColor_);
    // A pen is centred on the outline it draws, so the ellipse is drawn in by half the ring's
    // width. With a ring of 2 it moves in by 1 on each side, and the outer edge of the ring meets
    // the dot's square instead of being cut off.
    painter.drawEllipse(dot.adjusted(kShareSheet.dotRing / 2.0, kShareSheet.dotRing / 2.0,
                                     -kShareSheet.dotRing / 2.0, -kShareSheet.dotRing / 2.0));
}

// ---------- button ----------

SharePlaybackButton::SharePlaybackButton(ui::UiContext ui,
                                         std::shared_ptr<app::share_link::ShareLinkBloc> bloc,
                                         SharePlaybackActions actions,
                                         SharePlaybackButtonOptions options, QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , bloc_(std::move(bloc))
    , actions_(std::move(actions))
    , options_(std::move(options))
    , pulse_(
          ui.scheduler, this, [this] { onPulseStep(); }, kShareSheet.pulseHigh) {
    setObjectName(options_.key);
    // The pulsing dot repaints only the status icon's own small square
    // (ShareStatusIcon::setDotOpacity), never the player around it.
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    surface_ = new components::AppleInteractiveSurface(ui_, this);
    surface_->setObjectName(options_.key + QStringLiteral("_surface"));
    outer->addWidget(surface_);
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kShareSheet.labelGap);
    const bool labelled = options_.showSessionLabel;
    // The condition reads as (not labelled and dense): a button with a session label ignores
    // `dense` and keeps the normal glyph, just as its extent does below.
    const int glyph =
        !labelled && options_.dense ? kShareSheet.denseGlyph : kShareSheet.buttonGlyph;
    icon_ = new ShareStatusIcon(ui_, glyph, row);
    line->addWidget(icon_);
    if (labelled) {
        label_ = new ShareElidedLabel(row);
        label_->setObjectName(options_.key + QStringLiteral("_label"));
        label_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        label_->setMaximumWidth(kShareSheet.labelMaxWidth);
        line->addWidget(label_);
        surface_->setInset(QMargins(kShareSheet.buttonPadding, 0, kShareSheet.buttonPadding, 0));
        // The labelled surface gets a minimum and no fixed size, since its width follows the text
        // up to labelMaxWidth. The variant without a label is a fixed square.
        surface_->setMinimumExtent(QSize(kShareSheet.buttonExtent, kShareSheet.buttonExtent));
        surface_->setMinimumHeight(kShareSheet.buttonExtent);
    } else {
        const int extent = options_.dense ? kShareSheet.denseExtent : kShareSheet.buttonExtent;
        surface_->setFixedSize(extent, extent);
        surface_->setMinimumExtent(QSize(extent, extent));
    }
    surface_->setChild(row);
    surface_->setCornerRadius(kShareSheet.buttonExtent / 2.0);
    surface_->setOnTap([this]() { showShareDialog(); });
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    // The state is drawn first, then a changed error is presented. lastError_ is updated even when
    // presentError() turns the error down because the button is hidden, so a later state with the
    // same text does not present it.
    bloc_->listen(this, [this](const ShareLinkState &state) {
        render(state);
        if (state.error != lastError_) {
            lastError_ = state.error;
            presentError(state);
        }
    });
    // Remembered so that a following state which merely repeats this error is not taken for a new
    // one; the scheduled call below deals with it.
    lastError_ = bloc_->state().error;
    render(bloc_->state());
    // An error already pending when the button first shows is presented
    // once, after the first frame.
    ui_.scheduler.schedule(0, this, [this]() { presentError(bloc_->state()); });
}

SharePlaybackButton::~SharePlaybackButton() = default;

// Empty when the button was made without a session label.
QString SharePlaybackButton::label() const {
    return label_ != nullptr ? label_->text() : QString();
}

QWidget *SharePlaybackButton::openSheet() const {
    return sheet_.data();
}

void SharePlaybackButton::showShareDialog() {
    // Both loads are asked for before the check for an open sheet, so a tap while the sheet is up
    // refreshes its data without opening a second one.
    bloc_->add(std::make_shared<app::share_link::LoadMyShareLinksEvent>());
    bloc_->add(std::make_shared<app::share_link::LoadConnectionHistoryEvent>());
    // A sheet that is already closing does not count as open, so a tap during its closing opens a
    // new one.
    if (sheet_ && !sheet_->isClosing()) {
        return;
    }
    components::sheet::BottomSheetOptions options;
    options.heightFraction = kShareSheet.sheetHeightFraction;
    options.accessibleName = l10n::CustomLocalization().shareScreenTitle();
    const QPointer<QWidget> anchor(this);
    sheet_ = new components::sheet::BottomSheet(
        this, ui_, std::move(options),
        [this, anchor](components::sheet::BottomSheet &sheet) -> QWidget * {
            // The sheet's content receives a way to close its owner. The guarded pointer turns
            // that call into nothing if the sheet has gone by then.
            QPointer<components::sheet::BottomSheet> owner(&sheet);
            return new SharePlaybackSheet(
                ui_, bloc_, actions_,
                [owner]() {
                    if (owner) {
                        owner->dismiss();
                    }
                },
                anchor);
        });
}

void SharePlaybackButton::presentError(const ShareLinkState &state) {
    // isVisible() is also false when a parent is hidden, so a button on a page that is not showing
    // presents nothing.
    if (!isVisible() || !state.error) {
        return;
    }
    utils::spawn(presentShareLinkError(*bloc_, this, ui_, state));
}

void SharePlaybackButton::render(const ShareLinkState &state) {
    const l10n::CustomLocalization texts;
    // The public invitation takes precedence over the active session as the source of the name
    // when both are present.
    const std::optional<app::share_link::ShareSessionLink> &sessionLink =
        state.activePublicInvitation ? state.activePublicInvitation : state.activeSession;
    inSession_ = state.hasActiveSession();
    // There is no pulse outside a session or when the option is off. In a session one reason is
    // enough: a connected session whose local playback is still loading pulses too.
    const bool busy =
        inSession_ && options_.pulseWhileBusy &&
        (state.isLoading || state.localPlaybackLoading || busyStatus(state.sharedPlaybackStatus));
    setPulsing(busy);

    const auto &t = ui_.theme.theme();
    std::optional<QColor> dot;
    switch (app::share_link::effectiveShareConnectionStatus(state.connectionStatus,
                                                            state.sharedPlaybackStatus)) {
    case ShareConnectionStatus::connected:
        // A theme may come without a valid tertiary colour; the secondary one stands in, so a
        // connected session still has a visible dot.
        dot = t.colors.tertiary.isValid() ? t.colors.tertiary : t.colors.secondary;
        break;
    case ShareConnectionStatus::connecting:
    case ShareConnectionStatus::reconnecting:
        dot = t.colors.primary;
        break;
    case ShareConnectionStatus::error:
        dot = t.colors.error;
        break;
    case ShareConnectionStatus::disconnected:
        dot = t.hint;
        break;
    }
    // The glyph for a state with no role, or with a role other than the two below.
    Glyph glyph = Glyph::sensors;
    if (state.myRole == app::share_link::ShareRole::controller) {
        glyph = Glyph::remoteControl;
    } else if (state.myRole == app::share_link::ShareRole::listener) {
        glyph = Glyph::headphones;
    }
    icon_->set(glyph, inSession_, dot);

    // A missing name and one made of spaces end up the same: both are empty after trimming and are
    // replaced by the general text for an active session.
    QString name = sessionLink ? sessionLink->name.value_or(QString()).trimmed() : QString();
    if (name.isEmpty()) {
        name = texts.shareActiveSession();
    }
    description_ = inSession_
                       ? name + QStringLiteral(" · ") + sharedSessionStatusLabel(*this, state)
                       : texts.sharePlaybackTooltip();
    surface_->setSemanticLabel(description_);
    if (label_ != nullptr) {
        label_->setText(inSession_ ? name : texts.sharePlaybackTooltip());
    } else {
        // Without a label the full description goes into the tooltip. A labelled button shows the
        // name itself, and the status after the name reaches it through the semantic label.
        surface_->setTooltipText(description_);
    }
    // Needed on each render and not just on a theme change, because the label's colour depends on
    // inSession_.
    applyTheme();
}

void SharePlaybackButton::setPulsing(bool pulsing) {
    // Started or stopped only when busy changes; reduced motion keeps the
    // dot still.
    const bool wanted = pulsing && !ui::MotionSettings::shared().reduceMotion();
    if (wanted == pulsing_) {
        return;
    }
    // Stored before the animation is touched, because onPulseStep() reads it: when the jump back
    // to pulseHigh reports a step, the flag is already false and no new run begins.
    pulsing_ = wanted;
    if (pulsing_) {
        pulse_.animateTo(kShareSheet.pulseLow, kShareSheet.pulseMs, QEasingCurve::InOutSine);
    } else {
        pulse_.jumpTo(kShareSheet.pulseHigh);
    }
}

void SharePlaybackButton::onPulseStep() {
    // Runs on each step. While a run is under way it just passes the value on; when a run has
    // ended at pulseLow the next one goes to pulseHigh, and after that back to pulseLow, until
    // setPulsing() clears the flag.
    icon_->setDotOpacity(pulse_.value());
    if (pulsing_ && !pulse_.isRunning()) {
        // Forwards and backwards for as long as the connection is busy.
        const qreal next = qFuzzyCompare(pulse_.value(), kShareSheet.pulseLow)
                               ? kShareSheet.pulseHigh
                               : kShareSheet.pulseLow;
        pulse_.animateTo(next, kShareSheet.pulseMs, QEasingCurve::InOutSine);
    }
}

void SharePlaybackButton::applyTheme() {
    // Without a label there is nothing to style here; the icon takes the theme's ink itself
    // whenever it paints.
    if (label_ == nullptr) {
        return;
    }
    const auto &t = ui_.theme.theme();
    ui::theme::TextStyle style = t.text.labelLarge;
    style.weight = QFont::DemiBold;
    label_->setFont(t.font(style));
    // Outside a session the label carries the hint colour, so the invitation to share looks
    // quieter than the name of a running session.
    paintShareLabel(label_, inSession_ ? t.colors.onSurface : t.hint);
    label_->setAlignment(shareLeadingAlignment(this));
}

} // namespace lirva::app::screens::share_link
