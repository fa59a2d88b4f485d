/*
 * Builds the fixed, named states that stand in for live data of the owner devices content. Small
 * helpers make the devices, the personal session link and the connection attempt, and
 * ownerDevicesSamples() combines them into one list. Several samples share a device list or start
 * as a copy of an earlier state, so a change to a shared value shows in each sample built from it
 * afterwards.
 */
#include "app/screens/gallery/owner_devices_samples.h"

#include "app/share_link/owner_playback_connection_attempt.h"
#include "app/share_link/views/device_views.h"

#include <QtCore/QDateTime>

#include <memory>

namespace lirva::app::screens::gallery {

namespace {

using app::share_link::OwnerDevicesState;
using app::share_link::OwnerPlaybackConnectionAttempt;
using app::share_link::OwnerPlaybackConnectionPhase;
using app::share_link::OwnerPlaybackConnectionResult;
using app::share_link::ShareLinkMode;
using app::share_link::ShareLinkState;
using app::share_link::ShareLinkView;
using app::share_link::ShareSessionLink;

app::share_link::OwnerDeviceView sampleDevice(const QString &id, const QString &name,
                                              const QString &platform, bool available,
                                              bool current = false) {
    app::share_link::OwnerDeviceView device;
    device.deviceId = id;
    device.name = name;
    device.platform = platform;
    device.available = available;
    device.thisComputer = current;
    return device;
}

// Four devices with different traits: this computer, one that is playing, one that is unavailable
// and one without a name. The argument changes only this computer's availability. The ids matter,
// as the session samples below refer to "this-pc" and "studio".
std::vector<app::share_link::OwnerDeviceView> sampleDevices(bool thisComputerAvailable = true) {
    app::share_link::OwnerDeviceView studio = sampleDevice(
        QStringLiteral("studio"), QStringLiteral("Studio desktop"), QStringLiteral("linux"), true);
    studio.nowPlaying = QStringLiteral("Night Drive — Kavinsky");
    return {sampleDevice(QStringLiteral("this-pc"), QStringLiteral("Workstation"),
                         QStringLiteral("linux"), thisComputerAvailable, true),
            studio,
            sampleDevice(QStringLiteral("phone"), QStringLiteral("Anna’s iPhone"),
                         QStringLiteral("ios"), false),
            // A device without a name.
            sampleDevice(QStringLiteral("web1"), QString(), QStringLiteral("web"), true)};
}

// The short id is derived from the owner's id: "studio" gives "device-studio". The name is passed
// separately, so it has to be kept in step with the device list by hand.
ShareSessionLink personalLink(const QString &ownerId,
                              const QString &name = QStringLiteral("Workstation")) {
    return ShareSessionLink(ShareLinkView{.shortId = QStringLiteral("device-") + ownerId,
                                          .name = name,
                                          .mode = ShareLinkMode::control,
                                          .ownerId = ownerId,
                                          .personal = true});
}

std::shared_ptr<const OwnerPlaybackConnectionAttempt>
sampleAttempt(OwnerPlaybackConnectionPhase phase, OwnerPlaybackConnectionResult result,
              bool timedOut = false) {
    // A fixed UTC moment instead of the clock keeps the attempt's start the same on every run.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1'780'000'000'000, Qt::UTC);
    OwnerPlaybackConnectionAttempt attempt = OwnerPlaybackConnectionAttempt::start(phase, at);
    attempt.result = result;
    // The error type and the step are filled in only for a timeout; other attempts, failed ones
    // included, carry just the phase and the result.
    if (timedOut) {
        attempt.errorType = QStringLiteral("TimeoutException");
        attempt.connectionStep = QStringLiteral("register_device");
    }
    return std::make_shared<const OwnerPlaybackConnectionAttempt>(attempt);
}

// The states are taken by value, so a caller that passes a named state keeps it intact for later
// samples. The name is read as Latin-1, so it should stay plain ASCII: a UTF-8 character of two
// bytes would turn into two characters.
OwnerDevicesSample sample(const char *name, ShareLinkState state, OwnerDevicesState devices = {}) {
    OwnerDevicesSample made;
    made.name = QString::fromLatin1(name);
    made.inputs.state = std::move(state);
    made.inputs.devices = std::move(devices);
    return made;
}

} // namespace

std::vector<OwnerDevicesSample> ownerDevicesSamples() {
    std::vector<OwnerDevicesSample> samples;
    OwnerDevicesState loading;
    loading.loading = true;
    samples.push_back(sample("loading", ShareLinkState(), loading));

    OwnerDevicesState empty;
    // The list is set to an empty one on purpose, where the loading sample leaves it as
    // constructed.
    empty.devices = std::vector<app::share_link::OwnerDeviceView>{};
    samples.push_back(sample("empty", ShareLinkState(), empty));

    // Without a session the panel explains the failure and offers a retry.
    ShareLinkState failed;
    failed.ownerDeviceConnectionAttempt = sampleAttempt(
        OwnerPlaybackConnectionPhase::refreshingDevices, OwnerPlaybackConnectionResult::failed);
    OwnerDevicesState failedDevices;
    failedDevices.error = QStringLiteral("Could not load your devices.");
    samples.push_back(sample("error", failed, failedDevices));

    // While following someone else's session the notice tells it instead.
    ShareLinkState failedInSession;
    // The same error text as above, but with a device list and a session, and without a connection
    // attempt.
    OwnerDevicesState failedInSessionDevices;
    failedInSessionDevices.devices = sampleDevices();
    failedInSessionDevices.error = QStringLiteral("Could not load your devices.");
    failedInSession.activeSession = ShareSessionLink(ShareLinkView{
        .shortId = QStringLiteral("party1"),
        .name = QStringLiteral("Friday mix"),
        .mode = ShareLinkMode::listen,
    });
    failedInSession.myRole = app::share_link::ShareRole::listener;
    samples.push_back(sample("error_in_session", failedInSession, failedInSessionDevices));

    OwnerDevicesState listed;
    listed.devices = sampleDevices();
    ShareLinkState data;
    // The link's owner is the id of the list's first device, which is marked as this computer, so
    // the session belongs to this machine.
    data.activeSession = personalLink(QStringLiteral("this-pc"));
    data.myRole = app::share_link::ShareRole::owner;
    data.sharedPlaybackStatus = app::shared_playback::SharedPlaybackUiStatus::synced;
    samples.push_back(sample("data", data, listed));

    ShareLinkState remote = data;
    // Starts as a copy of the previous sample, so the synced status carries over. The link's owner
    // and the selected id both have to be "studio" to point at the same row of the list.
    remote.activeSession = personalLink(QStringLiteral("studio"), QStringLiteral("Studio desktop"));
    remote.selectedOwnerDeviceId = QStringLiteral("studio");
    remote.myRole = app::share_link::ShareRole::controller;
    remote.controllerMode = app::playback::ControllerMode::controlOnly;
    samples.push_back(sample("data_remote", remote, listed));

    OwnerDevicesState refreshing = listed;
    // The loading flag together with a filled list is what sets a refresh apart from the first
    // load.
    refreshing.loading = true;
    samples.push_back(sample("refreshing", data, refreshing));

    ShareLinkState connecting;
    connecting.ownerDeviceConnectionAttempt = sampleAttempt(
        OwnerPlaybackConnectionPhase::registering, OwnerPlaybackConnectionResult::inProgress);
    // This reuses the device state of the first sample, so the connection is under way while no
    // list is there yet.
    samples.push_back(sample("connecting", connecting, loading));

    OwnerDevicesState unavailable;
    // Only this computer differs from the usual list: it is unavailable, as its connection is not
    // made yet.
    unavailable.devices = sampleDevices(false);
    ShareLinkState connectingListed;
    connectingListed.ownerDeviceConnectionAttempt = sampleAttempt(
        OwnerPlaybackConnectionPhase::connecting, OwnerPlaybackConnectionResult::inProgress);
    samples.push_back(sample("connecting_listed", connectingListed, unavailable));

    ShareLinkState unconnected;
    // The last argument makes it a timeout, so the attempt also names the step it stopped at.
    unconnected.ownerDeviceConnectionAttempt = sampleAttempt(
        OwnerPlaybackConnectionPhase::registering, OwnerPlaybackConnectionResult::failed, true);
    samples.push_back(sample("failed", unconnected, unavailable));

    OwnerDevicesState account;
    // The three sign-in samples share this state and differ only in the inputs set on top of it:
    // nothing, the running flag or the error text.
    account.accountRequired = true;
    account.devices = std::vector<app::share_link::OwnerDeviceView>{};
    samples.push_back(sample("sign_in", ShareLinkState(), account));
    OwnerDevicesSample signingIn = sample("signing_in", ShareLinkState(), account);
    signingIn.inputs.signingIn = true;
    samples.push_back(signingIn);
    OwnerDevicesSample signInFailed = sample("sign_in_error", ShareLinkState(), account);
    signInFailed.inputs.signInError =
        QStringLiteral("Couldn’t sign in with Apple. Please try again.");
    samples.push_back(signInFailed);
    return samples;
}

} // namespace lirva::app::screens::gallery
