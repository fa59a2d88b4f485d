#pragma once

#include "app/share_link/views/history_views.h"
#include "app/share_link/views/share_link_views.h"
#include "bloc/written_state_bloc.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace lirva::app::share_link {

// The user's invitations and past connections, as the invitations pages
// and the share sheet read them (their writer converts the backend's
// records). Every state is a new state: two states are
// equal only when one is a copy of the other.
class ShareLinksState : public bloc::WrittenState<ShareLinksState> {
public:
    // The user's invitations; none until a list has answered.
    std::optional<std::vector<ShareLinkView>> myLinks;
    // Invitations need an account: the list is empty and the page offers to
    // sign in instead of an error.
    bool myLinksAccountRequired = false;
    // The user's past connections to other people's sessions; none until a
    // list has answered.
    std::optional<std::vector<ConnectionHistoryView>> connectionHistory;

    [[nodiscard]] QString toString() const;
};

// The invitations' state in a bloc of its own, so the pages that show them
// listen to it alone. Its writer is the share-link bloc: listing, renaming,
// deleting and creating invitations run as that bloc's events, in order
// with the session they may leave or start, and write their results through
// the calls below. Each call is one event, handled at once when the bloc is
// idle (none of them waits), on the state current when its turn comes.
class ShareLinksBloc final : public bloc::WrittenStateBloc<ShareLinksBloc, ShareLinksState> {
public:
    ShareLinksBloc();

    // A list of the invitations answered: `links`, or (empty) the account
    // they need.
    void listed(std::vector<ShareLinkView> links, bool accountRequired);
    // A list of the past connections answered.
    void historyListed(std::vector<ConnectionHistoryView> history);
    // An invitation was made: first in the list, which no longer needs an
    // account.
    void created(const ShareLinkView &link);
    // A session of its own started: the invitations no longer need an
    // account.
    void accountFound();
    // The invitation `shortId` changed (renamed, bound to a device): the
    // list shows `link` in its place.
    void replaced(const QString &shortId, const ShareLinkView &link);
    // The invitation `shortId` was deleted.
    void removed(const QString &shortId);
};

} // namespace lirva::app::share_link

Q_DECLARE_METATYPE(lirva::app::share_link::ShareLinksState)
