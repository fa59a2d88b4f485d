#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace lirva::api::models {
enum class SessionMode;
enum class SessionRole;
struct ShareLink;
} // namespace lirva::api::models

namespace lirva::app::share_link {

// What people who join an invitation may do: steer the playback, or only
// listen.
enum class ShareLinkMode {
    control,
    listen
};

[[nodiscard]] ShareLinkMode shareLinkMode(api::models::SessionMode mode);
[[nodiscard]] api::models::SessionMode wireSessionMode(ShareLinkMode mode);

// This user's part in a session: its owner, a controller who steers it, or
// a listener.
enum class ShareRole {
    owner,
    controller,
    listener
};

[[nodiscard]] ShareRole shareRole(api::models::SessionRole role);

// One of the user's invitations, as the pages show it. Texts as the backend
// sent them; absent fields stay absent.
struct ShareLinkView {
    std::optional<QString> shortId{};
    std::optional<QString> name{};
    std::optional<ShareLinkMode> mode{};
    // Disabled: nobody can join it until it is restored.
    bool revoked = false;
    // As the backend wrote it, in the zone it wrote.
    std::optional<QDateTime> createdAt{};

    friend bool operator==(const ShareLinkView &, const ShareLinkView &) = default;
};

[[nodiscard]] ShareLinkView shareLinkView(const api::models::ShareLink &link);

// The address that opens the invitation: "https://<host>/share/<short id>".
[[nodiscard]] QString shareUrl(const ShareLinkView &link, const QString &webHost);
[[nodiscard]] std::vector<ShareLinkView>
shareLinkViews(const std::vector<api::models::ShareLink> &links);
// The user's invitations of `mode` that are not disabled, in their order;
// with an owner id, only that owner's.
[[nodiscard]] std::vector<ShareLinkView>
liveShareLinkViews(const std::optional<std::vector<api::models::ShareLink>> &links,
                   ShareLinkMode mode, const std::optional<QString> &ownerId);

} // namespace lirva::app::share_link
