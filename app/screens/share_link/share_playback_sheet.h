#pragma once

#include "app/share_link/links/share_links_bloc.h"
#include "app/share_link/share_link_state.h"
#include "app/share_link/views/history_views.h"
#include "app/share_link/views/share_link_views.h"
#include "app/ui/ui_context.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLocale;

namespace lirva::app::share_link {
class ShareLinkBloc;
}
namespace lirva::app::l10n {
class CustomLocalization;
}

namespace lirva::app::screens::share_link {

class ActiveSessionCard;
class JoinByLinkCard;
class ModeButton;
class QuickReconnectCard;
class ShareActionButton;
class SharedSessionPanel;

// What the player's share button and its sheet may do beyond adding events:
// the two actions the placing code supplies, the way to the share-links
// page and the host of share addresses.
struct SharePlaybackActions {
    // Creates a new invitation of the mode (and hands its text on).
    std::function<void(app::share_link::ShareLinkMode mode)> onCreateLink;
    // Joins the session of a short id in the chosen mode.
    std::function<void(const QString &shortId, app::share_link::ShareJoinMode mode)> onJoinLink;
    // Opens the share-links page; without it the sheet's link to it is
    // disabled.
    std::function<void()> openShareLinks;
    QString webHost = QStringLiteral("lirva.app");
};

// What the sheet shows for a state and the user's invitations.
struct SharePlaybackSheetModel {
    std::optional<app::share_link::ShareLinkView> session;
    // The running public invitation, or the session when it is not the
    // personal one.
    std::optional<app::share_link::ShareLinkView> publicLink;
    // In a personal session, only its owner's links are offered.
    std::optional<QString> personalOwnerId;
    std::vector<app::share_link::ShareLinkView> controlLinks;
    std::vector<app::share_link::ShareLinkView> listenLinks;
    std::optional<app::share_link::ConnectionHistoryView> quickReconnect;
};
[[nodiscard]] SharePlaybackSheetModel
sharePlaybackSheetModel(const app::share_link::ShareLinkState &state,
                        const app::share_link::ShareLinksState &links);

// The status line's text; empty while idle or synced.
[[nodiscard]] QString sharedPlaybackStatusText(const l10n::CustomLocalization &texts,
                                               app::share_link::SharedPlaybackUiStatus status);

// The sheet the player's share button opens: join by link, reconnect to the
// last session, create an invitation, reach an existing one, or manage the
// running session. It follows every state of the bloc and of its
// invitations (the links bloc), and never changes the
// session itself: each action is an event of the bloc or one of the
// placing code's actions. `close` closes the sheet; `anchor` (the button)
// opens the link chooser once the sheet is gone.
class SharePlaybackSheet final : public QWidget {
    Q_OBJECT

public:
    SharePlaybackSheet(ui::UiContext ui, std::shared_ptr<app::share_link::ShareLinkBloc> bloc,
                       SharePlaybackActions actions, std::function<void()> close,
                       QPointer<QWidget> anchor, QWidget *parent = nullptr);

    void render(const app::share_link::ShareLinkState &state,
                const app::share_link::ShareLinksState &links);

protected:
    void changeEvent(QEvent *event) override;

private:
    void indentDivider();
    void setupHeader(QWidget *content);
    void setupSections(QWidget *content);
    void joinByLink(const QString &input, app::share_link::ShareJoinMode mode);
    void joinHistory(const app::share_link::ConnectionHistoryView &item,
                     app::share_link::ShareJoinMode mode);
    void onModeSelected(app::share_link::ShareLinkMode mode);
    void navigateToShareLinks();
    void closeSheet();
    void applyTheme();

    ui::UiContext ui_;
    std::shared_ptr<app::share_link::ShareLinkBloc> bloc_;
    SharePlaybackActions actions_;
    std::function<void()> close_;
    QPointer<QWidget> anchor_;
    SharePlaybackSheetModel model_;
    std::optional<app::share_link::ConnectionHistoryView> shownReconnect_;
    QLabel *title_ = nullptr;
    QLabel *subtitle_ = nullptr;
    QWidget *statusLine_ = nullptr;
    QLabel *statusText_ = nullptr;
    QWidget *statusInfo_ = nullptr;
    ActiveSessionCard *activeCard_ = nullptr;
    SharedSessionPanel *panel_ = nullptr;
    QuickReconnectCard *reconnect_ = nullptr;
    JoinByLinkCard *join_ = nullptr;
    QWidget *create_ = nullptr;
    QHBoxLayout *dividerLine_ = nullptr;
    ModeButton *remoteMode_ = nullptr;
    ModeButton *listenMode_ = nullptr;
    ShareActionButton *allInvites_ = nullptr;
};

} // namespace lirva::app::screens::share_link
