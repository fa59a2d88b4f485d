#pragma once

#include "app/screens/share_link/connection_history_views.h"
#include "app/screens/share_link/share_link_name_sheets.h"
#include "app/screens/share_link/share_playback_history_sheet.h"
#include "app/share_link/family_quick_access.h"
#include "app/share_link/links/share_links_bloc.h"
#include "app/share_link/share_links_page_source.h"
#include "app/share_link/views/history_views.h"
#include "app/ui/on_screen_refresh.h"
#include "app/ui/ui_context.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace lirva::app::share_link {
class ShareLinkBloc;
class ShareLinkState;
} // namespace lirva::app::share_link

namespace lirva::app::screens::share_link {

class QuickConnections;
class SharedSessionPanel;
class ShareLinksScreen;
struct ShareLinksScreenInputs;

// How an account sign-in ended (the page source's outcome).
using ShareSignInOutcome = app::share_link::ShareSignInOutcome;

// What the share-links page reaches outside the bloc. The ones marked
// optional fall back to the app's own sheets and presentation.
struct ShareLinksWrapperDeps {
    // The signed-in user's share-link bloc; the page does not own it.
    std::shared_ptr<app::share_link::ShareLinkBloc> bloc;
    // The family members' devices for quick access; owned and disposed by
    // the page. None: the family group stays empty.
    std::unique_ptr<app::share_link::FamilyQuickAccess> family;
    // The account sign-in through the browser; none: signing in is off.
    std::function<QCoro::Task<ShareSignInOutcome>()> signIn;
    // The family and own-devices pages.
    std::function<void()> openFamily;
    std::function<void()> openDevices;
    // What an invitation's playback history plays through.
    SharePlaybackHistoryDeps playbackHistory;
    // Optional: the create and rename sheets, the playback history, the
    // connection history sheet and the presentation of the bloc's errors.
    std::function<void(QWidget *anchor, CreateLinkAction onCreate)> openCreateSheet;
    std::function<void(QWidget *anchor, const QString &currentName,
                       std::function<void(const QString &name)> save)>
        openRenameSheet;
    std::function<void(QWidget *anchor, const QString &shortId)> showPlaybackHistory;
    std::function<void(QWidget *context, bool hasActiveSession,
                       std::vector<app::share_link::ConnectionHistoryView> items,
                       ShareHistoryReconnect reconnect)>
        showConnectionHistory;
    std::function<void(const app::share_link::ShareLinkState &state)> presentError;
    // Optional: the window's message bar.
    std::function<void(const QString &text)> showMessage;
};

// Whether the overview is busy and whether the invitations are known, from
// the bloc's state, its invitations and whether the last links load failed
// on this page: a
// failed load is not a load under way, so the page is usable again and its
// retry can run.
struct ShareLinksLoadFlags {
    bool isLoading = false;
    bool linksResolved = false;
    friend bool operator==(const ShareLinksLoadFlags &, const ShareLinksLoadFlags &) = default;
};
[[nodiscard]] ShareLinksLoadFlags shareLinksLoadFlags(const app::share_link::ShareLinkState &state,
                                                      const app::share_link::ShareLinksState &links,
                                                      bool linksLoadFailed);

// The session the overview shows: the active public invitation, else the
// active session unless it is this computer's own personal session. That
// one is always there once the computer has registered; shown as "the
// current session" it would hide joining and creating for good and ask the
// owner to end it before any join, while the bloc leaves it by itself.
[[nodiscard]] std::optional<app::share_link::ShareSessionLink>
shareLinksSessionLink(const app::share_link::ShareLinkState &state);

// The share-links page: the overview on the share-link bloc and its
// invitations (the links bloc). It loads the
// invitations, the history, the account's playback devices and the family's
// devices; every 15 seconds, while the page is on screen, its window is
// not minimised and the application is the active one, it refreshes the
// devices, the family and the history (a history refresh that keeps
// failing shows its error once);
// it presents each new error of the bloc (and, once after it first shows,
// an error that was already there); and it signs the account in when the
// invitations need one. The quick connections stand above the overview
// unless an account is needed; a family member's session shows its panel
// in place of the session section.
class ShareLinksWrapper final : public QWidget {
    Q_OBJECT

public:
    ShareLinksWrapper(ui::UiContext ui, ShareLinksWrapperDeps deps, QWidget *parent = nullptr);
    ~ShareLinksWrapper() override;

    [[nodiscard]] ShareLinksScreen *screen() const { return screen_; }
    [[nodiscard]] bool isSigningIn() const { return signingIn_; }
    [[nodiscard]] const std::optional<QString> &signInError() const { return signInError_; }

    // Reloads everything the page shows.
    void loadAll();
    // Refreshes the family's devices, the history and (unless they are
    // loading) the account's devices.
    void refreshAvailability();
    // Starts the account sign-in unless one runs.
    void signIn();
    // Gives up waiting for the running sign-in: the button is free again. A
    // browser answer that still comes signs the account in and reloads.
    void cancelSignIn();

    // "Couldn’t sign in with Apple. Please try again." in `locale`'s
    // language.
    [[nodiscard]] static QString signInErrorText(const QLocale &locale);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onState(const app::share_link::ShareLinkState &state);
    void onLinks(const app::share_link::ShareLinksState &links);
    [[nodiscard]] QString linksErrorPrefix() const;
    [[nodiscard]] QString historyErrorPrefix() const;
    void render();
    void renderState(const app::share_link::ShareLinkState &state);
    void renderQuickConnections(const app::share_link::ShareLinkState &state,
                                const app::share_link::ShareLinksState &links);
    void renderSessionPanel(const app::share_link::ShareLinkState &state);
    // The on-screen refresh's turn.
    void backgroundRefresh();
    void present(const app::share_link::ShareLinkState &state);
    void showConnectionHistory();
    QCoro::Task<void> runSignIn(quint64 attempt);

    ui::UiContext ui_;
    ShareLinksWrapperDeps deps_;
    ShareLinksScreen *screen_ = nullptr;
    QPointer<QuickConnections> quick_;
    QPointer<SharedSessionPanel> panel_;
    std::unique_ptr<ui::OnScreenRefresh> onScreen_;
    std::optional<QString> lastError_;
    bool linksLoadFailed_ = false;
    // The last history load failed and was shown: the periodic refresh does
    // not show the same failure again until a load succeeds.
    bool historyLoadFailed_ = false;
    bool shownOnce_ = false;
    bool signingIn_ = false;
    quint64 signInAttempt_ = 0;
    std::optional<QString> signInError_;
};

} // namespace lirva::app::screens::share_link
