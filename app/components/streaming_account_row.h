#pragma once

#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;

namespace lirva::app::components {

class SettingsListRow;

// How the row reaches the user's account of the second streaming service.
struct StreamingAccountDeps {
    // Whether the account is connected.
    std::function<bool()> connected{};
    // Starts the connection in the browser (false when it could not open).
    // Without it there is no row: the service cannot be connected here.
    std::function<QCoro::Task<bool>()> connect{};
    // Calls `changed` (while `context` lives) when the account got connected.
    std::function<void(QObject *context, std::function<void()> changed)> watch{};
};

// The settings row of that account, for the import page and the settings
// page alike: the service's name in its own colour, "Connected" or "Not
// connected" under it, and the "Connect" action until it is connected. A
// tap opens the browser; the account is connected when the browser comes
// back, so the row reads its state again whenever it is shown.
class StreamingAccountRow final : public QWidget {
    Q_OBJECT
public:
    StreamingAccountRow(ui::UiContext ui, StreamingAccountDeps deps, QWidget *parent = nullptr);
    ~StreamingAccountRow() override;

    // Reads the account's state again.
    void refresh();
    [[nodiscard]] SettingsListRow *row() const { return row_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> connectAccount();

    ui::UiContext ui_;
    StreamingAccountDeps deps_;
    SettingsListRow *row_ = nullptr;
    QLabel *action_ = nullptr;
};

} // namespace lirva::app::components
