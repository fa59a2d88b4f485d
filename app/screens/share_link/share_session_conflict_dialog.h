#pragma once

#include "app/ui/ui_context.h"

#include <QtWidgets/QDialog>

#include <memory>
#include <optional>

class QLabel;

namespace lirva::app::share_link {
struct ShareSessionConflict;
}

namespace lirva::app::screens::share_link {

// The modal "Switch sessions?" question, asked when a session is started or
// joined while another one runs. It ends with true for "Disconnect and
// retry", false for "Cancel", and no result when closed any other way
// (Escape, the window's close button).
class ShareSessionConflictDialog final : public QDialog {
    Q_OBJECT

public:
    // The result codes `done` receives; `QDialog::Rejected` means no result.
    static constexpr int kCancelled = 2;
    static constexpr int kConfirmed = 3;

    ShareSessionConflictDialog(
        ui::UiContext ui, std::shared_ptr<const app::share_link::ShareSessionConflict> conflict,
        QWidget *parent = nullptr);

    [[nodiscard]] const std::shared_ptr<const app::share_link::ShareSessionConflict> &
    conflict() const {
        return conflict_;
    }
    // What the dialog ended with; none while open or when dismissed.
    [[nodiscard]] std::optional<bool> answer() const;

    [[nodiscard]] static QString titleText(const QLocale &locale);
    [[nodiscard]] static QString bodyText(const QLocale &locale,
                                          const app::share_link::ShareSessionConflict &conflict);

private:
    void setupText();
    void setupButtons();
    void applyTheme();

    ui::UiContext ui_;
    std::shared_ptr<const app::share_link::ShareSessionConflict> conflict_;
    QLabel *title_ = nullptr;
    QLabel *body_ = nullptr;
};

} // namespace lirva::app::screens::share_link
