/*
 * Lets callers that expect completions use an authorisation written as coroutines. Each capability
 * or token request hands a coroutine to utils::spawn, which awaits the authorisation, packs its
 * value or its PlayerError into a reply and passes that to the completion. The controller keeps a
 * plain reference, so the authorisation has to live until pending requests are done.
 */
#include "host/platform/music_service.h"

#include "utils/spawn.h"

namespace lirva::host::platform {

namespace {

// A controller for platforms whose authorisation has no controller of its
// own: the subscription check and the token request, answered as
// completions.
class MusicServiceAdapterController final : public CloudServiceController {
public:
    explicit MusicServiceAdapterController(MusicAuthorization &authorization)
        : m_authorization(authorization) {}

    void requestCapabilities(Completion<quint64> completion) override {
        // The coroutine is static and gets the pointer and the completion by value, so a request
        // under way does not depend on the controller still existing.
        utils::spawn(capabilitiesAsync(&m_authorization, std::move(completion)));
    }
    void requestUserToken(QString developerToken, Completion<QString> completion) override {
        utils::spawn(
            userTokenAsync(&m_authorization, std::move(developerToken), std::move(completion)));
    }
    void requestStorefrontCountryCode(Completion<QString> completion) override {
        // Neither value nor error, and delivered before this call returns.
        completion(CloudServiceReply<QString>{});
    }

private:
    static QCoro::Task<void> capabilitiesAsync(MusicAuthorization *authorization,
                                               Completion<quint64> completion) {
        CloudServiceReply<quint64> reply;
        try {
            const bool canPlay = co_await authorization->canPlayCatalogContentAsync();
            // 0 is an answer, a subscription without catalogue playback; a failed check leaves the
            // value unset.
            reply.value = canPlay ? cloud_capability::kMusicCatalogPlayback : 0;
        } catch (const PlayerError &error) {
            reply.error = error;
        }
        completion(reply);
    }

    static QCoro::Task<void> userTokenAsync(MusicAuthorization *authorization,
                                            QString developerToken,
                                            Completion<QString> completion) {
        CloudServiceReply<QString> reply;
        try {
            reply.value = co_await authorization->userTokenAsync(developerToken);
        } catch (const PlayerError &error) {
            reply.error = error;
        }
        completion(reply);
    }

    MusicAuthorization &m_authorization;
};

} // namespace

std::shared_ptr<CloudServiceController> MusicAuthorization::createCloudServiceController() {
    return std::make_shared<MusicServiceAdapterController>(*this);
}

} // namespace lirva::host::platform
