#include "app/screens/gallery/owner_devices_samples.h"

#include "app/share_link/owner_playback_connection_attempt.h"

#include <QtCore/QDateTime>

#include <memory>

namespace lirva::app::screens::gallery {

namespace {

using api::models::OwnerPlaybackDeviceDto;
using api::models::OwnerPlaybackNowPlayingDto;
using api::models::SessionMode;
using api::models::SessionRole;
using api::models::ShareLink;
using app::share_link::OwnerPlaybackConnectionAttempt;
using app::share_link::OwnerPlaybackConnectionPhase;
using app::share_link::OwnerPlaybackConnectionResult;
using app::share_link::ShareLinkState;

OwnerPlaybackDeviceDto sampleDevice(const QString &id, std::optional<QString> name,
                                    const QString &platform, bool available, bool current = false) {
    OwnerPlaybackDeviceDto device;
    device.deviceId = id;
    device.name = std::move(name);
    device.platform = platform;
    device.isAvailable = available;
    device.isCurrentDevice = current;
    return device;
}

std::vector<OwnerPlaybackDeviceDto> sampleDevices(bool thisComputerAvailable = true) {
    OwnerPlaybackDeviceDto studio = sampleDevice(
        QStringLiteral("studio"), QStringLiteral("Studio desktop"), QStringLiteral("linux"), true);
    OwnerPlaybackNowPlayingDto now;
    now.name = QStringLiteral("Night Drive");
    now.artistName = QStringLiteral("Kavinsky");
    studio.nowPlaying = now;
    return {sampleDevice(QStringLiteral("this-pc"), QStringLiteral("Workstation"),
                         QStringLiteral("linux"), thisComputerAvailable, true),
            studio,
            sampleDevice(QStringLiteral("phone"), QStringLiteral("Anna’s iPhone"),
                         QStringLiteral("ios"), false),
            sampleDevice(QStringLiteral("web1"), std::nullopt, QStringLiteral("web"), true)};
}

ShareLink personalLink(const QString &ownerId) {
    ShareLink link;
    link.shortId = QStringLiteral("device-") + ownerId;
    link.name = QStringLiteral("Workstation");
    link.mode = SessionMode::Control;
    link.isPersonal = true;
    link.ownerId = ownerId;
    return link;
}

std::shared_ptr<const OwnerPlaybackConnectionAttempt>
sampleAttempt(OwnerPlaybackConnectionPhase phase, OwnerPlaybackConnectionResult result,
              bool timedOut = false) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1'780'000'000'000, Qt::UTC);
    OwnerPlaybackConnectionAttempt attempt = OwnerPlaybackConnectionAttempt::start(phase, at);
    attempt.result = result;
    if (timedOut) {
        attempt.errorType = QStringLiteral("TimeoutException");
        attempt.connectionStep = QStringLiteral("register_device");
    }
    return std::make_shared<const OwnerPlaybackConnectionAttempt>(attempt);
}

OwnerDevicesSample sample(const char *name, ShareLinkState state) {
    OwnerDevicesSample made;
    made.name = QString::fromLatin1(name);
    made.inputs.state = std::move(state);
    return made;
}

} // namespace

std::vector<OwnerDevicesSample> ownerDevicesSamples() {
    std::vector<OwnerDevicesSample> samples;
    ShareLinkState loading;
    loading.ownerDevicesLoading = true;
    samples.push_back(sample("loading", loading));

    ShareLinkState empty;
    empty.ownerDevices = std::vector<OwnerPlaybackDeviceDto>{};
    samples.push_back(sample("empty", empty));

    // Without a session the panel explains the failure and offers a retry.
    ShareLinkState failed;
    failed.ownerDevicesError = QStringLiteral("Could not load your devices.");
    failed.ownerDeviceConnectionAttempt = sampleAttempt(
        OwnerPlaybackConnectionPhase::refreshingDevices, OwnerPlaybackConnectionResult::failed);
    samples.push_back(sample("error", failed));

    // While following someone else's session the notice tells it instead.
    ShareLinkState failedInSession;
    failedInSession.ownerDevices = sampleDevices();
    failedInSession.ownerDevicesError = QStringLiteral("Could not load your devices.");
    ShareLink party;
    party.shortId = QStringLiteral("party1");
    party.name = QStringLiteral("Friday mix");
    party.mode = SessionMode::Listen;
    failedInSession.activeSession = party;
    failedInSession.myRole = SessionRole::Listener;
    samples.push_back(sample("error_in_session", failedInSession));

    ShareLinkState data;
    data.ownerDevices = sampleDevices();
    data.activeSession = personalLink(QStringLiteral("this-pc"));
    data.myRole = SessionRole::Owner;
    data.sharedPlaybackStatus = app::shared_playback::SharedPlaybackUiStatus::synced;
    samples.push_back(sample("data", data));

    ShareLinkState remote = data;
    remote.activeSession = personalLink(QStringLiteral("studio"));
    remote.activeSession->name = QStringLiteral("Studio desktop");
    remote.selectedOwnerDeviceId = QStringLiteral("studio");
    remote.myRole = SessionRole::Controller;
    remote.controllerMode = app::playback::ControllerMode::controlOnly;
    samples.push_back(sample("data_remote", remote));

    ShareLinkState refreshing = data;
    refreshing.ownerDevicesLoading = true;
    samples.push_back(sample("refreshing", refreshing));

    ShareLinkState connecting;
    connecting.ownerDeviceConnectionAttempt = sampleAttempt(
        OwnerPlaybackConnectionPhase::registering, OwnerPlaybackConnectionResult::inProgress);
    connecting.ownerDevicesLoading = true;
    samples.push_back(sample("connecting", connecting));

    ShareLinkState connectingListed;
    connectingListed.ownerDevices = sampleDevices(false);
    connectingListed.ownerDeviceConnectionAttempt = sampleAttempt(
        OwnerPlaybackConnectionPhase::connecting, OwnerPlaybackConnectionResult::inProgress);
    samples.push_back(sample("connecting_listed", connectingListed));

    ShareLinkState unconnected;
    unconnected.ownerDevices = sampleDevices(false);
    unconnected.ownerDeviceConnectionAttempt = sampleAttempt(
        OwnerPlaybackConnectionPhase::registering, OwnerPlaybackConnectionResult::failed, true);
    samples.push_back(sample("failed", unconnected));

    ShareLinkState account;
    account.ownerDevicesAccountRequired = true;
    account.ownerDevices = std::vector<OwnerPlaybackDeviceDto>{};
    samples.push_back(sample("sign_in", account));
    OwnerDevicesSample signingIn = sample("signing_in", account);
    signingIn.inputs.signingIn = true;
    samples.push_back(signingIn);
    OwnerDevicesSample signInFailed = sample("sign_in_error", account);
    signInFailed.inputs.signInError =
        QStringLiteral("Couldn’t sign in with Apple. Please try again.");
    samples.push_back(signInFailed);
    return samples;
}

} // namespace lirva::app::screens::gallery
