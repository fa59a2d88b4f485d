/*
 * Builds the panel that tells whether this device is connected, and the dialog that shows a
 * diagnostic report about it. The panel's constructor takes the connecting flag and the attempt,
 * picks the texts from them, and wires a retry and a details button. The details button makes the
 * report from the attempt and the app distribution and opens it in a dialog, which can copy it to
 * the clipboard. The dialog sets its fonts and colours again when the theme changes.
 */
#include "app/screens/owner_devices/owner_device_connection_panel.h"

#include "app/components/kit_button.h"
#include "app/components/linear_progress.h"
#include "app/components/state_panels.h"
#include "app/screens/owner_devices/owner_devices_style.h"
#include "app/screens/share_link/share_inline_text.h"
#include "app/screens/share_link/share_link_clipboard.h"
#include "app/screens/share_link/share_link_style.h"
#include "app/screens/share_link/share_tab_parts.h"
#include "app/screens/share_link/share_text_button.h"
#include "app/screens/share_link/share_view_text.h"
#include "app/share_link/owner_devices_overview.h"
#include "app/share_link/owner_playback_connection_attempt.h"
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/theme/custom_theme.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::owner_devices {

namespace {

using app::share_link::OwnerPlaybackConnectionAttempt;
using app::share_link::OwnerPlaybackConnectionPhase;
using components::Glyph;
using share_link::kShareLink;
using share_link::shareInlineText;

// No attempt reads as refreshingDevices, the general message.
QString connectingMessage(const QLocale &locale, const OwnerPlaybackConnectionAttempt *attempt) {
    const OwnerPlaybackConnectionPhase phase =
        attempt != nullptr ? attempt->phase : OwnerPlaybackConnectionPhase::refreshingDevices;
    switch (phase) {
    case OwnerPlaybackConnectionPhase::registering:
        return shareInlineText(locale, QStringLiteral("Registering the device with your account."),
                               QStringLiteral("Регистрируем устройство в вашем аккаунте."));
    case OwnerPlaybackConnectionPhase::connecting:
        return shareInlineText(locale,
                               QStringLiteral("Establishing a connection for playback control."),
                               QStringLiteral("Устанавливаем соединение для управления музыкой."));
    case OwnerPlaybackConnectionPhase::recovering:
        return shareInlineText(
            locale, QStringLiteral("Restoring the playback control connection."),
            QStringLiteral("Восстанавливаем соединение для управления музыкой."));
    // Leaves the switch for the return below it, which also catches a value outside the listed
    // phases.
    case OwnerPlaybackConnectionPhase::refreshingDevices:
        break;
    }
    return shareInlineText(locale, QStringLiteral("Checking device availability."),
                           QStringLiteral("Проверяем доступность устройства."));
}

} // namespace

OwnerDeviceConnectionPanel::OwnerDeviceConnectionPanel(
    ui::UiContext ui, bool connecting, std::function<void()> onRetry,
    std::shared_ptr<const OwnerPlaybackConnectionAttempt> attempt, QWidget *parent)
    : QWidget(parent), ui_(ui), attempt_(std::move(attempt)) {
    setObjectName(QStringLiteral("owner_device_connection_status"));
    const QLocale here = parent != nullptr ? parent->locale() : locale();
    // Stays null unless connecting, and the state panel is then given no progress bar.
    QWidget *progress = nullptr;
    if (connecting) {
        auto *bar = new components::LinearProgress(ui_, components::kLinearProgress);
        bar->setObjectName(QStringLiteral("owner_device_connection_progress"));
        bar->setIndeterminate(true);
        progress = bar;
    }
    auto *retry =
        new share_link::ShareSoftButton(ui_, Glyph::refresh,
                                        shareInlineText(here, QStringLiteral("Retry connection"),
                                                        QStringLiteral("Повторить подключение")),
                                        share_link::ShareSoftButton::Look{.filled = true});
    retry->setObjectName(QStringLiteral("owner_device_retry"));
    // An empty handler while connecting keeps a tap from starting a second attempt. onRetry is
    // moved only in the other case.
    retry->setAction(connecting ? components::AppleInteractiveSurface::Handler{}
                                : std::move(onRetry));
    auto *details = new share_link::ShareCardTextButton(
        ui_, Glyph::info,
        shareInlineText(here, QStringLiteral("Details"), QStringLiteral("Подробности")),
        [this] { showDetails(); });
    details->setObjectName(QStringLiteral("owner_device_connection_details"));
    // Reads attempt_, because the attempt parameter was moved from in the initializer list and is
    // empty here.
    auto *panel = new components::ModernStatePanel(
        ui_, connecting ? Glyph::rotate : Glyph::cloudOff, titleText(here, connecting),
        messageText(here, connecting, attempt_.get()), progress, {retry, details}, true, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(panel);
}

QString OwnerDeviceConnectionPanel::titleText(const QLocale &locale, bool connecting) {
    return connecting ? shareInlineText(locale, QStringLiteral("Connecting this device…"),
                                        QStringLiteral("Подключаем это устройство…"))
                      : shareInlineText(locale, QStringLiteral("This device isn’t connected"),
                                        QStringLiteral("Это устройство не подключено"));
}

// The connecting flag wins over the attempt, so a timed-out attempt shows its own message only
// once connecting is false. Without an attempt the general message is used.
QString OwnerDeviceConnectionPanel::messageText(const QLocale &locale, bool connecting,
                                                const OwnerPlaybackConnectionAttempt *attempt) {
    if (connecting) {
        return connectingMessage(locale, attempt);
    }
    if (attempt != nullptr && attempt->timedOut()) {
        return shareInlineText(
            locale, QStringLiteral("The server didn’t respond in time. Try connecting again."),
            QStringLiteral("Сервер не ответил вовремя. Попробуйте подключиться ещё раз."));
    }
    return shareInlineText(
        locale,
        QStringLiteral("Playback control from other devices is unavailable. Try connecting again."),
        QStringLiteral("Управление музыкой с других устройств недоступно. Повторите подключение."));
}

// Opens a new dialog at each call and returns without waiting for it to close. The dialog deletes
// itself on closing, so a caller must not keep the returned pointer beyond that. The attempt may
// be null here and is passed on as such.
OwnerDeviceConnectionDetailsDialog *OwnerDeviceConnectionPanel::showDetails() {
    // A distribution given through setDistribution takes precedence over the current one.
    // currentAppDistribution() is called either way, since value_or evaluates its argument first.
    const base::device::AppDistribution distribution =
        distribution_.value_or(base::device::currentAppDistribution());
    auto *dialog = new OwnerDeviceConnectionDetailsDialog(
        ui_, app::share_link::ownerDeviceConnectionReport(attempt_.get(), distribution), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

// Affects dialogs opened from now on; a report already shown is finished text.
void OwnerDeviceConnectionPanel::setDistribution(base::device::AppDistribution distribution) {
    distribution_ = distribution;
}

OwnerDeviceConnectionDetailsDialog::OwnerDeviceConnectionDetailsDialog(ui::UiContext ui,
                                                                       QString report,
                                                                       QWidget *parent)
    : QDialog(parent), ui_(ui), report_(std::move(report)) {
    setObjectName(QStringLiteral("owner_device_connection_details_dialog"));
    (void)share_link::shareDialogColumn(*this, kOwnerDevices.dialogWidth);
    // The column above must exist first, as both setups add to layout(). The order of the two puts
    // the buttons below the report.
    setupReport();
    setupButtons();
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    // Runs after the setups, since it styles title_ and text_, which they create.
    applyTheme();
}

void OwnerDeviceConnectionDetailsDialog::setupReport() {
    title_ = new QLabel(shareInlineText(locale(), QStringLiteral("Connection details"),
                                        QStringLiteral("Подробности подключения")),
                        this);
    title_->setObjectName(QStringLiteral("owner_device_connection_details_title"));
    title_->setWordWrap(true);
    share_link::alignToLeadingEdge(title_, layoutDirection());
    setWindowTitle(title_->text());
    setAccessibleName(title_->text());
    layout()->addWidget(title_);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The label follows the viewport's width and wraps there, so no sideways scrolling is needed;
    // the fixed height makes a long report scroll instead of stretching the dialog.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(kOwnerDevices.reportHeight);
    text_ = new QLabel(report_, scroll);
    text_->setObjectName(QStringLiteral("owner_device_diagnostic_report"));
    // Shown literally, so angle brackets in the report are not taken for markup.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    // The report is read left to right whatever the window's direction.
    text_->setLayoutDirection(Qt::LeftToRight);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    scroll->setWidget(text_);
    // Without a fill of its own the viewport lets the dialog's surface colour through.
    scroll->viewport()->setAutoFillBackground(false);
    ui::OverlayScrollBar::install(ui_.theme, scroll);
    layout()->addWidget(scroll);
}

void OwnerDeviceConnectionDetailsDialog::setupButtons() {
    auto *row = new QHBoxLayout;
    row->setSpacing(kShareLink.buttonGap);
    // The stretch takes the spare width and pushes the buttons to the trailing edge.
    row->addStretch(1);
    copyButton_ = new share_link::ShareTextButton(ui_, Glyph::copy, {}, this);
    copyButton_->setObjectName(QStringLiteral("owner_device_copy_diagnostics"));
    copyButton_->setLabel(
        shareInlineText(locale(), QStringLiteral("Copy"), QStringLiteral("Копировать")));
    copyButton_->setOnTap([this] { copy(); });
    // accept() closes the dialog, which also deletes it when showDetails opened it.
    auto *close = new components::KitButton(
        ui_, shareInlineText(locale(), QStringLiteral("Close"), QStringLiteral("Закрыть")),
        components::KitButton::Kind::outlined, [this] { accept(); }, this);
    close->setObjectName(QStringLiteral("owner_device_details_close"));
    row->addWidget(copyButton_);
    row->addWidget(close);
    // addLayout belongs to QBoxLayout, not QLayout, so the cast relies on shareDialogColumn having
    // set a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
}

void OwnerDeviceConnectionDetailsDialog::copy() {
    // Tracks the dialog across the clipboard call. If it has been deleted meanwhile, self is null
    // and the test below stops before isVisible() would touch a dead object.
    const QPointer<OwnerDeviceConnectionDetailsDialog> self(this);
    const bool accepted = share_link::copyPlainText(report_);
    // The mark only changes while the dialog is still there to show it.
    if (!accepted || !self || !isVisible()) {
        return;
    }
    // Reached only after a successful copy, and not undone here: a further tap copies again and
    // keeps the same mark.
    copied_ = true;
    copyButton_->setGlyph(Glyph::check);
    copyButton_->setLabel(
        shareInlineText(locale(), QStringLiteral("Copied"), QStringLiteral("Скопировано")));
}

void OwnerDeviceConnectionDetailsDialog::applyTheme() {
    const auto &t = ui_.theme.theme();
    // Starts from the present palette, so roles other than Window keep their colours.
    QPalette ground = palette();
    ground.setColor(QPalette::Window, t.colors.surface);
    setPalette(ground);
    // A copy, so the bold weight stays with this title and the theme's own style is untouched.
    ui::theme::TextStyle titleStyle = t.text.titleLarge;
    titleStyle.weight = QFont::Bold;
    title_->setFont(t.font(titleStyle));
    share_link::setTextColor(title_, t.colors.onSurface);
    text_->setFont(t.font(t.text.bodySmall));
    share_link::setTextColor(text_, t.colors.onSurfaceVariant);
}

} // namespace lirva::app::screens::owner_devices
