#pragma once

#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace lirva::app::components {
class KitButton;
class LinearProgress;
} // namespace lirva::app::components

namespace lirva::app::screens::update {

// Where the host's updater is, as the screen shows it.
struct UpdateScreenState {
    enum class Phase {
        // No updater on this copy, or nothing under way.
        none,
        checking,
        // A newer version was found; its download starts.
        available,
        downloading,
        // Downloaded and its signature verified.
        verified,
        failed
    };
    Phase phase = Phase::none;
    QString version;
    double fraction = 0;
    // Why it failed.
    QString message;

    friend bool operator==(const UpdateScreenState &, const UpdateScreenState &) = default;
};

// The update screen's body: the version check's message (or "Please update
// to continue"), and below it the updater's progress: what it is doing, a
// progress bar while the package downloads, "Install update" once it is
// verified, "Try again" when it failed.
class UpdateScreen final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> install;
        std::function<void()> checkAgain;
    };

    UpdateScreen(ui::UiContext ui, const std::optional<QString> &message, Actions actions,
                 QWidget *parent = nullptr);

    void render(const UpdateScreenState &state);

    [[nodiscard]] QString message() const;
    // The line saying what the updater does (empty when nothing).
    [[nodiscard]] QString statusText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupContent(const std::optional<QString> &message);
    void fitDetail();
    void applyTheme();

    ui::UiContext m_ui;
    Actions m_actions;
    QWidget *m_body = nullptr;
    QLabel *m_message = nullptr;
    QWidget *m_status = nullptr;
    QLabel *m_statusLine = nullptr;
    QLabel *m_detail = nullptr;
    components::LinearProgress *m_progress = nullptr;
    components::KitButton *m_install = nullptr;
    components::KitButton *m_retry = nullptr;
};

} // namespace lirva::app::screens::update
