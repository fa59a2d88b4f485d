#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <memory>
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
    // The playback device the invitation plays on.
    std::optional<QString> ownerId{};
    // The personal link of one of the account's playback devices, not an
    // invitation the user made.
    bool personal = false;

    friend bool operator==(const ShareLinkView &, const ShareLinkView &) = default;
};

[[nodiscard]] ShareLinkView shareLinkView(const api::models::ShareLink &link);

// A link of the session this computer is in: its view, which the pages
// read, and the backend's record behind it, which only shared listening
// hands back to the backend and the playback manager (the pages never
// compile it). Equal when the views are.
class ShareSessionLink : public ShareLinkView {
public:
    // The session the backend answered: not explicit, so the handlers keep
    // setting the session from the backend's links.
    ShareSessionLink(const api::models::ShareLink &record); // NOLINT(google-explicit-constructor)
    // A session the gallery and the tests show, which no backend sent: the
    // record holds what the view says.
    explicit ShareSessionLink(const ShareLinkView &view);

    [[nodiscard]] const ShareLinkView &view() const { return *this; }
    [[nodiscard]] const api::models::ShareLink &record() const { return *record_; }

private:
    std::shared_ptr<const api::models::ShareLink> record_;
};

// The address that opens the invitation: "https://<host>/share/<short id>".
[[nodiscard]] QString shareUrl(const ShareLinkView &link, const QString &webHost);
[[nodiscard]] std::vector<ShareLinkView>
shareLinkViews(const std::vector<api::models::ShareLink> &links);
// The user's invitations of `mode` that are not disabled, in their order;
// with an owner id, only that owner's.
[[nodiscard]] std::vector<ShareLinkView>
liveShareLinkViews(const std::optional<std::vector<ShareLinkView>> &links, ShareLinkMode mode,
                   const std::optional<QString> &ownerId);

} // namespace lirva::app::share_link
