#pragma once

// Two copies of the app in one process, each with its own bloc,
// coordinator, current play and simulated player, signed in to one fake
// backend as two users (A is fake-user-1 on fake-device-1, B fake-user-2 on
// fake-device-2), all on one virtual clock.
#include "api/models/session_mode.h"
#include "app/playback/current_play_events.h"
#include "app/share_link/share_link_session_events.h"
#include "host/platform/music_item.h"
#include "tests/app/playback/current_play_host_fixture.h"
#include "tests/app/share_link/share_link_bloc_rig.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace lirva::app::share_link {
// The tests make invitations of the backend's modes.
using api::models::SessionMode;
} // namespace lirva::app::share_link

namespace lirva::app::share_link::rig {

class ShareLinkTwoBlocsTest : public ::testing::Test {
protected:
    using Connection = test::FakeSharedSessions::Connection;

    void SetUp() override {
        ASSERT_TRUE(started) << fakes.errorString().toStdString();
        for (int i = 0; i < 3; ++i) {
            host::platform::Song song;
            song.id = QStringLiteral("t") + QString::number(i);
            song.title = QStringLiteral("Song ") + song.id;
            song.artistName = QStringLiteral("Artist");
            song.albumTitle = QStringLiteral("Album");
            song.isrc = QStringLiteral("US") + song.id;
            song.durationSeconds = 180.0;
            hostA.catalog.addSong(song);
            hostB.catalog.addSong(song);
            songs.push_back(playback::harness::harnessSong(song.id, song.isrc));
        }
        a->makeBloc();
        b->makeBloc();
    }

    void TearDown() override {
        b.reset();
        a.reset();
        for (playback::host_fixture::CurrentPlayHostEnd *host : {&hostA, &hostB}) {
            host->player.releaseHungCalls();
            host->disconnect();
        }
    }

    // Lets both apps and the fakes run until `condition` holds.
    bool until(const std::function<bool()> &condition) { return a->pumpUntil(condition); }
    // Moves the shared virtual clock on in 100 ms steps until `condition`
    // holds, for at most `limitMs`: players load and hosts verify their
    // commands on virtual timers, which `until` leaves standing.
    bool runUntil(const std::function<bool()> &condition, qint64 limitMs) {
        for (qint64 waited = 0; waited < limitMs; waited += 100) {
            if (condition()) {
                return true;
            }
            a->run(100);
        }
        return condition();
    }

    // A makes an invitation of `mode` and hosts its session.
    QString createOnA(SessionMode mode) {
        a->bloc->add(std::make_shared<CreateShareLinkEvent>(QStringLiteral("Evening"),
                                                            shareLinkMode(mode), false));
        EXPECT_TRUE(until([this]() {
            return a->bloc->state().activeSession.has_value() || a->bloc->state().error;
        })) << a->blocLog.all().toStdString();
        EXPECT_FALSE(a->bloc->state().error.has_value())
            << a->bloc->state().error.value_or(QString()).toStdString();
        return a->bloc->state().activeSession
                   ? a->bloc->state().activeSession->shortId.value_or(QString())
                   : QString();
    }

    // B enters the invitation and waits until the join settles.
    void joinOnB(const QString &shortId, ShareJoinMode mode) {
        const std::size_t before = b->states.size();
        b->bloc->add(std::make_shared<JoinShareLinkEvent>(shortId, mode));
        EXPECT_TRUE(until([this, before]() {
            return b->states.size() > before && !b->bloc->state().isLoading;
        })) << b->blocLog.all().toStdString();
    }

    // Every connection of the session, as the fake recorded them.
    [[nodiscard]] std::vector<Connection> connections(const QString &shortId) {
        std::vector<Connection> list;
        if (const auto *session = fakes.sharedSessions().sessionOfLink(shortId)) {
            for (const auto &[id, connection] : session->connectionsById) {
                list.push_back(connection);
            }
        }
        return list;
    }
    [[nodiscard]] std::vector<Connection> connectionsOf(const QString &shortId,
                                                        const QString &userId) {
        std::vector<Connection> list;
        for (const Connection &connection : connections(shortId)) {
            if (connection.userId == userId) {
                list.push_back(connection);
            }
        }
        return list;
    }

    void playOnA() {
        auto play = std::make_shared<playback::PlaySongsCurrentPlayEvent>();
        play->currentPlayModel = playback::CurrentPlayModel(
            QStringLiteral("Queue"), playback::CurrentPlayModel::Args{0, songs});
        play->song = play->currentPlayModel.currentSong();
        a->currentPlay->add(std::move(play));
        a->run(3'000);
    }

    utils::VirtualScheduler scheduler;
    test::FakeServices fakes;
    bool started = fakes.start(0);
    playback::host_fixture::CurrentPlayHostEnd hostA{scheduler};
    playback::host_fixture::CurrentPlayHostEnd hostB{scheduler};
    // First sign-ins: A is fake-user-1 on fake-device-1, B fake-user-2 on
    // fake-device-2.
    std::unique_ptr<rig::ShareLinkBlocRig> a = std::make_unique<rig::ShareLinkBlocRig>(
        scheduler, hostA.appEnd, &fakes, QStringLiteral("system-a"));
    std::unique_ptr<rig::ShareLinkBlocRig> b = std::make_unique<rig::ShareLinkBlocRig>(
        scheduler, hostB.appEnd, &fakes, QStringLiteral("system-b"));
    std::vector<apple::SongPtr> songs;
};

} // namespace lirva::app::share_link::rig
