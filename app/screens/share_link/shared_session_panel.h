#pragma once

#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QLocale;

namespace lirva::app::playback {
enum class ControllerMode;
}
namespace lirva::app::share_link {
class ShareLinkState;
}

namespace lirva::app::screens::share_link {

// The one-line synchronisation status of the session in `state`, in the
// language of `locale` (or of `context`'s locale). The first matching rule
// decides: a missing playback device first, then local loading, switching,
// and the coordinator's status.
[[nodiscard]] QString sharedSessionStatusLabel(const QLocale &locale,
                                               const app::share_link::ShareLinkState &state);
[[nodiscard]] QString sharedSessionStatusLabel(const QWidget &context,
                                               const app::share_link::ShareLinkState &state);

// What the panel derives from a state on every render.
struct SharedSessionFlags {
    // The connection is busy: loading, or connecting, recovering, applying
    // or waiting for a command.
    bool busy = false;
    // The coordinator reports a sync error, a rejected command or a track
    // the device cannot play.
    bool problem = false;
    // The owner's playback device is known to be away.
    bool hostOffline = false;
    // This computer only steers; the music plays on the playback device.
    bool remoteOnly = false;
    // This computer is the playback device of its own personal session and
    // plays nothing: the status says so quietly, with nothing to wait for.
    bool nothingPlaysHere = false;
};
[[nodiscard]] SharedSessionFlags sharedSessionFlags(const app::share_link::ShareLinkState &state);

// What the panel's controls do. Every user wires them to the share-link
// bloc: the mode to a controller-mode change, sync to a forced sync,
// disconnect to closing the session with the device registered again. A
// missing action shows its control disabled.
struct SharedSessionPanelActions {
    std::function<void(app::playback::ControllerMode)> onModeChanged{};
    std::function<void()> onSync{};
    std::function<void()> onDisconnect{};
};

// The card that describes the shared session this computer is in: its name,
// the synchronisation status (announced to screen readers when it changes),
// whether the owner's playback device is online, what this computer does,
// who else is connected, the Remote / Listen and control switch for a
// controller of a control link, and the Sync and Disconnect actions. It
// shows what the last state says and keeps nothing else: its owner hands it
// every new state.
class SharedSessionPanel final : public QWidget {
    Q_OBJECT

public:
    SharedSessionPanel(ui::UiContext ui, const app::share_link::ShareLinkState &state,
                       SharedSessionPanelActions actions, QWidget *parent = nullptr);
    ~SharedSessionPanel() override;

    // Shows `state`: changes what differs, never rebuilds the card.
    void render(const app::share_link::ShareLinkState &state);
    void setActions(SharedSessionPanelActions actions);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts;

    void setupHeader();
    void setupParticipants();
    void setupActions();
    void applyTheme();
    void applyState();
    void applyModeSwitch();
    void placeActions();

    ui::UiContext ui_;
    SharedSessionPanelActions actions_;
    std::unique_ptr<Parts> d_;
};

} // namespace lirva::app::screens::share_link
