/*
 * Answers authorisation, capability, token and storefront requests from two local sources, the
 * settings file and the token vault. Apart from the storefront request, which reads the file
 * alone, each path goes through readCredentials: it merges both sources into one Reading and
 * brings the shared credential store in line with it before the outcome is judged. status() reads
 * on the calling thread, the coroutines and the controller on a pool thread. statusOf turns a
 * Reading into a status, from which the two request methods decide whether to show the prompt.
 */
#include "host/platform/desktop_music_authorization.h"

#include "host/platform/player_error.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QThreadPool>

#include <qcoro/qcorofuture.h>

namespace lirva::host::platform {

namespace {

using Reading = MusicUserSettingsFile::Reading;
using Outcome = MusicUserSettingsFile::Outcome;

PlayerError noUserToken() {
    return {QString::fromLatin1(error_domain::kMusicService),
            DesktopMusicAuthorization::kNoUserTokenCode,
            QStringLiteral("No music-service account is connected on this computer.")};
}

// Meant for Exposed and Unreadable alone: another outcome would get the "cannot be read" text, so
// callers test the outcome first.
PlayerError settingsNotUsable(Outcome outcome) {
    return {QString::fromLatin1(error_domain::kMusicService),
            DesktopMusicAuthorization::kSettingsNotUsableCode,
            outcome == Outcome::Exposed
                ? QStringLiteral("The music-service settings file can be read or changed by other "
                                 "users, so it is not used.")
                : QStringLiteral("The music-service settings file cannot be read.")};
}

// The player signs its requests with the credentials store, so the store
// follows what the vault holds on every reading: a token gone (signed out,
// removed from the keyring) takes the credentials with it, and a token the
// user gave or replaced is signed with from then on, under the developer
// token the credentials were last issued for.
void followVault(MusicApiCredentialStore *credentials, const Reading &reading) {
    if (credentials == nullptr) {
        return;
    }
    // An exposed or unreadable file counts as signed out here, whatever the vault holds, so the
    // credentials go with it.
    const bool usable = reading.outcome != Outcome::Exposed &&
                        reading.outcome != Outcome::Unreadable && reading.settings.userToken;
    if (!usable) {
        credentials->clear();
        return;
    }
    // Setting the pair again is kept for a real change. With (D, A) issued, a vault that now holds
    // B gives (D, B), while one that still holds A leaves the pair alone.
    const std::optional<MusicApiCredentials> issued = credentials->current();
    if (!issued) {
        // Signed in again after a sign-out: the token the user just gave
        // is signed with at once, before the app asks for it.
        if (const std::optional<QString> developer = credentials->lastDeveloperToken()) {
            credentials->setIssued(*developer, *reading.settings.userToken);
        }
    } else if (issued->userToken != *reading.settings.userToken) {
        credentials->setIssued(issued->developerToken, *reading.settings.userToken);
    }
    // Passed on even when the token is unchanged, because the storefront in the file can change on
    // its own.
    credentials->setStorefront(reading.settings.storefront);
}

// The storefront from the settings file and the token from the vault, as
// one reading. The vault first: its first read may take an old token out
// of the file.
Reading readCredentials(const MusicUserSettingsFile &file, MusicTokenVault &vault,
                        MusicApiCredentialStore *credentials) {
    std::optional<QString> token = vault.read();
    Reading reading = file.read();
    // The vault's answer replaces the token field even when it is empty. For an exposed or
    // unreadable file it is dropped, so the reading carries only the failure.
    if (reading.outcome != Outcome::Exposed && reading.outcome != Outcome::Unreadable) {
        reading.settings.userToken = std::move(token);
        // A token without a settings file still counts as signed in: Missing becomes Read, which
        // statusOf reports as Authorized. With neither, Missing stays and the user counts as not
        // yet asked.
        if (reading.outcome == Outcome::Missing && reading.settings.userToken) {
            reading.outcome = Outcome::Read;
        }
    }
    // Comes last because it judges the merged outcome and token, not what the file said alone.
    followVault(credentials, reading);
    return reading;
}

// The arguments are taken by value, so the coroutine and the worker's lambda own what they use
// even if the caller's objects go during the read.
QCoro::Task<Reading> readOnWorkerAsync(MusicUserSettingsFile file,
                                       std::shared_ptr<MusicTokenVault> vault,
                                       std::shared_ptr<MusicApiCredentialStore> credentials) {
    const auto read = [file, vault, credentials]() {
        return readCredentials(file, *vault, credentials.get());
    };
    QFuture<Reading> reading = QtConcurrent::run(read);
    co_return co_await reading;
}

// Answers every request after reading the settings file and the vault on
// a worker thread, and completes there.
class DesktopCloudServiceController final : public CloudServiceController {
public:
    DesktopCloudServiceController(MusicUserSettingsFile settings,
                                  std::shared_ptr<MusicTokenVault> vault,
                                  std::shared_ptr<MusicApiCredentialStore> credentials)
        : m_settings(std::move(settings))
        , m_vault(std::move(vault))
        , m_credentials(std::move(credentials)) {}

