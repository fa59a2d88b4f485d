// The station cards' seam: the session's restriction and the play-station
// event on the selected bloc, which starts the station on the peer.
#include "app/core/playback_adapters/current_play_station_playback.h"
#include "tests/app/playback/current_play_continuity_rig.h"

#include <gtest/gtest.h>

namespace lirva::app::playback::rig {
namespace {

using components::cards::StationRestriction;
using core::playback_adapters::CurrentPlayStationPlayback;

// The manager alone feeds the restriction, so no bloc is given. Device switch and shared session
// are entered one after the other, with the switch ended first so that the two states do not
// overlap.
TEST(CurrentPlayStationPlayback, RestrictionsMapToTheCardsKinds) {
    CurrentPlayManager manager;
    CurrentPlayStationPlayback playback({.manager = &manager});
    EXPECT_EQ(playback.stationRestriction(), StationRestriction::none);
    manager.beginDeviceSwitch();
    EXPECT_EQ(playback.stationRestriction(), StationRestriction::remoteControl);
    manager.endDeviceSwitch();
    ShareLink link;
    manager.attachSharedSession(QStringLiteral("c"), ControllerMode::listenLoose, link,
                                SessionRole::Owner);
    EXPECT_EQ(playback.stationRestriction(), StationRestriction::sharedSession);
}

TEST(CurrentPlayStationPlayback, APlayRequestStartsTheStationOnTheSelectedBloc) {
    ContinuityRig rig;
    rig.seed(CurrentPlayViewModel{});
    int opened = 0;
    // The rig owns the bloc; the empty deleter lets the seam hold a shared_ptr without ever
    // destroying it.
    CurrentPlayBloc *raw = rig.bloc.get();
    CurrentPlayStationPlayback playback(
        {.bloc =
             [raw]() { return std::shared_ptr<CurrentPlayBloc>(raw, [](CurrentPlayBloc *) {}); },
         .manager = &rig.manager,
         .openNowPlaying = [&opened]() { ++opened; }});
    components::cards::StationPlayRequest request;
    request.id = QStringLiteral("ra.7");
    request.storefront = QStringLiteral("gb");
    request.title = QStringLiteral("Seven");
    request.url = QUrl(QStringLiteral("https://music.example.com/gb/station/ra.7"));
    playback.playStation(request);
    // Playing and opening the page are separate calls. opened ends at 1, so playStation by itself
    // opened nothing.
    playback.openNowPlaying();
    rig.run(1'500);
    // Has to be an ASSERT: with no call recorded, front() on the next line would read from an
    // empty list.
    ASSERT_EQ(rig.peer->count(QStringLiteral("playStation")), 1);
    const auto &call = rig.peer->calls().front();
    EXPECT_EQ(call.arguments.value("id", std::string()), "ra.7");
    EXPECT_EQ(call.arguments.value("storefront", std::string()), "gb");
    EXPECT_EQ(call.arguments.value("url", std::string()),
              "https://music.example.com/gb/station/ra.7");
    // The request's title shows up in the view model as the station's title, while id, storefront
    // and url are what is checked on the peer's call.
    EXPECT_EQ(rig.vm().stationTitle, QStringLiteral("Seven"));
    EXPECT_EQ(opened, 1);
}

} // namespace
} // namespace lirva::app::playback::rig
