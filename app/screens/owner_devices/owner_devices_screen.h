#pragma once

#include "app/ui/on_screen_refresh.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace lirva::app::share_link {
class ShareLinkBloc;
class ShareLinkState;
class DeviceSongs;
} // namespace lirva::app::share_link

namespace lirva::app::screens::owner_devices {

class OwnerDevicesContent;

// How an account sign-in ended: a closed Apple sheet is not a failure.
enum class OwnerDevicesSignInResult {
    signedIn,
    cancelled,
    failed
};

// The account sign-in (Sign in with Apple through the product backend); the
// composition root supplies it. Never throws: failures are its result.
using OwnerDevicesSignIn = std::function<QCoro::Task<OwnerDevicesSignInResult>()>;

// The content of the owner devices page (route "devices"): the account's
// playback devices from the share-link bloc, with its events for every
// action. It loads the list (registering this computer when it is missing)
// when it opens, presents the bloc's later errors once, and runs one
// account sign-in at a time when the backend wants an account. This
// computer's row names the song its player plays now, and the row of the
// device it steers the song the session says plays there, as they change.
// What the account's other devices play comes only with the list: every 15
// seconds, while the page is on screen, its window is not minimised and the
// application is the active one, the list is loaded again without a spinner.
class OwnerDevicesScreen final : public QWidget {
    Q_OBJECT

public:
    // Without a sign-in the sign-in button is disabled.
    OwnerDevicesScreen(ui::UiContext ui, std::shared_ptr<app::share_link::ShareLinkBloc> bloc,
                       OwnerDevicesSignIn signIn = {}, QWidget *parent = nullptr);
    ~OwnerDevicesScreen() override;

    [[nodiscard]] OwnerDevicesContent *content() const { return content_; }
    [[nodiscard]] bool isSigningIn() const { return signingIn_; }

private:
    void refresh();
    // The on-screen refresh's turn.
    void backgroundRefresh();
    void startSignIn();
    QCoro::Task<void> signInAsync();
    void showSignInError();
    void render();
    void onState(const app::share_link::ShareLinkState &state);

    ui::UiContext ui_;
    std::shared_ptr<app::share_link::ShareLinkBloc> bloc_;
    OwnerDevicesSignIn signIn_;
    OwnerDevicesContent *content_ = nullptr;
    app::share_link::DeviceSongs *deviceSongs_ = nullptr;
    bool signingIn_ = false;
    std::optional<QString> signInError_;
    std::optional<QString> lastError_;
    std::unique_ptr<ui::OnScreenRefresh> onScreen_;
};

} // namespace lirva::app::screens::owner_devices
