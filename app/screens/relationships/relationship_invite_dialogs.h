#pragma once

#include "app/share_link/views/relationship_views.h"
#include "app/ui/ui_context.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lirva::app::screens::relationships {

// The invitation composer ("relationship_invite_composer"): the kind of
// person to invite, Friend or Family, each explained in a line, then
// "Cancel" or "Create link" ("relationship_create_invite"). Ends once, with
// the chosen kind or, for Cancel, nothing.
class InviteComposer final : public QWidget {
    Q_OBJECT

public:
    using Done = std::function<void(std::optional<app::share_link::RelationshipKind>)>;
    InviteComposer(ui::UiContext ui, app::share_link::RelationshipKind preselected, Done done,
                   QWidget *parent = nullptr);

    [[nodiscard]] app::share_link::RelationshipKind selected() const { return selected_; }
    void select(app::share_link::RelationshipKind kind);

private:
    void rebuild();

    ui::UiContext ui_;
    app::share_link::RelationshipKind selected_;
    Done done_;
    QWidget *panel_ = nullptr;
};

// What the ready invitation's buttons do with its link. This desktop has no
// share sheet: both go to the clipboard, never to a mail link.
struct InviteLinkActions {
    std::function<void(const QString &url)> onCopy{};
    std::function<void(const QString &url)> onShare{};
    std::function<void()> onDone{};
};

// The ready invitation ("relationship_invite_ready"): what the recipient
// will be able to do, the one-time link ("relationship_invite_url") to
// select, and Copy, Share and Done.
class InviteLinkView final : public QWidget {
    Q_OBJECT

public:
    InviteLinkView(ui::UiContext ui, const QString &url, app::share_link::RelationshipKind kind,
                   InviteLinkActions actions, QWidget *parent = nullptr);
};

// The composer over `host`'s window; completes with the chosen kind, or
// nothing when cancelled or dismissed.
[[nodiscard]] QCoro::Task<std::optional<app::share_link::RelationshipKind>>
showInviteComposer(QWidget *host, ui::UiContext ui, app::share_link::RelationshipKind preselected);

// The ready invitation over `host`'s window; completes when it is closed.
[[nodiscard]] QCoro::Task<void> showInviteLink(QWidget *host, ui::UiContext ui, QString url,
                                               app::share_link::RelationshipKind kind,
                                               InviteLinkActions actions);

// The clipboard actions of this desktop: copy puts the link there; share
// does the same and says so, in place of a share sheet.
[[nodiscard]] InviteLinkActions clipboardInviteLinkActions();

} // namespace lirva::app::screens::relationships
