#pragma once

#include "app/services/common/playback_types.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>

class QLabel;
class QVBoxLayout;

namespace lirva::utils {
class Clock;
}

namespace lirva::app::services {
class WebService;
namespace common {
class AudioService;
}
} // namespace lirva::app::services

namespace lirva::app::components {
class InputBase;
class KitButton;
} // namespace lirva::app::components

namespace lirva::app::screens::dev_tools {

class DevelopingRunner;

// What the developer tools call.
struct DevelopingScreenDeps {
    // None: its controls are disabled.
    services::common::AudioService *audio = nullptr;
    const services::WebService *web = nullptr;
    // The relationship-invitation screen, without an invitation.
    std::function<void()> openInvite;
    // "showAppleMusicSubscription" on the native "/music" channel.
    std::function<QCoro::Task<void>()> showSubscription;
    // Whether the signed-in state holds an auth model (enables the two web
    // calls that need one).
    std::function<bool()> hasAuthModel;
    const utils::Clock *clock = nullptr;
};

// The developer tools: cards of buttons, each running one call and showing
// its outcome and duration in the "Output" card. Inputs, switches and
// choices keep their values while the screen lives.
class DevelopingScreen final : public QWidget {
    Q_OBJECT
public:
    DevelopingScreen(ui::UiContext ui, DevelopingScreenDeps deps, QWidget *parent = nullptr);
    ~DevelopingScreen() override;

    // The last outcome ("" before the first run).
    [[nodiscard]] QString output() const;
    // The button with this caption (tests).
    [[nodiscard]] components::KitButton *button(const QString &caption) const;
    // The input with this label.
    [[nodiscard]] components::InputBase *input(const QString &label) const;

    void setRepeatChoice(services::common::RepeatState state);
    void setShuffleChoice(services::common::ShuffleState state);

private:
    void setupNavigationCard(QVBoxLayout *column);
    void setupMusicCard(QVBoxLayout *column);
    void setupWebCard(QVBoxLayout *column);
    void setupAudioCard(QVBoxLayout *column);
    void setupOutputCard(QVBoxLayout *column);
    QWidget *card(const QString &title, QVBoxLayout *column, QVBoxLayout **body);
    components::KitButton *addButton(QVBoxLayout *body, const QString &caption,
                                     std::function<void()> action, bool enabled = true);
    components::InputBase *addInput(QVBoxLayout *body, const QString &label,
                                    const QString &initial);
    [[nodiscard]] QString text(const QString &label) const;
    void showOutput(const QString &text);

    ui::UiContext m_ui;
    DevelopingScreenDeps m_deps;
    DevelopingRunner *m_runner = nullptr;
    std::map<QString, components::InputBase *> m_inputs;
    std::map<QString, components::KitButton *> m_buttons;
    bool m_setToPlayer = true;
    bool m_play = true;
    services::common::RepeatState m_repeat = services::common::RepeatState::none;
    services::common::ShuffleState m_shuffle = services::common::ShuffleState::none;
    QWidget *m_outputCard = nullptr;
    QLabel *m_output = nullptr;
};

} // namespace lirva::app::screens::dev_tools
