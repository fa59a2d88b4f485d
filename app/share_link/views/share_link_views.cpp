/*
 * Turns the backend's share link records into the plain views the pages read, and back again.
 * Modes, roles and optional fields are mapped one by one, and whatever has no match falls to the
 * weaker right, listening. A session link keeps both forms side by side, building whichever one it
 * was not given. The list functions work on these views: one converts a whole answer, the other
 * filters views already converted.
 */
#include "app/share_link/views/share_link_views.h"

#include "api/models/session_mode.h"
#include "api/models/session_role.h"
#include "api/models/share_link.h"
#include "app/share_link/views/views_of.h"

namespace lirva::app::share_link {

ShareLinkMode shareLinkMode(api::models::SessionMode mode) {
    return mode == api::models::SessionMode::Control ? ShareLinkMode::control
                                                     : ShareLinkMode::listen;
}

api::models::SessionMode wireSessionMode(ShareLinkMode mode) {
    return mode == ShareLinkMode::control ? api::models::SessionMode::Control
                                          : api::models::SessionMode::Listen;
}

ShareRole shareRole(api::models::SessionRole role) {
    switch (role) {
    case api::models::SessionRole::Owner:
        return ShareRole::owner;
    case api::models::SessionRole::Controller:
        return ShareRole::controller;
    case api::models::SessionRole::Listener:
        return ShareRole::listener;
    }
    // Reached only by a value outside the enumerators, which then gets the listener's part.
    return ShareRole::listener;
}

ShareLinkView shareLinkView(const api::models::ShareLink &link) {
    ShareLinkView view;
    view.shortId = link.shortId;
    view.name = link.name;
    if (link.mode) {
        view.mode = shareLinkMode(*link.mode);
    }
    view.revoked = link.isRevoked.value_or(false);
    if (link.createdAt) {
        view.createdAt = link.createdAt->toDateTime();
    }
    view.ownerId = link.ownerId;
    view.personal = link.isPersonal.value_or(false);
    return view;
}

ShareSessionLink::ShareSessionLink(const api::models::ShareLink &record)
    : ShareLinkView(shareLinkView(record))
    , record_(std::make_shared<const api::models::ShareLink>(record)) {}

ShareSessionLink::ShareSessionLink(const ShareLinkView &view) : ShareLinkView(view) {
    // The flags are written out even when false, while texts, mode and time that the view lacks
    // stay absent.
    api::models::ShareLink record;
    record.shortId = view.shortId;
    record.name = view.name;
    if (view.mode) {
        record.mode = wireSessionMode(*view.mode);
    }
    record.isRevoked = view.revoked;
    if (view.createdAt) {
        record.createdAt = api::models::Timestamp::fromDateTime(*view.createdAt);
    }
    record.ownerId = view.ownerId;
    record.isPersonal = view.personal;
    record_ = std::make_shared<const api::models::ShareLink>(std::move(record));
}

QString shareUrl(const ShareLinkView &link, const QString &webHost) {
    // Without a short id the address ends at "/share/".
    return QStringLiteral("https://") + webHost + QStringLiteral("/share/") +
           link.shortId.value_or(QString());
}

std::vector<ShareLinkView> shareLinkViews(const std::vector<api::models::ShareLink> &links) {
    return viewsOf(links, &shareLinkView);
}

std::vector<ShareLinkView>
liveShareLinkViews(const std::optional<std::vector<ShareLinkView>> &links, ShareLinkMode mode,
                   const std::optional<QString> &ownerId) {
    std::vector<ShareLinkView> result;
    if (!links) {
        return result;
    }
    for (const ShareLinkView &link : *links) {
        // An absent mode equals no mode, so a link without one is left out of both the control and
        // the listen list.
        if (link.mode != mode || link.revoked) {
            continue;
        }
        // Once an owner is asked for, a link without an owner id is dropped too.
        if (ownerId && link.ownerId != ownerId) {
            continue;
        }
        result.push_back(link);
    }
    return result;
}

} // namespace lirva::app::share_link
