// Current play over the app's real song side: the song registrations and the
// current-play registrations in one container, the music API on a loopback
// server and the host's "/music" and "/player" channels on a scripted peer.
#include "app/catalogue/song_access.h"
#include "app/catalogue/song_di.h"
#include "app/catalogue/song_store.h"
#include "app/components/song/card/song_card.h"
#include "app/core/playback_adapters/current_play_song_card_host.h"
#include "app/playback/current_play_app_playback.h"
#include "app/playback/current_play_di.h"
#include "app/playback/current_play_store_hooks.h"
#include "app/services/common/play_control_service.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/ui_context.h"
#include "tests/app/catalogue/song_provider_test_support.h"
#include "tests/app/playback/current_play_continuity_rig.h"

#include <gtest/gtest.h>

namespace lirva::app::playback {
namespace {

using catalogue::songProviderSongJson;

// Drives a current-play bloc and the song side through one container, with fakes only at the outer
// ends. A test registers songs with addSong(), which lets answerSongs() serve them and records
// rating writes. It then seeds a queue into the bloc, triggers a report, a rating or a lookup, and
// pumps the virtual clock until the effect shows. Results are read from the bloc's state and from
// the catalogueRequests and writes logs. Songs must be added before anything looks them up, and
// the destructor has to quiet the channel, the bloc and the pending saves in that order.
class CurrentPlaySongSideTest : public services::network::ApisServicesFixture {
protected:
    CurrentPlaySongSideTest()
        : audio(appEnd, scheduler, utils::LoggerDi::logger(QStringLiteral("songSideTest")), {}) {
        server.route(
            QStringLiteral("/v1/catalog/us/songs"),
            [this](const lirva::test::ScriptedRequest &request) { return answerSongs(request); });
        // Starts with no ratings at all, so a rating seen later in a test comes from that test's
        // own action.
        server.route(QStringLiteral("/v1/me/ratings/songs"),
                     [](const lirva::test::ScriptedRequest &) {
                         return lirva::test::ScriptedReply::json(200, R"({"data":[]})");
                     });
        // The fakes go in under their interface types before the app's registrations, so those
        // find them when they resolve these types.
        container.registerSingleton<auth::AuthStoreReader>(auth);
        container.registerSingleton<apple::SongRatingBackend>(backend);
        taskDb = std::make_shared<cache::TaskDriftManager>(folder.path(), scheduler);
        container.registerSingleton(
            std::make_shared<services::cache_base::TaskSaver>(*taskDb, scheduler));
        catalogue::SongDi(folder.path())
            .registerServiceBaseScope(container, base::di::Environment::test);
        CurrentPlayDi di(folder.path());
        di.registerServiceBaseScope(container, base::di::Environment::test);
        // Asynchronous singletons must be ready before the user scope is added and the bloc's deps
        // are built from the container.
        lirva::test::runTask(container.allReady());
        container.pushNewScope(QStringLiteral("screenUser"));
        di.registerScreenUserScope(container, base::di::Environment::test);

        // The two ends are joined before the peer, the bloc and audio.listen() come into play, so
        // no message is sent into an unconnected channel.
        toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
        peer = std::make_unique<lirva::test::MusicChannelPeer>(hostEnd, scheduler);
        // The deps the app's bloc factory builds, on the virtual clock and
        // the scripted host; the saved queue stays out of this test.
        CurrentPlayBlocDeps deps = currentPlayBlocDeps(container);
        // The overrides are made on the local deps, because they are moved into the bloc right
        // after and can't be changed from here later.
        deps.scheduler = &scheduler;
        deps.audio = &audio;
        deps.cache = nullptr;
        // Has to agree with the "us" in the catalogue route above, or the lookups would miss the
        // scripted server.
        deps.storefront = []() { return std::optional<QString>(QStringLiteral("us")); };
        bloc = std::make_unique<CurrentPlayBloc>(std::move(deps), true);
        // The stores the app's bloc factory subscribes.
        currentPlayConnectStores(*bloc, currentPlayStores(container));
        // The link is set before listen(), so a report that arrives as soon as the service listens
        // already has a bloc to go to.
        audio.setPlaybackLink(bloc.get());
        audio.listen();
        settle();
    }

