/*
 * Carries the share page's sign-in, its song look-up by ISRC and its reading of a public share to
 * the services behind the dependency callables. Each of these members takes its service at the
 * call and passes it to a free coroutine, which does the waiting. Failures leave the coroutines in
 * two ways: the sign-in turns an exception into an outcome and logs it unless the user cancelled,
 * while the other two let it reach the caller that awaits them.
 */
#include "app/core/backend_adapters/lirva_share_links_page_source.h"

#include "app/auth/lirva/apple_sign_in_web_flow.h"
#include "app/auth/lirva/auth_lirva_provider.h"
#include "app/catalogue/song_provider.h"
#include "app/shared_playback/shared_playback_api.h"
#include "utils/logger.h"

#include <stdexcept>

namespace lirva::app::core::backend_adapters {

namespace {

using app::share_link::ShareSignInOutcome;

constexpr auto kShareLinksPageTag = "ShareLinksPage";

// Each step below takes what it needs by value: none of them reaches the
// source after its first wait.
QCoro::Task<ShareSignInOutcome>
shareLinksSignIn(std::shared_ptr<auth::lirva::AuthLirvaProvider> provider, utils::Logger *logger) {
    // Stands unless the token arrives or the user cancels, so the other ways out of the `try` need
    // not set it.
    ShareSignInOutcome outcome = ShareSignInOutcome::failed;
    std::exception_ptr failure;
    try {
        if (!provider) {
            throw std::runtime_error("No account sign-in");
        }
        QCoro::Task<QString> token = provider->getToken(true, true);
        (void)co_await std::move(token);
        outcome = ShareSignInOutcome::signedIn;
    } catch (const auth::lirva::AppleSignInException &error) {
        // Cancelling is the user's choice and not an error: it sets no `failure`, so nothing is
        // logged.
        if (error.kind() == auth::lirva::AppleSignInErrorKind::cancelled) {
            outcome = ShareSignInOutcome::cancelled;
        } else {
            failure = std::current_exception();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // A missing provider is logged here too, since its exception is thrown inside the `try`.
    if (failure && logger != nullptr) {
        logger->e(QStringLiteral("Share links sign-in failed"), utils::LogError(failure),
                  QString::fromLatin1(kShareLinksPageTag));
    }
    co_return outcome;
}

QCoro::Task<std::vector<apple::SongPtr>>
shareLinksSongsByIsrc(std::shared_ptr<catalogue::SongProvider> provider, QStringList isrcs) {
    // Thrown inside the coroutine, so the error appears when the task is awaited, not at the call.
    if (!provider) {
        throw std::runtime_error("The catalogue is not available");
    }
    QCoro::Task<std::vector<apple::SongPtr>> lookup =
        provider->lookup().getSongsByIsrcAsync(std::move(isrcs));
    std::vector<apple::SongPtr> songs = co_await std::move(lookup);
    co_return songs;
}

QCoro::Task<shared_playback::PublicShareView>
shareLinksPublicShare(std::shared_ptr<shared_playback::SharedPlaybackBackend> backend,
                      QString shortId) {
    // Only the REST client reads public shares; a test's backend does not.
    const std::shared_ptr<shared_playback::SharedPlaybackApi> api =
        std::dynamic_pointer_cast<shared_playback::SharedPlaybackApi>(backend);
    // A null backend and a backend of another type both end here, as the cast gives null for each.
    if (!api) {
        throw std::runtime_error("No shared playback REST client");
    }
    QCoro::Task<shared_playback::PublicShareView> view = api->getPublicShare(std::move(shortId));
    shared_playback::PublicShareView result = co_await std::move(view);
    co_return result;
}

} // namespace

bool LirvaShareLinksPageSource::canSignIn() const {
    // An empty callable counts as no account service; calling it would throw
    // `std::bad_function_call`.
    return m_deps.hasAccounts && m_deps.hasAccounts();
}

QCoro::Task<ShareSignInOutcome> LirvaShareLinksPageSource::signIn() {
    // This member is no coroutine: it reads `m_deps` before it returns, and the task then holds
    // its own share of the provider. The two members below work the same way.
    return shareLinksSignIn(m_deps.accounts ? m_deps.accounts() : nullptr, m_deps.logger);
}

QCoro::Task<std::vector<apple::SongPtr>> LirvaShareLinksPageSource::songsByIsrc(QStringList isrcs) {
    return shareLinksSongsByIsrc(m_deps.songs ? m_deps.songs() : nullptr, std::move(isrcs));
}

QCoro::Task<shared_playback::PublicShareView>
LirvaShareLinksPageSource::publicShare(QString shortId) {
    return shareLinksPublicShare(m_deps.sharedPlayback ? m_deps.sharedPlayback() : nullptr,
                                 std::move(shortId));
}

} // namespace lirva::app::core::backend_adapters