    void requestCapabilities(Completion<quint64> completion) override {
        // Captures copies and shared pointers instead of this, so the controller may be destroyed
        // while the work is queued or running and the completion is still called.
        runOnWorker([settings = m_settings, vault = m_vault, credentials = m_credentials,
                     completion = std::move(completion)]() {
            const Reading reading = readCredentials(settings, *vault, credentials.get());
            CloudServiceReply<quint64> reply;
            if (reading.outcome == Outcome::Exposed || reading.outcome == Outcome::Unreadable) {
                reply.error = settingsNotUsable(reading.outcome);
            } else {
                const MusicUserSettings &values = reading.settings;
                // Playback needs both the token and the storefront. A token without a storefront
                // replies 0, which is a valid answer and not an error.
                reply.value = values.userToken && values.storefront
                                  ? cloud_capability::kMusicCatalogPlayback
                                  : 0;
            }
            completion(reply);
        });
    }

    void requestUserToken(QString developerToken, Completion<QString> completion) override {
        runOnWorker([settings = m_settings, vault = m_vault, credentials = m_credentials,
                     developerToken = std::move(developerToken),
                     completion = std::move(completion)]() {
            const Reading reading = readCredentials(settings, *vault, credentials.get());
            CloudServiceReply<QString> reply;
            if (reading.outcome == Outcome::Exposed || reading.outcome == Outcome::Unreadable) {
                reply.error = settingsNotUsable(reading.outcome);
            } else if (!reading.settings.userToken) {
                reply.error = noUserToken();
            } else {
                reply.value = reading.settings.userToken;
                // readCredentials has already followed the vault but does not know this request's
                // developer token. With (D1, A) issued and a request for D2, only this step makes
                // the pair (D2, A). It runs before the completion, which therefore finds the store
                // up to date.
                if (credentials) {
                    credentials->setIssued(developerToken, *reading.settings.userToken);
                    credentials->setStorefront(reading.settings.storefront);
                }
            }
            completion(reply);
        });
    }

    void requestStorefrontCountryCode(Completion<QString> completion) override {
        // The storefront is kept in the file alone, so neither the vault nor the credential store
        // is touched.
        runOnWorker([settings = m_settings, completion = std::move(completion)]() {
            const Reading reading = settings.read();
            CloudServiceReply<QString> reply;
            if (reading.outcome != Outcome::Read || !reading.settings.storefront) {
                reply.error = noUserToken();
            } else {
                reply.value = reading.settings.storefront;
            }
            completion(reply);
        });
    }

private:
    // Returns at once. The pool may run several requests side by side, so completions can come in
    // another order than the requests.
    static void runOnWorker(std::function<void()> work) {
        QThreadPool::globalInstance()->start(std::move(work));
    }

