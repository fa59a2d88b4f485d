/*
 * Connects the owner devices page to the share-link bloc: what the user does goes out as bloc
 * events, and what changes comes back as one full render of the content. The bloc's state, its
 * owner-devices state, the live songs and the sign-in can each ask for that render, which reads
 * every input again instead of using what the caller was handed. Sign-in progress is kept here,
 * not in the bloc. The song source and the content must exist before render() runs, so the
 * constructor makes them ahead of the listeners.
 */
#include "app/screens/owner_devices/owner_devices_screen.h"

#include "app/screens/owner_devices/owner_devices_content.h"
#include "app/screens/owner_devices/owner_devices_style.h"
#include "app/screens/share_link/present_share_link_error.h"
#include "app/screens/share_link/share_inline_text.h"
#include "app/share_link/devices/device_songs.h"
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_owner_device_events.h"
#include "app/share_link/share_link_recovery_events.h"
#include "app/share_link/share_link_session_events.h"
#include "app/share_link/share_link_switching_events.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::owner_devices {

using app::share_link::ShareLinkState;

OwnerDevicesScreen::OwnerDevicesScreen(ui::UiContext ui,
                                       std::shared_ptr<app::share_link::ShareLinkBloc> bloc,
                                       OwnerDevicesSignIn signIn, QWidget *parent)
    : QWidget(parent), ui_(ui), bloc_(std::move(bloc)), signIn_(std::move(signIn)) {
    setObjectName(QStringLiteral("owner_devices_screen"));
    OwnerDevicesContentActions actions;
    // The actions capture `this` bare: their holder, content_, is a child widget and does not
    // outlive the screen.
    actions.onRefresh = [this] { refresh(); };
    actions.onSelect = [this](const QString &deviceId) {
        bloc_->add(std::make_shared<app::share_link::SelectOwnerPlaybackDeviceEvent>(deviceId));
    };
    actions.onRevoke = [this](const QString &deviceId) {
        bloc_->add(std::make_shared<app::share_link::RevokeOwnerPlaybackDeviceEvent>(deviceId));
    };
    // A visible registration of this computer.
    actions.onRetryConnection = [this] {
        bloc_->add(std::make_shared<app::share_link::RegisterOwnerPlaybackDeviceEvent>(false));
    };
    actions.onModeChanged = [this](app::playback::ControllerMode mode) {
        bloc_->add(std::make_shared<app::share_link::ChangeControllerModeEvent>(mode));
    };
    actions.onSync = [this] { bloc_->add(std::make_shared<app::share_link::ForceSyncEvent>()); };
    // Leaving sends this computer back into its own personal session.
    actions.onDisconnect = [this] {
        bloc_->add(std::make_shared<app::share_link::CloseShareSessionEvent>(
            std::function<void()>{}, true));
    };
    // Without a sign-in the action stays empty, and that is what makes the content disable its
    // button.
    if (signIn_) {
        actions.onSignIn = [this] { startSignIn(); };
    }
    // The callback drops the songs it is given because render() reads them from deviceSongs_
    // itself. As a child object it is deleted with the screen.
    deviceSongs_ = new app::share_link::DeviceSongs(
        *bloc_, [this](const app::share_link::LiveDeviceSongs &) { render(); }, this);
    // The sign-in fields keep their defaults here: no sign-in can have run yet.
    OwnerDevicesContentInputs inputs;
    inputs.state = bloc_->state();
    inputs.devices = bloc_->ownerDevices().state();
    inputs.songs = deviceSongs_->songs();
    content_ = new OwnerDevicesContent(ui_, inputs, std::move(actions), this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content_);
    // An error already there when the screen opens was someone else's to
    // show; only later ones are presented here.
    lastError_ = bloc_->state().error;
    bloc_->listen(this, [this](const ShareLinkState &state) { onState(state); });
    // The device list has a state of its own, so its changes skip onState() and the error check
    // there.
    bloc_->ownerDevices().listen(this,
                                 [this](const app::share_link::OwnerDevicesState &) { render(); });
    // Comes after both listeners, so that the states this load produces reach render().
    refresh();
    onScreen_ = std::make_unique<ui::OnScreenRefresh>(
        ui_.scheduler, this, kOwnerDevices.songRefreshMs, [this] { backgroundRefresh(); });
}

