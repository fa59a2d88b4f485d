#pragma once

#include "app/share_link/share_link_session.h"

#include <functional>
#include <memory>

namespace lirva::app::services {
class Sharing;
}
namespace lirva::utils {
class Logger;
}

namespace lirva::app::share_link {

// This desktop has no share sheet: a new invitation's text goes to the
// clipboard, with the app's "copied" message. The subject has no place
// there and is dropped.
class ShareInvitationClipboard final : public ShareInvitationOutlet {
public:
    // `sharing` is asked for at each share: the clipboard's message bar is
    // registered later than the bloc may be made.
    using SharingSource = std::function<std::shared_ptr<services::Sharing>()>;
    ShareInvitationClipboard(SharingSource sharing, utils::Logger &logger)
        : sharing_(std::move(sharing)), logger_(logger) {}

    void shareInvitation(const QString &text, const std::optional<QString> &subject) override;

private:
    SharingSource sharing_;
    utils::Logger &logger_;
};

} // namespace lirva::app::share_link
