#pragma once

#include "app/base/device/app_distribution.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLocale;

namespace lirva::app::share_link {
struct OwnerPlaybackConnectionAttempt;
}

namespace lirva::app::screens::share_link {
class ShareTextButton;
}

namespace lirva::app::screens::owner_devices {

class OwnerDeviceConnectionDetailsDialog;

// Tells the user that this computer is not (yet) reachable as a playback
// device of the account: a connection attempt runs (which step it is in),
// or the last one left it unconnected (timed out or not). It offers to try
// again and a "Details" dialog with the last attempt's report.
class OwnerDeviceConnectionPanel final : public QWidget {
    Q_OBJECT

public:
    // A missing retry action leaves "Retry connection" disabled.
    OwnerDeviceConnectionPanel(
        ui::UiContext ui, bool connecting, std::function<void()> onRetry,
        std::shared_ptr<const app::share_link::OwnerPlaybackConnectionAttempt> attempt,
        QWidget *parent = nullptr);

    [[nodiscard]] static QString titleText(const QLocale &locale, bool connecting);
    [[nodiscard]] static QString
    messageText(const QLocale &locale, bool connecting,
                const app::share_link::OwnerPlaybackConnectionAttempt *attempt);

    // Opens the details of the attempt as it is now; the dialog goes when
    // it is closed.
    OwnerDeviceConnectionDetailsDialog *showDetails();

    // How this program was installed, as the report says; by default this
    // process's (a test gives its own).
    void setDistribution(base::device::AppDistribution distribution);

private:
    ui::UiContext ui_;
    std::shared_ptr<const app::share_link::OwnerPlaybackConnectionAttempt> attempt_;
    std::optional<base::device::AppDistribution> distribution_;
};

// The modal "Connection details": the report as selectable text, "Copy"
// (which becomes "Copied" once the clipboard holds it) and "Close".
class OwnerDeviceConnectionDetailsDialog final : public QDialog {
    Q_OBJECT

public:
    OwnerDeviceConnectionDetailsDialog(ui::UiContext ui, QString report, QWidget *parent = nullptr);

    [[nodiscard]] const QString &report() const { return report_; }
    [[nodiscard]] bool isCopied() const { return copied_; }

private:
    void setupReport();
    void setupButtons();
    void copy();
    void applyTheme();

    ui::UiContext ui_;
    QString report_;
    bool copied_ = false;
    QLabel *title_ = nullptr;
    QLabel *text_ = nullptr;
    share_link::ShareTextButton *copyButton_ = nullptr;
};

} // namespace lirva::app::screens::owner_devices
