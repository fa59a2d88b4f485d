#pragma once

#include "app/services/push/shared_playback_wake.h"

#include <functional>
#include <memory>

namespace lirva::app::share_link {

class ShareLinkBloc;

// What a shared-playback wake reaches: the signed-in user's share-link bloc,
// looked up at each call (it belongs to the user's scope, which comes and
// goes with sign-ins; none while nobody is signed in or before it was made).
class ShareLinkWakeHost final : public services::push::SharedSessionHost {
public:
    using BlocLookup = std::function<std::shared_ptr<ShareLinkBloc>()>;
    explicit ShareLinkWakeHost(BlocLookup bloc) : bloc_(std::move(bloc)) {}

    // The coordinator's session while this computer owns it.
    [[nodiscard]] std::optional<QString> ownedSessionId() const override;
    QCoro::Task<void> recoverSharedSessionAsync(bool afterAppResume) override;
    void resumeSharedSession() override;

private:
    [[nodiscard]] std::shared_ptr<ShareLinkBloc> openBloc() const;

    BlocLookup bloc_;
};

} // namespace lirva::app::share_link
