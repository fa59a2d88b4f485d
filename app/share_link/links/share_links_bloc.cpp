/*
 * Applies each change to the invitations' state as a named update, whose closure edits the state
 * it is handed. The closures hold their arguments by value, so nothing in them refers to the
 * caller's data when they run. List answers replace a whole list, while changes to one invitation
 * find it by its `shortId`.
 */
#include "app/share_link/links/share_links_bloc.h"

#include "app/share_link/share_link_log.h"

#include <algorithm>
#include <utility>

namespace lirva::app::share_link {

QString ShareLinksState::toString() const {
    return QStringLiteral("ShareLinksState(links: ") + log_text::countOf(myLinks) +
           QStringLiteral(", accountRequired: ") + log_text::flag(myLinksAccountRequired) +
           QStringLiteral(", history: ") + log_text::countOf(connectionHistory) + QLatin1Char(')');
}

ShareLinksBloc::ShareLinksBloc() : WrittenStateBloc(QStringLiteral("ShareLinksBloc")) {}

void ShareLinksBloc::listed(std::vector<ShareLinkView> links, bool accountRequired) {
    update(QStringLiteral("listed"),
           [links = std::move(links), accountRequired](ShareLinksState &state) {
               // The lambda is not mutable, so its captured vector is const and this line copies
               // it; a std::move here would still copy.
               state.myLinks = links;
               state.myLinksAccountRequired = accountRequired;
           });
}

void ShareLinksBloc::historyListed(std::vector<ConnectionHistoryView> history) {
    update(QStringLiteral("historyListed"), [history = std::move(history)](ShareLinksState &state) {
        state.connectionHistory = history;
    });
}

void ShareLinksBloc::created(const ShareLinkView &link) {
    update(QStringLiteral("created"), [link](ShareLinksState &state) {
        // The new link goes first and an entry with the same `shortId` is dropped, so creating a
        // in [b, a] gives [a, b], not a second a. Without a list yet, the list becomes this link
        // alone.
        std::vector<ShareLinkView> links{link};
        for (const ShareLinkView &other : state.myLinks.value_or(std::vector<ShareLinkView>())) {
            if (other.shortId != link.shortId) {
                links.push_back(other);
            }
        }
        state.myLinks = std::move(links);
        state.myLinksAccountRequired = false;
    });
}

void ShareLinksBloc::accountFound() {
    update(QStringLiteral("accountFound"),
           [](ShareLinksState &state) { state.myLinksAccountRequired = false; });
}

void ShareLinksBloc::replaced(const QString &shortId, const ShareLinkView &link) {
    update(QStringLiteral("replaced"), [shortId, link](ShareLinksState &state) {
        // Without a list there is nothing to replace, and it stays absent, which is not the same
        // as empty.
        if (!state.myLinks) {
            return;
        }
        // An unknown `shortId` leaves the list as it is.
        for (ShareLinkView &mine : *state.myLinks) {
            if (mine.shortId == shortId) {
                mine = link;
            }
        }
    });
}

void ShareLinksBloc::removed(const QString &shortId) {
    update(QStringLiteral("removed"), [shortId](ShareLinksState &state) {
        if (state.myLinks) {
            std::erase_if(*state.myLinks, [&shortId](const ShareLinkView &link) {
                return link.shortId == shortId;
            });
        }
    });
}

} // namespace lirva::app::share_link
