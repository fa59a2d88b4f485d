/*
 * Runs playlist copying against a scripted loopback server and checks the exact JSON it sends. The
 * fixture's routes answer the folder and playlist calls and record the POST bodies, while copier()
 * ties a provider to the fixture's library, store and service and to a fake ISRC lookup. A
 * provider test shapes the scripted library, fills the store, runs createNew or addTo to its
 * result, then compares the recorded bodies with literal text. Another test drives the same
 * provider by events through CopyToLibraryBloc, and the last checks the description text as a
 * plain function, with no server.
 */
#include "app/apple/song/song_attributes.h"
#include "app/library/copy_to_library_bloc.h"
#include "tests/app/library/library_test_support.h"

namespace lirva::app::library {
namespace {

using test::runTask;

// Builds the song by parsing JSON through Song::fromMap instead of setting fields, so tests get
// songs shaped as parsed ones are. The id must not be null, but it may be empty: copyTestSong("",
// "QZAAA0000003") yields a song with an ISRC and no id. The other arguments leave their key out
// when null or unset.
apple::SongPtr copyTestSong(const char *id, const char *isrc, std::optional<qint64> rating = {},
                            const char *catalogId = nullptr) {
    utils::Json attributes = {{"name", std::string("Song ") + id}};
    if (isrc != nullptr) {
        attributes["isrc"] = isrc;
    }
    if (rating) {
        attributes["rating"] = *rating;
    }
    // The song's own id and its catalogue id can differ: copyTestSong("33", isrc, {}, "43") has id
    // 33 and catalogId 43, which lets a test tell which of the two was sent.
    if (catalogId != nullptr) {
        attributes["playParams"] = {{"id", id}, {"catalogId", catalogId}};
    }
    utils::Json map = {{"type", "songs"}, {"attributes", attributes}};
    // An empty id leaves the key out altogether, which is how the tests make a placeholder song.
    if (id[0] != '\0') {
        map["id"] = id;
    }
    return apple::Song::fromMap(map, apple::ReadContext{});
}

// Copy to library over the loopback music API: the folders, the new
// playlist, the target's tracks and the appended ones as the service sees
// them.
class CopyToLibraryTest : public LibraryFixture {
protected:
    CopyToLibraryTest() {
        server.route(QStringLiteral("/v1/me/library/playlist-folders"),
                     [this](const ScriptedRequest &request) {
                         // The reply carries the fixed id p.folder1 whatever name was posted, so a
                         // later "parent" of p.folder1 shows that the id came from this reply.
                         if (request.method == "POST") {
                             folderBodies.push_back(utils::Json::parse(request.body.toStdString()));
                             return ScriptedReply::json(
                                 201, libraryTestData(utils::Json::array(
                                          {{{"id", "p.folder1"},
                                            {"type", "library-playlist-folders"},
                                            {"href", "/v1/me/library/playlist-folders/p.folder1"},
                                            {"attributes", {{"name", "lirva"}}}}})));
                         }
                         // Read through the captured fixture at request time, so a test can still
                         // assign existingFolders after the constructor has registered the route.
                         return ScriptedReply::json(200, libraryTestData(existingFolders));
                     });
        server.route(QStringLiteral("/v1/me/library/playlists"),
                     [this](const ScriptedRequest &request) {
                         if (request.method == "POST") {
                             createBodies.push_back(utils::Json::parse(request.body.toStdString()));
                             return ScriptedReply::json(
                                 201, libraryTestData(utils::Json::array({libraryTestPlaylist(
                                          "p.created", "Copy", "2026-01-01T00:00:00Z", true)})));
                         }
                         // The library is empty unless a test scripts its own, so a playlist found
                         // in the store after a create call stems from that call.
                         return ScriptedReply::json(200, libraryTestData(utils::Json::array()));
                     });
    }