    MusicUserSettingsFile m_settings;
    std::shared_ptr<MusicTokenVault> m_vault;
    std::shared_ptr<MusicApiCredentialStore> m_credentials;
};

} // namespace

// The vault must not be null, as every reading dereferences it; the credential store may be. Until
// setPrompt is called the user is not asked anything.
DesktopMusicAuthorization::DesktopMusicAuthorization(
    MusicUserSettingsFile settings, std::shared_ptr<MusicTokenVault> vault,
    std::shared_ptr<MusicApiCredentialStore> credentials)
    : m_settings(std::move(settings))
    , m_vault(std::move(vault))
    , m_credentials(std::move(credentials)) {}

AuthorizationStatus DesktopMusicAuthorization::statusOf(const Reading &reading) {
    switch (reading.outcome) {
    case Outcome::Read:
        return reading.settings.userToken ? AuthorizationStatus::Authorized
                                          : AuthorizationStatus::NotDetermined;
    // A reading from readCredentials that is still Missing has no token, so there is nothing more
    // to test.
    case Outcome::Missing:
        return AuthorizationStatus::NotDetermined;
    case Outcome::Exposed:
    case Outcome::Unreadable:
        return AuthorizationStatus::Restricted;
    }
    return AuthorizationStatus::Other;
}

// More than a query: through followVault the reading can also clear or replace the credentials
// that requests are signed with.
AuthorizationStatus DesktopMusicAuthorization::status() const {
    // The file is a few hundred bytes and the secret store answers from
    // memory or in milliseconds: read where the caller is.
    return statusOf(readCredentials(m_settings, *m_vault, m_credentials.get()));
}

QCoro::Task<AuthorizationStatus> DesktopMusicAuthorization::requestAsync() {
    const Reading reading = co_await readOnWorkerAsync(m_settings, m_vault, m_credentials);
    const AuthorizationStatus status = statusOf(reading);
    // Only NotDetermined leads to the prompt: an authorised user has nothing to answer, and a new
    // token would not lift a restriction that comes from the file.
    if (status != AuthorizationStatus::NotDetermined || !m_prompt) {
        co_return status;
    }
    co_return co_await askAsync(false);
}

QCoro::Task<AuthorizationStatus> DesktopMusicAuthorization::requestRenewalAsync() {
    const Reading reading = co_await readOnWorkerAsync(m_settings, m_vault, m_credentials);
    const AuthorizationStatus status = statusOf(reading);
    // Authorized does not end the call here, since the kept token is the one to be replaced.
    // Restricted does, because a new token would be left out of the reading anyway.
    if (status == AuthorizationStatus::Restricted || !m_prompt) {
        co_return status;
    }
    co_return co_await askAsync(true);
}

// Both callers have checked that a prompt is set, and it is used here without another test.
QCoro::Task<AuthorizationStatus> DesktopMusicAuthorization::askAsync(bool renewal) {
    // The prompt outlives this call even if the authorisation goes first.
    const std::shared_ptr<MusicCredentialPrompt> prompt = m_prompt;
    // Copied before the first wait for the same reason: once the prompt has answered, no member is
    // touched, and statusOf is static.
    const MusicUserSettingsFile settings = m_settings;
    const std::shared_ptr<MusicTokenVault> vault = m_vault;
    const std::shared_ptr<MusicApiCredentialStore> credentials = m_credentials;
    MusicCredentialPrompt::Request request;
    request.renewal = renewal;
    const MusicCredentialPrompt::Outcome outcome = co_await prompt->askAsync(request);
    switch (outcome) {
    case MusicCredentialPrompt::Outcome::denied:
        co_return AuthorizationStatus::Denied;
    case MusicCredentialPrompt::Outcome::cancelled:
        // Holds for a renewal too, where the old token may still be kept: the answer tells what
        // the user did, not what is stored.
        co_return AuthorizationStatus::NotDetermined;
    case MusicCredentialPrompt::Outcome::granted:
        break;
    }
    // The prompt's answer carries no token, so a grant counts only through what is stored by now;
    // if no token is found, the result is still NotDetermined. The same reading brings a new token
    // into the credential store.
    const Reading reading = co_await readOnWorkerAsync(settings, vault, credentials);
    co_return statusOf(reading);
}

QCoro::Task<bool> DesktopMusicAuthorization::canPlayCatalogContentAsync() {
    const Reading reading = co_await readOnWorkerAsync(m_settings, m_vault, m_credentials);
    // The same two conditions under which requestCapabilities reports catalogue playback.
    co_return reading.outcome == Outcome::Read &&reading.settings.userToken.has_value() &&
        reading.settings.storefront.has_value();
}

// Follows the same steps as the controller's requestUserToken, but failures reach the awaiting
// caller as a thrown PlayerError. The authorisation must outlive the call, as m_credentials is
// used after the wait.
QCoro::Task<QString> DesktopMusicAuthorization::userTokenAsync(QString developerToken) {
    const Reading reading = co_await readOnWorkerAsync(m_settings, m_vault, m_credentials);
    if (reading.outcome == Outcome::Exposed || reading.outcome == Outcome::Unreadable) {
        throw settingsNotUsable(reading.outcome);
    }
    if (!reading.settings.userToken) {
        throw noUserToken();
    }
    if (m_credentials) {
        m_credentials->setIssued(developerToken, *reading.settings.userToken);
        m_credentials->setStorefront(reading.settings.storefront);
    }
    co_return *reading.settings.userToken;
}

// Each call makes a new controller, but all of them share this vault and credential store.
std::shared_ptr<CloudServiceController> DesktopMusicAuthorization::createCloudServiceController() {
    return std::make_shared<DesktopCloudServiceController>(m_settings, m_vault, m_credentials);
}

} // namespace lirva::host::platform
