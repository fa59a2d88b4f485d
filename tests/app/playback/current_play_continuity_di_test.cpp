// The song station endless playback starts, looked up at a loopback
// catalogue through the registered services.
#include "app/playback/current_play_continuity_di.h"
#include "app/services/settings/settings_store.h"
#include "tests/app/services/network/https/apis/apis_services_test_support.h"

#include <gtest/gtest.h>

namespace lirva::app::services::network {
namespace {

// The container, the loopback server and answer() are used here straight from the base fixture, so
// each test starts with a catalogue whose replies it scripts itself.
class CurrentPlayContinuityDiTest : public ApisServicesFixture {};

TEST_F(CurrentPlayContinuityDiTest, TheSongStationIsTheFirstEntryOfTheCatalogueAnswer) {
    // One song each: the service caches its answers.
    struct Case {
        const char *name;
        QString song;
        QByteArray body;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases{
        {"station", QStringLiteral("9"),
         R"({"data": [{"id": "ra.9", "type": "stations", "attributes": {"name": "R"}},
                                 {"id": "ra.10", "type": "stations"}]})",
         QStringLiteral("ra.9")},
        {"none", QStringLiteral("8"), R"({"data": []})", std::nullopt},
    };
    const auto deps = playback::currentPlayContinuityDeps(container);
    ASSERT_TRUE(deps.songStation);
    for (const auto &c : cases) {
        answer(QStringLiteral("/v1/catalog/us/songs/") + c.song + QStringLiteral("/station"),
               c.body);
        const auto station = test::runTask(deps.songStation(c.song, QStringLiteral("us")));
        // The outer optional says whether a station was found and the inner one holds its id. For
        // song 8 the empty data list must come out as no value, without an exception.
        EXPECT_EQ(station ? station->id : std::nullopt, c.expected) << c.name;
    }
    // Song 9 is the first case, so reordering the cases changes the target expected here. The
    // query asks for one entry, yet the scripted reply holds two, which proves that ra.9 is picked
    // by position.
    EXPECT_EQ(server.requests().front().target, "/v1/catalog/us/songs/9/station?limit=1");
}

TEST_F(CurrentPlayContinuityDiTest, AFailingLookupRaisesForTheCallerToLog) {
    // The route answers with status 500, and the exception has to travel through the awaited task.
    // An empty result would hide the failure from the caller.
    server.route(
        QStringLiteral("/v1/catalog/us/songs/9/station"),
        [](const test::ScriptedRequest &) { return test::ScriptedReply::json(500, "{}"); });
    const auto deps = playback::currentPlayContinuityDeps(container);
    EXPECT_ANY_THROW(test::runTask(deps.songStation(QStringLiteral("9"), QStringLiteral("us"))));
}

} // namespace
} // namespace lirva::app::services::network