    // Call it once per test body and keep the result in a local. That local is often named
    // provider and then hides the fixture member of the same name, which is the library provider
    // passed in here.
    CopyToLibraryProvider copier() {
        return CopyToLibraryProvider(CopyToLibraryProvider::Deps{
            .library = *provider,
            .store = *store,
            .service = *service,
            .nameId = QStringLiteral("lirva"),
            .songsByIsrc = [this](QStringList isrcs) -> QCoro::Task<std::vector<apple::SongPtr>> {
                // Assigned, not appended: it holds the latest lookup alone. If it is still empty
                // at the end, no ISRC was asked for.
                askedIsrcs = isrcs;
                std::vector<apple::SongPtr> found;
                for (const QString &isrc : isrcs) {
                    // A single ISRC resolves. The lists in these tests use other codes, so a
                    // lookup on them comes back empty and a copy that relies on it has no songs.
                    if (isrc == QStringLiteral("QZFKE2400001")) {
                        found.push_back(copyTestSong("1001", "QZFKE2400001"));
                    }
                }
                co_return found;
            },
            .scheduler = scheduler});
    }

    // Empty by default, which makes createNew post a new folder; fill it to exercise the search
    // for an existing one.
    utils::Json existingFolders = utils::Json::array();
    // Gets one entry per POST, so its size is also the number of folders created.
    std::vector<utils::Json> folderBodies;
    std::vector<utils::Json> createBodies;
    QStringList askedIsrcs;
};

// Covers the path with a placeholder in the list: folder created, playlist created inside it,
// store updated. The fake lookup knows none of the three ISRCs, so the playlist is still created
// but with an empty track list and a count of 0.
TEST_F(CopyToLibraryTest, ImportedListBecomesANewPlaylistFromSpotifyInANewFolder) {
    CopyToLibraryProvider provider = copier();
    CopyToLibraryModel model;
    model.name = QStringLiteral("Summer");
    model.sourceId = QStringLiteral("sp.p-4rOoJ6Egrf8K2IrywzwOMk");
    // Song 12 is disliked yet its ISRC is still asked for, and song 13 has no ISRC, so it adds
    // nothing to the lookup: four songs give three codes.
    model.songs = std::vector<apple::SongPtr>{
        copyTestSong("11", "QZAAA0000001"), copyTestSong("12", "QZAAA0000002", -1),
        copyTestSong("", "QZAAA0000003"), copyTestSong("13", nullptr, 1)};
    runTask(store->fillStore(true));
    const CopyToLibraryCreated created = runTask(provider.createNew(model));
    // An ASSERT, because the next line dereferences the playlist; the size checks before indexing
    // the recorded bodies are there for the same reason.
    ASSERT_TRUE(created.playlist);
    EXPECT_EQ(created.playlist->id, QStringLiteral("p.created"));
    EXPECT_EQ(created.songCount, 0);
    ASSERT_EQ(folderBodies.size(), 1U);
    EXPECT_EQ(folderBodies[0]["attributes"].dump(), R"({"name":"lirva"})");
    ASSERT_EQ(createBodies.size(), 1U);
    // The placeholder (no id) is looked up by ISRC: the whole list then
    // comes from the lookup, which found none of these.
    EXPECT_EQ(askedIsrcs, (QStringList{"QZAAA0000001", "QZAAA0000002", "QZAAA0000003"}));
    // Comparing the dumped text pins the key order as well as the values: tracks has to come
    // before parent. The parent id is the one handed out by the folder POST.
    EXPECT_EQ(createBodies[0].dump(),
              R"({"attributes":{"description":"From Spotify","name":"Summer"},)"
              R"("relationships":{"tracks":{"data":[]},)"
              R"("parent":{"data":[{"id":"p.folder1","type":"library-playlist-folders"}]}}})");
    ASSERT_TRUE(store->current());
    // The new playlist must sit at the front of the stored list, without another fill of the store
    // in between.
    EXPECT_EQ(store->current()->front().id, QStringLiteral("p.created"));
}

// Here each song has an id, so the list is used as it stands: 11 and 13 go in under their own ids,
// 12 is dropped for its rating of -1, and 13 needs no ISRC.
TEST_F(CopyToLibraryTest, ResolvedListKeepsOwnIdsDropsDislikedAndUsesTheFoundFolder) {
    // The folder with the matching name comes second on purpose: code that took the first folder
    // would send p.other as the parent.
    existingFolders = utils::Json::array({{{"id", "p.other"},
                                           {"type", "library-playlist-folders"},
                                           {"attributes", {{"name", "Other"}}}},
                                          {{"id", "p.mine"},
                                           {"type", "library-playlist-folders"},
                                           {"attributes", {{"name", "lirva"}}}}});
    CopyToLibraryProvider provider = copier();
    CopyToLibraryModel model;
    model.songs = std::vector<apple::SongPtr>{copyTestSong("11", "QZAAA0000001"),
                                              copyTestSong("12", "QZAAA0000002", -1),
                                              copyTestSong("13", nullptr, 1)};
    model.hasResources = true;
    runTask(store->fillStore(true));
    // Two songs go in: the disliked one stays out.
    EXPECT_EQ(runTask(provider.createNew(model)).songCount, 2);
    EXPECT_TRUE(folderBodies.empty());
    ASSERT_EQ(createBodies.size(), 1U);
    // The model has no name and no source id, so the name falls back to "lirva(*)" and the
    // description comes from hasResources.
    EXPECT_EQ(createBodies[0].dump(),
              R"x({"attributes":{"description":"From collection playlists","name":"lirva(*)"},)x"
              R"("relationships":{"tracks":{"data":[{"id":"11","type":"songs"},)"
              R"({"id":"13","type":"songs"}]},)"
              R"("parent":{"data":[{"id":"p.mine","type":"library-playlist-folders"}]}}})");
    // With no placeholder in the list, the ISRC lookup must not run.
    EXPECT_TRUE(askedIsrcs.isEmpty());
}

// The target holds catalogue ids 21 and 22, the first also with an ISRC. Song 31 matches neither
// id and is dropped by ISRC alone; song 32 has no ISRC and is dropped by its catalogue id 22, not
// by its own id.
TEST_F(CopyToLibraryTest, AppendingSendsOnlyCatalogueIdsOfSongsNotAlreadyThere) {
    answer(QStringLiteral("/v1/me/library/playlists/p.target"),
           libraryTestData(utils::Json::array(
               {libraryTestPlaylist("p.target", "Target", "2024-01-01T00:00:00Z", true)})));
    answer(QStringLiteral("/v1/me/library/playlists/p.target/tracks"),
           utils::JsonSync::encodeBytes(utils::Json{
               {"data",
                utils::Json::array(
                    {{{"id", "i.1"},
                      {"type", "library-songs"},
                      {"attributes",
                       {{"isrc", "QZAAA0000001"},
                        {"playParams", {{"id", "i.1"}, {"catalogId", "21"}}}}}},
                     {{"id", "i.2"},
                      {"type", "library-songs"},
                      {"attributes", {{"playParams", {{"id", "i.2"}, {"catalogId", "22"}}}}}}})}}));
    // The route handler keeps a reference to this local, so no request may reach that route after
    // the test body has returned.
    std::vector<utils::Json> appended;
    // Routes the tracks path again with a handler that tells POST from GET. Its GET lists the same
    // two tracks even after an append, so the second addTo below is judged against i.1 and i.2
    // too.
    server.route(
        QStringLiteral("/v1/me/library/playlists/p.target/tracks"),
        [&appended](const ScriptedRequest &request) {
            if (request.method == "POST") {
                appended.push_back(utils::Json::parse(request.body.toStdString()));
                return ScriptedReply::json(204, QByteArray());
            }
            return ScriptedReply::json(
                200,
                utils::JsonSync::encodeBytes(utils::Json{
                    {"data", utils::Json::array(
                                 {{{"id", "i.1"},
                                   {"type", "library-songs"},
                                   {"attributes",
                                    {{"isrc", "QZAAA0000001"},
                                     {"playParams", {{"id", "i.1"}, {"catalogId", "21"}}}}}},
                                  {{"id", "i.2"},
                                   {"type", "library-songs"},
                                   {"attributes",
                                    {{"playParams", {{"id", "i.2"}, {"catalogId", "22"}}}}}}})}}));
        });
    CopyToLibraryProvider provider = copier();
    CopyToLibraryModel model;
    model.songs = std::vector<apple::SongPtr>{
        copyTestSong("31", "QZAAA0000001"),           // same recording by ISRC
        copyTestSong("32", nullptr, {}, "22"),        // same catalogue id
        copyTestSong("33", "QZAAA0000009", {}, "43"), // new: its catalogue id
        copyTestSong("34", "QZAAA0000010", -1),       // disliked
        copyTestSong("35", nullptr),                  // new: its own id
    };
    runTask(store->fillStore(true));
    // The target is a temporary that lives until the end of this full expression. That is long
    // enough, because runTask returns the finished count within it.
    const int added = runTask(provider.addTo(
        model,
        *LibraryPlaylist::fromMap(libraryTestPlaylist("p.target", "Target", std::nullopt, true))));
    EXPECT_EQ(added, 2);
    // Both new songs must travel in one POST, in the order of the list.
    ASSERT_EQ(appended.size(), 1U);
    EXPECT_EQ(appended[0].dump(),
              R"({"data":[{"id":"43","type":"songs"},{"id":"35","type":"songs"}]})");
    // Everything already there: nothing sent, a count of 0.
    model.songs = std::vector<apple::SongPtr>{copyTestSong("31", "QZAAA0000001")};
    EXPECT_EQ(runTask(provider.addTo(model, *LibraryPlaylist::fromMap(libraryTestPlaylist(
                                                "p.target", "Target", std::nullopt, true)))),
              0);
    // Still the one body from the first call: an append with nothing left to add must not send an
    // empty request.
    EXPECT_EQ(appended.size(), 1U);
}

// The target's page opens on the cached copy right after an append: that
// copy already holds the songs added.
TEST_F(CopyToLibraryTest, AfterAnAppendTheCachedTargetHoldsTheAddedSongs) {
    answer(QStringLiteral("/v1/me/library/playlists/p.target"),
           libraryTestData(utils::Json::array(
               {libraryTestPlaylist("p.target", "Target", "2024-01-01T00:00:00Z", true)})));
    utils::Json tracks = utils::Json::array(
        {{{"id", "i.1"},
          {"type", "library-songs"},
          {"attributes",
           {{"isrc", "QZAAA0000001"}, {"playParams", {{"id", "i.1"}, {"catalogId", "21"}}}}}}});
    server.route(QStringLiteral("/v1/me/library/playlists/p.target/tracks"),
                 [&tracks](const ScriptedRequest &request) {
                     if (request.method == "POST") {
                         const utils::Json body = utils::Json::parse(request.body.toStdString());
                         // Each catalogue id sent becomes a library song with an id of its own, as
                         // in the starting track: 43 is stored as i.43 with catalogId 43.
                         for (const utils::Json &added : body["data"]) {
                             tracks.push_back({{"id", "i." + added["id"].get<std::string>()},
                                               {"type", "library-songs"},
                                               {"attributes",
                                                {{"playParams",
                                                  {{"id", "i." + added["id"].get<std::string>()},
                                                   {"catalogId", added["id"]}}}}}});
                         }
                         return ScriptedReply::json(204, QByteArray());
                     }
                     return ScriptedReply::json(
                         200, utils::JsonSync::encodeBytes(utils::Json{{"data", tracks}}));
                 });
    CopyToLibraryProvider provider = copier();
    CopyToLibraryModel model;
    model.songs = std::vector<apple::SongPtr>{copyTestSong("33", "QZAAA0000009", {}, "43"),
                                              copyTestSong("35", nullptr)};
    runTask(store->fillStore(true));
    EXPECT_EQ(runTask(provider.addTo(model, *LibraryPlaylist::fromMap(libraryTestPlaylist(
                                                "p.target", "Target", std::nullopt, true)))),
              2);
    const std::optional<LibraryPlaylist> cached =
        runTask(this->provider->fetchAsync(QStringLiteral("p.target")));
    ASSERT_TRUE(cached && cached->relationships);
    // One track from the start plus the two added. A copy taken before the append would show 1.
    EXPECT_EQ((*cached->relationships)["tracks"]["data"].size(), 3U);
}

// Drives the copy by events: load, wait, create, wait. A playlist is offered when it is marked
// editable; p.ro is marked as not editable and p.unknown carries no mark, and both are left out.
TEST_F(CopyToLibraryTest, PickerOffersOnlyEditablePlaylistsAndCreationEndsDone) {
    serveLibrary(utils::Json::array({
        libraryTestPlaylist("p.edit", "Mine", "2024-01-01T00:00:00Z", true),
        libraryTestPlaylist("p.ro", "Theirs", "2024-02-01T00:00:00Z", false),
        {{"id", "p.unknown"}, {"attributes", {{"name", "Unknown"}}}},
    }));
    CopyToLibraryProvider provider = copier();
    CopyToLibraryModel model;
    model.songs = std::vector<apple::SongPtr>{copyTestSong("11", "QZAAA0000001")};
    // Declared before the bloc so that it is destroyed after it, since the bloc's callback writes
    // to it.
    QStringList logged;
    CopyToLibraryBloc bloc(provider, model,
                           [&logged](const QString &event) { logged.push_back(event); });
    bloc.add(std::make_shared<LoadCopyToLibraryEvent>());
    // The result arrives asynchronously after add, so the state is polled while the scheduler is
    // pumped. Data must be present and loading over before the list is checked.
    ASSERT_TRUE(test::pumpUntil(
        [&bloc] { return bloc.state().data() && !bloc.state().isLoading(); }, scheduler));
    ASSERT_EQ(bloc.state().data()->playlists.size(), 1U);
    EXPECT_EQ(bloc.state().data()->playlists[0].id, QStringLiteral("p.edit"));
    EXPECT_EQ(bloc.state().data()->name, QStringLiteral("lirva(*)"));
    // Creating answers through the scripted POST of the base route.
    server.route(QStringLiteral("/v1/me/library/playlists"), [](const ScriptedRequest &request) {
        if (request.method == "POST") {
            return ScriptedReply::json(201,
                                       libraryTestData(utils::Json::array({libraryTestPlaylist(
                                           "p.created", "Copy", "2026-01-01T00:00:00Z", true)})));
        }
        return ScriptedReply::json(200, libraryTestData(utils::Json::array()));
    });
    bloc.add(std::make_shared<CreateNewCopyToLibraryEvent>());
    ASSERT_TRUE(test::pumpUntil(
        [&bloc] { return bloc.state().data() && bloc.state().data()->isDone; }, scheduler));
    ASSERT_TRUE(bloc.state().data()->playlist);
    EXPECT_EQ(bloc.state().data()->playlist->id, QStringLiteral("p.created"));
    // The new copy's songs: what the picker confirms when it closes.
    EXPECT_EQ(bloc.state().data()->songsAddedLength, std::optional<int>(1));
    // Compares the whole list, so loading must log nothing and creating must log exactly once.
    EXPECT_EQ(logged, QStringList{"createNewCopy"});
}

// The source decides before the resources do: an sp. id gives "From Spotify" with the flag on or
// off. For pl.123 the flag makes the difference between the collection text and an empty
// description.
TEST(CopyToLibraryDescription, FromTheSourceOfTheList) {
    struct Case {
        const char *source;
        bool resources;
        const char *expected;
    };
    const Case cases[] = {
        {"sp.p-4rOoJ6Egrf8K2IrywzwOMk", false, "From Spotify"},
        {"sp.a-4rOoJ6Egrf8K2IrywzwOMk", true, "From Spotify"},
        {"pl.123", true, "From collection playlists"},
        {"pl.123", false, ""},
    };
    for (const Case &each : cases) {
        CopyToLibraryModel model;
        model.sourceId = QString::fromLatin1(each.source);
        model.hasResources = each.resources;
        // An EXPECT, so a failing row doesn't stop the rest; the source is streamed in to show
        // which row failed.
        EXPECT_EQ(copyToLibraryDescription(model), QString::fromLatin1(each.expected))
            << each.source;
    }
}

} // namespace
} // namespace lirva::app::library