    // The service stops first and the peer's held answers are released, so the bloc can finish
    // closing. The link is a raw pointer and must be cleared before the bloc is destroyed.
    ~CurrentPlaySongSideTest() override {
        audio.dispose();
        peer->releasePending();
        settle();
        auto closing = bloc->closeAsync();
        settle();
        audio.setPlaybackLink(nullptr);
        bloc.reset();
        const auto provider = catalogue::SongDi::provider(container);
        // Database writes and rating saves can outlast the bloc. Both counts must reach zero
        // before the temporary folder and the other members go away.
        EXPECT_TRUE(lirva::test::pumpAdvancingUntil(
            [&]() {
                return SongDi::repository(container)->pendingWrites() == 0 &&
                       provider->ratings().ratingSavesInFlight() == 0;
            },
            scheduler));
    }

    using SongDi = catalogue::SongDi;

    // Files one JSON object under both its ISRC and its id, so either kind of lookup finds the
    // same song. Adding the same key again replaces the entry.
    void addSong(const QString &id, const QString &isrc) {
        const nlohmann::ordered_json json = songProviderSongJson(id, isrc);
        byIsrc[isrc] = json;
        byId[id] = json;
        // The id is captured by value because the handler runs long after addSong() has returned.
        server.route(
            QStringLiteral("/v1/me/ratings/songs/") + id,
            [this, id](const lirva::test::ScriptedRequest &request) {
                const auto body = nlohmann::ordered_json::parse(request.body.toStdString());
                const int value = body["attributes"]["value"].get<int>();
                // Logged as id=value: a like of song 81 reads "81=1" and a dislike of song 79
                // reads "79=-1".
                writes << id + u'=' + QString::number(value);
                // The extra pair of braces makes "data" an array of one object, as in
                // {"data":[{"id":"79","type":"ratings","attributes":{"value":-1}}]}.
                const nlohmann::ordered_json answer = {{"data",
                                                        {{{"id", id.toStdString()},
                                                          {"type", "ratings"},
                                                          {"attributes", {{"value", value}}}}}}};
                return lirva::test::ScriptedReply::json(200,
                                                        QByteArray::fromStdString(answer.dump()));
            });
    }

    // Serves both lookup forms from one route: by ISRC when the filter is present, otherwise by
    // the "ids" parameter. Each request leaves one entry in catalogueRequests.
    lirva::test::ScriptedReply answerSongs(const lirva::test::ScriptedRequest &request) {
        const QUrlQuery query = services::network::apisQueryOf(request);
        nlohmann::ordered_json data = nlohmann::ordered_json::array();
        // The parameter name may be held with plain or percent-encoded brackets, so the encoded
        // spelling is tried when the plain one is absent.
        QString filterName = QStringLiteral("filter[isrc]");
        if (!query.hasQueryItem(filterName)) {
            filterName = QStringLiteral("filter%5Bisrc%5D");
        }
        const bool byKey = query.hasQueryItem(filterName);
        // Decoding fully before the split turns an encoded comma into a separator too, so two ids
        // in one parameter become two keys.
        const QStringList keys =
            byKey ? query.queryItemValue(filterName, QUrl::FullyDecoded).split(u',')
                  : query.queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded).split(u',');
        for (const QString &key : keys) {
            const auto &table = byKey ? byIsrc : byId;
            // An unknown key is left out rather than answered with an error, so the reply can hold
            // fewer songs than were asked for, or none, still with status 200.
            if (const auto found = table.find(key); found != table.end()) {
                data.push_back(found->second);
            }
        }
        // Logs the whole request as one string, unknown keys included. A batch reads "id:80,81",
        // so a check for "id:80" matches only a request for that song alone.
        catalogueRequests << (byKey ? QStringLiteral("isrc:") : QStringLiteral("id:")) +
                                 keys.join(u',');
        const nlohmann::ordered_json body = {{"data", data}};
        return lirva::test::ScriptedReply::json(200, QByteArray::fromStdString(body.dump()));
    }

    // Work run in one round may queue more for the next, hence the repeats. The number of rounds
    // is fixed and nothing is waited for, so results that depend on the server go through until()
    // or a task runner.
    void settle() {
        for (int round = 0; round < 16; ++round) {
            scheduler.runPending();
        }
    }
    // Loops until `condition` holds, the virtual clock moving on meanwhile.
    bool until(const std::function<bool()> &condition) {
        return lirva::test::pumpAdvancingUntil(condition, scheduler);
    }