// Ends the periodic reload first, while the bloc and the widgets its callback leads to still
// exist.
OwnerDevicesScreen::~OwnerDevicesScreen() {
    onScreen_.reset();
}

void OwnerDevicesScreen::refresh() {
    // A visible load that registers this computer when the list lacks it.
    bloc_->add(std::make_shared<app::share_link::LoadOwnerPlaybackDevicesEvent>(false, true));
}

// A turn that is skipped is not queued: the list waits for the next one, 15 seconds later by the
// style's 15'000 ms.
void OwnerDevicesScreen::backgroundRefresh() {
    // Nothing to load while an account is wanted, and no second load while
    // one runs.
    const app::share_link::OwnerDevicesState &devices = bloc_->ownerDevices().state();
    if (devices.accountRequired || devices.loading || bloc_->state().isLoading) {
        return;
    }
    // In the background: the rows change where a song did, with no spinner,
    // and this computer is not registered again from here.
    bloc_->add(std::make_shared<app::share_link::LoadOwnerPlaybackDevicesEvent>(true, false));
}

// Presents an error when it differs from the last one seen. States carrying A, A, none, A present
// it twice: the repeat is ignored, but the state without an error clears lastError_, so the same
// error counts as new afterwards.
void OwnerDevicesScreen::onState(const ShareLinkState &state) {
    if (state.error != lastError_) {
        // Stored before presenting, so a state that arrives meanwhile with the same error does not
        // present it again.
        lastError_ = state.error;
        if (state.error) {
            utils::spawn(share_link::presentShareLinkError(*bloc_, this, ui_, state));
        }
    }
    render();
}

// Hands over a complete snapshot each time. Calling it too often costs little, since the content
// makes a block again only when what it shows changed.
void OwnerDevicesScreen::render() {
    OwnerDevicesContentInputs inputs;
    inputs.state = bloc_->state();
    inputs.devices = bloc_->ownerDevices().state();
    inputs.songs = deviceSongs_->songs();
    inputs.signingIn = signingIn_;
    inputs.signInError = signInError_;
    content_->render(inputs);
}

// Admits one sign-in at a time. A QCoro task runs at once up to its first suspension, so
// signingIn_ is already true when a second press gets here.
void OwnerDevicesScreen::startSignIn() {
    if (signingIn_ || !signIn_) {
        return;
    }
    utils::spawn(signInAsync());
}

// Runs the sign-in and turns its result into a registration, an error text or nothing. The first
// render shows it running with the old error gone, the last one shows the outcome.
QCoro::Task<void> OwnerDevicesScreen::signInAsync() {
    // The screen can be closed while the sign-in is awaited, and the coroutine then resumes
    // without it. The pointer turns null in that case.
    QPointer<OwnerDevicesScreen> self(this);
    signingIn_ = true;
    signInError_.reset();
    render();
    OwnerDevicesSignInResult result = OwnerDevicesSignInResult::failed;
    try {
        // The call sits inside the try as well, so an exception thrown before there is a task to
        // await also counts as a failure.
        QCoro::Task<OwnerDevicesSignInResult> task = signIn_();
        result = co_await std::move(task);
    } catch (...) {
        // The sign-in reports its failures as results; anything else that
        // escapes it is a failure too.
        result = OwnerDevicesSignInResult::failed;
    }
    // Has to come before any member is touched after the await.
    if (!self) {
        co_return;
    }
    // A cancelled sign-in matches neither branch: no registration and no error, the content just
    // leaves its signing-in state.
    if (result == OwnerDevicesSignInResult::signedIn) {
        bloc_->add(std::make_shared<app::share_link::RegisterOwnerPlaybackDeviceEvent>(false));
    } else if (result == OwnerDevicesSignInResult::failed) {
        showSignInError();
    }
    signingIn_ = false;
    render();
}

// Only stores the text; the render at the end of signInAsync() puts it on screen.
void OwnerDevicesScreen::showSignInError() {
    signInError_ = share_link::shareInlineText(
        locale(), QStringLiteral("Couldn’t sign in with Apple. Please try again."),
        QStringLiteral("Не удалось войти с Apple. Попробуйте ещё раз."));
}

} // namespace lirva::app::screens::owner_devices
