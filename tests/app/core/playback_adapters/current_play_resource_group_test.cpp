// A group of albums and playlists played through its play button: the stop,
// the queue at the bloc, the player's play and the now-playing page.
#include "app/core/playback_adapters/current_play_resource_group.h"
#include "app/playback/current_play_song_play_port.h"
#include "app/services/common/play_control_service.h"
#include "tests/app/playback/current_play_playback_fixture.h"

#include <gtest/gtest.h>

namespace lirva::app::playback::harness {
namespace {

using core::playback_adapters::CurrentPlayResourceGroupPlayback;

// The whole road runs over the fixture's bloc and audio fake: songs come from the hook, the play
// goes through the port, and the page opens through the play-control service.
TEST(CurrentPlayResourceGroup, AGroupStopsThePlayerPlaysItsSongsAndOpensNowPlaying) {
    CurrentPlayPlaybackFixture f;
    int opened = 0;
    int refreshes = 0;
    services::common::PlayControlService playControl(
        f.scheduler, {[&opened]() { ++opened; }, [&refreshes]() { ++refreshes; }});
    QStringList logged;
    CurrentPlayResourceGroupPlayback::Hooks hooks;
    // The port asks for a shared_ptr while the fixture keeps owning the bloc. The empty deleter
    // lends it out, so dropping the port's copy destroys nothing.
    CurrentPlayBloc *bloc = f.bloc.get();
    CurrentPlaySongPlayPort port(
        {.bloc =
             [bloc]() { return std::shared_ptr<CurrentPlayBloc>(bloc, [](CurrentPlayBloc *) {}); },
         .openNowPlaying = {},
         .scheduler = f.scheduler});
    hooks.play = &port;
    hooks.loadSongs = [](components::ResourceList) -> QCoro::Task<std::vector<apple::Song>> {
        std::vector<apple::Song> songs;
        for (const auto &song : harnessSongs(3, QStringLiteral("g"))) {
            songs.push_back(*song);
        }
        co_return songs;
    };
    hooks.logPlayAll = [&logged](const QString &type) { logged << type; };
    CurrentPlayResourceGroupPlayback playback(f.audio.get(), &playControl, hooks);

    QObject view;
    // A blank song is enough as the group's content: loadSongs ignores the resources it is handed
    // and answers with g0, g1 and g2.
    const components::ResourceList resources{std::make_shared<const apple::Song>()};
    utils::spawn(components::playResourceGroupAsync(&view, &playback, QStringLiteral("Album"),
                                                    resources, QStringLiteral("album")));
    // spawn does not wait for the group to finish, so the scheduler has to run before anything is
    // checked. The objects the task points to live on this stack and must outlast that run.
    f.run(1'500);
    // The play, then the player's report of it (a lone sync, handled twice).
    EXPECT_EQ(f.traceText(), QStringLiteral("stop; getRepeatMode; pause; play g0,g1,g2; "
                                            "nowPlayingInfo; currentPlaybackPosition; "
                                            "currentPlaybackPosition"));
    EXPECT_EQ(f.data().nowPlayingItem->id, QStringLiteral("g0"));
    EXPECT_EQ(f.model().name(), QStringLiteral("Album"));
    // The port's own openNowPlaying is left empty, so the one opening counted here came through
    // the play-control service.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(logged, QStringList{QStringLiteral("album")});
}

} // namespace
} // namespace lirva::app::playback::harness