    // Declared first in this class, so it is removed after the other members declared here are
    // destroyed.
    QTemporaryDir folder;
    std::shared_ptr<catalogue::SongProviderTestAuth> auth =
        std::make_shared<catalogue::SongProviderTestAuth>();
    std::shared_ptr<catalogue::SongProviderTestBackend> backend =
        std::make_shared<catalogue::SongProviderTestBackend>();
    std::shared_ptr<cache::DriftManager> taskDb;
    // Both ends come before the peer and the audio service that use them, and so outlive them.
    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    std::unique_ptr<lirva::test::MusicChannelPeer> peer;
    // The bloc's deps hold a raw pointer to this service, so it must stay declared before the
    // bloc.
    services::common::AudioService audio;
    std::unique_ptr<CurrentPlayBloc> bloc;
    std::map<QString, nlohmann::ordered_json> byIsrc;
    std::map<QString, nlohmann::ordered_json> byId;
    // One entry per catalogue request, "isrc:" or "id:" followed by the keys joined with commas.
    QStringList catalogueRequests;
    // Rating writes in the order the server received them, each as id=value.
    QStringList writes;
};

// The play call goes straight to the audio service and bypasses the bloc, so the queue of two can
// learn of song 77 only from the host's report.
TEST_F(CurrentPlaySongSideTest, AReportedSongTheQueueLacksIsResolvedThroughTheCatalogue) {
    addSong(QStringLiteral("77"), QStringLiteral("USAB17700001"));
    const auto queued = rig::rigSongs(2);
    CurrentPlayViewModel model;
    model.currentPlayModel = CurrentPlayModel(
        QStringLiteral("Queue"), CurrentPlayModel::Args{.current = 0, .songs = queued});
    model.playerStateType = PlayerStateType::play;
    bloc->add(std::make_shared<rig::RigSeedEvent>(model));
    settle();
    // A copy by value: comparing pointers alone would miss a change made inside the same song
    // object.
    const apple::Song firstBefore(*queued[0]);

    // The host starts a song of its own and reports it on "/player".
    auto started = [](services::common::AudioService *service,
                      std::vector<QString> ids) -> QCoro::Task<void> {
        // The service and the ids arrive as parameters because a coroutine keeps its parameters in
        // its frame, while captures would die with the temporary lambda.
        auto play = service->playAsync(std::move(ids));
        (void)co_await std::move(play);
    }(&audio, std::vector<QString>{QStringLiteral("77")});
    ASSERT_TRUE(until([&]() { return started.isReady(); }));
    peer->setPlaying(true);
    // The state passes through steps where the data, the model or the songs may be unset, so each
    // level is checked before the size is read.
    ASSERT_TRUE(until([&]() {
        const auto &data = bloc->state().data();
        return data && data->currentPlayModel && data->currentPlayModel->songs() &&
               data->currentPlayModel->songs()->size() == 3U;
    }));
    // Refers into the bloc's state, so the scheduler must not be pumped while this reference is in
    // use.
    const CurrentPlayModel &after = *bloc->state().data()->currentPlayModel;
    EXPECT_EQ(bloc->state().error(), nullptr);
    // The reported song is appended behind indexes 0 and 1 and becomes the current one at index 2.
    EXPECT_EQ(after.current(), 2);
    const apple::SongPtr resolved = after.songs()->back();
    EXPECT_EQ(resolved->id, QStringLiteral("77"));
    EXPECT_EQ(resolved->isrcKey(), QStringLiteral("USAB17700001"));
    EXPECT_TRUE(resolved->loaded());
    // The lookup went by id, and for this one song alone, since contains() compares the whole
    // entry.
    EXPECT_TRUE(catalogueRequests.contains(QStringLiteral("id:77")));
    // The queue's own songs are the same objects, untouched.
    EXPECT_EQ((*after.songs())[0], queued[0]);
    EXPECT_TRUE(*(*after.songs())[0] == firstBefore);
}

TEST_F(CurrentPlaySongSideTest, ARefreshHandsBackANewSongAndLeavesTheGivenOneAlone) {
    addSong(QStringLiteral("78"), QStringLiteral("USAB17800001"));
    // A loaded queue song with a stale title: the song side would fill it.
    nlohmann::ordered_json json =
        songProviderSongJson(QStringLiteral("78"), QStringLiteral("USAB17800001"));
    // Only this local JSON is made stale. The server's own entry keeps the title "Song 78", which
    // lets the test tell a fetched song from the queued one.
    json["attributes"]["name"] = "Old title";
    apple::ReadContext context;
    context.currentStoreFront = QStringLiteral("us");
    context.userStoreFront = QStringLiteral("us");
    const apple::SongPtr queued = apple::Song::fromMap(json, context);
    // Marked as loaded to show that even a complete song is looked up again and is not overwritten
    // by the answer.
    queued->loadedIsrc = apple::LoadedState::loaded;
    const auto rules = container.get<CurrentPlayListeningRules>();
    const apple::SongPtr resolved =
        lirva::test::runTaskAdvancing(rules->refreshSongByCacheAsync(queued), scheduler);
    ASSERT_NE(resolved, nullptr);
    // The fresh data comes in a separate object. Filling the given one in place would alter a song
    // the queue still holds.
    EXPECT_NE(resolved, queued);
    ASSERT_TRUE(resolved->attributes.has_value());
    EXPECT_EQ(resolved->attributes->name, QStringLiteral("Song 78"));
    EXPECT_EQ(queued->attributes->name, QStringLiteral("Old title"));
    // The refresh asks by ISRC, although the song also carries an id.
    EXPECT_TRUE(catalogueRequests.contains(QStringLiteral("isrc:USAB17800001")));
}

TEST_F(CurrentPlaySongSideTest, ADislikeIsSavedByTheSongSide) {
    addSong(QStringLiteral("79"), QStringLiteral("USAB17900001"));
    // Fetching through the provider first makes the song known to the song side before its rating
    // changes. The queue below then gets a copy, not the fetched object.
    const std::vector<apple::SongPtr> found = lirva::test::runTaskAdvancing(
        SongDi::provider(container)->lookup().getSongsByIsrcAsync({QStringLiteral("USAB17900001")}),
        scheduler);
    ASSERT_EQ(found.size(), 1U);
    CurrentPlayViewModel model;
    model.currentPlayModel =
        CurrentPlayModel(QStringLiteral("Queue"),
                         CurrentPlayModel::Args{.current = 0,
                                                .songs = std::vector<apple::SongPtr>{
                                                    std::make_shared<apple::Song>(*found[0])}});
    model.playerStateType = PlayerStateType::play;
    bloc->add(std::make_shared<rig::RigSeedEvent>(model));
    settle();

    bloc->add(std::make_shared<DislikeSongCurrentPlayEvent>(
        bloc->state().data()->currentPlayModel->songs()->front()));
    const auto store = container.get<catalogue::SongStore>();
    // Waits for the write to arrive at the server, which shows that the dislike left the bloc and
    // passed through the song side.
    ASSERT_TRUE(until([&]() { return writes.contains(QStringLiteral("79=-1")); }));
    // The same -1 must show in the store, which is keyed by ISRC, and in the provider, which is
    // asked by ISRC and id.
    EXPECT_EQ(store->isrcRatings().value(QStringLiteral("USAB17900001")), -1);
    EXPECT_EQ(SongDi::provider(container)->ratings().personalRating(QStringLiteral("USAB17900001"),
                                                                    QStringLiteral("79")),
              -1);
}

// The card, the queue and the lookup each hold a different object for song 81, so the like can't
// reach the queue through a shared pointer.
TEST_F(CurrentPlaySongSideTest, ALikeOnASongCardReachesTheQueueThatHoldsTheSong) {
    addSong(QStringLiteral("80"), QStringLiteral("USAB18000001"));
    addSong(QStringLiteral("81"), QStringLiteral("USAB18100001"));
    const auto provider = SongDi::provider(container);
    const std::vector<apple::SongPtr> found = lirva::test::runTaskAdvancing(
        provider->lookup().getSongsByIsrcAsync(
            {QStringLiteral("USAB18000001"), QStringLiteral("USAB18100001")}),
        scheduler);
    // Both songs are needed: the second is liked, and the first shows that the change stays with
    // its own song.
    ASSERT_EQ(found.size(), 2U);
    // The queue holds its own copies; the first song plays.
    CurrentPlayViewModel model;
    model.currentPlayModel =
        CurrentPlayModel(QStringLiteral("Queue"),
                         CurrentPlayModel::Args{.current = 0,
                                                .songs = std::vector<apple::SongPtr>{
                                                    std::make_shared<apple::Song>(*found[0]),
                                                    std::make_shared<apple::Song>(*found[1])}});
    model.playerStateType = PlayerStateType::play;
    bloc->add(std::make_shared<rig::RigSeedEvent>(model));
    settle();

    // Another list shows the second song, and the user likes it there.
    const ui::theme::CustomTheme theme;
    const ui::UiContext ui{theme, scheduler};
    services::common::PlayControlService playControl(scheduler, {});
    core::playback_adapters::CurrentPlaySongCardHost host(*bloc, playControl, {});
    catalogue::SongProviderAccess access(*provider);
    const auto store = container.get<catalogue::SongStore>();
    // The factory holds access and store by reference, so both must outlive the card. They are
    // declared before it and therefore destroyed after it.
    components::song::SongCardDeps cardDeps{access, host, [&access, &store](apple::SongPtr song) {
                                                return std::make_unique<catalogue::SongBloc>(
                                                    catalogue::SongBloc::initialStateFor(song),
                                                    access, *store, song);
                                            }};
    const auto listed = std::make_shared<apple::Song>(*found[1]);
    components::song::SongCard card(ui, cardDeps, listed);
    card.loveTap();

    // Reads the state anew on each call, because the bloc may have replaced its model between two
    // polls.
    const auto queued = [this]() { return bloc->state().data()->currentPlayModel->copySongs(); };
    ASSERT_TRUE(until([&]() { return queued()[1]->rating() == 1; }));
    EXPECT_TRUE(until([&]() { return writes.contains(QStringLiteral("81=1")); }));
    // The queue keeps its own copy: the rating was carried over, and the card's object was not put
    // in its place.
    EXPECT_NE(queued()[1], listed);
    // An unset rating and a rating of 0 both count as unrated here.
    EXPECT_EQ(queued()[0]->rating().value_or(0), 0);
    EXPECT_EQ(bloc->state().error(), nullptr);
}

// Unlike a refresh, which hands back a new song, resolving a placeholder fills the existing
// object, so the queue entry keeps its identity.
TEST_F(CurrentPlaySongSideTest, ASongResolvedAnywhereFillsItsPlaceholderInTheQueue) {
    addSong(QStringLiteral("82"), QStringLiteral("USAB18200001"));
    // The host reported a song the queue lacked; it stands in the queue as a
    // placeholder until the song is resolved.
    auto placeholder = std::make_shared<apple::Song>();
    placeholder->id = QStringLiteral("82");
    placeholder->attributes.emplace();
    placeholder->attributes->name = QStringLiteral("Reported title");
    // The lookup below goes by this ISRC, which is what ties its answer to the placeholder.
    placeholder->attributes->isrc = QStringLiteral("USAB18200001");
    // Marks the song as not yet resolved, the state that the wait below expects to change.
    placeholder->loadedIsrc = apple::LoadedState::unload;
    CurrentPlayViewModel model;
    model.currentPlayModel = CurrentPlayModel(
        QStringLiteral("Queue"),
        CurrentPlayModel::Args{
            .current = 0, .songs = std::vector<apple::SongPtr>{rig::rigSongs(1)[0], placeholder}});
    model.playerStateType = PlayerStateType::play;
    bloc->add(std::make_shared<rig::RigSeedEvent>(model));
    settle();

    // Any lookup by ISRC (here a list's) resolves it.
    (void)lirva::test::runTaskAdvancing(
        SongDi::provider(container)->lookup().getSongsByIsrcAsync({QStringLiteral("USAB18200001")}),
        scheduler);
    // Polling the test's own pointer works only because the queue holds this very object and it is
    // filled in place.
    ASSERT_TRUE(until([&]() { return placeholder->loaded(); }));
    // Exactly one sync event, so a single resolved song does not set off repeated passes over the
    // queue.
    EXPECT_EQ(bloc->handledCount(QStringLiteral("SyncQueueCurrentPlayEvent")), 1);
    // The reported title gives way to the catalogue's, so fields that were already set are
    // replaced too.
    EXPECT_EQ(placeholder->attributes->name, QStringLiteral("Song 82"));
    EXPECT_EQ(bloc->state().data()->currentPlayModel->songs()->back(), placeholder);
}

} // namespace
} // namespace lirva::app::playback
