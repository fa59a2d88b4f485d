#pragma once

#include "app/share_link/share_links_page_source.h"

#include <functional>
#include <memory>

namespace lirva::app::auth::lirva {
class AuthLirvaProvider;
}
namespace lirva::app::catalogue {
class SongProvider;
}
namespace lirva::app::shared_playback {
class SharedPlaybackBackend;
}
namespace lirva::utils {
class Logger;
}

namespace lirva::app::core::backend_adapters {

// Where the page source finds its services, asked at each call: a service
// that is not there is none.
struct LirvaShareLinksPageSourceDeps {
    std::function<std::shared_ptr<auth::lirva::AuthLirvaProvider>()> accounts;
    // Asked when the page is built, without making the account provider.
    std::function<bool()> hasAccounts;
    std::function<std::shared_ptr<catalogue::SongProvider>()> songs;
    // The shared playback engine's backend (the REST client in the app).
    std::function<std::shared_ptr<shared_playback::SharedPlaybackBackend>()> sharedPlayback;
    utils::Logger *logger = nullptr;
};

// The "Listen together" page's roads past its bloc: Sign in with Apple in
// the browser for the account, the catalogue's ISRC look-up and the shared
// playback REST client's public share.
class LirvaShareLinksPageSource final : public app::share_link::ShareLinksPageSource {
public:
    explicit LirvaShareLinksPageSource(LirvaShareLinksPageSourceDeps deps)
        : m_deps(std::move(deps)) {}

    [[nodiscard]] bool canSignIn() const override;
    [[nodiscard]] QCoro::Task<app::share_link::ShareSignInOutcome> signIn() override;
    [[nodiscard]] QCoro::Task<std::vector<apple::SongPtr>> songsByIsrc(QStringList isrcs) override;
    [[nodiscard]] QCoro::Task<shared_playback::PublicShareView>
    publicShare(QString shortId) override;

private:
    LirvaShareLinksPageSourceDeps m_deps;
};

} // namespace lirva::app::core::backend_adapters
