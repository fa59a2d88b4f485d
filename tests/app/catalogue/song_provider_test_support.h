/*
 * Serves a small song catalogue and the user's ratings from a loopback HTTP server, and builds a
 * SongProvider with its repository, databases and task saver on top. Tests fill the server with
 * addSong; requests then end in answerSongs, answerRatings or writeRating, which answer from the
 * fixture's maps and flags and record what was asked. The provider, repository and storage can be
 * torn down and built again on the same folder or another one, while the store, the auth object
 * and the server's maps live on. Storage work runs on the fixture's scheduler, so waiting for it
 * means advancing that clock.
 */
#pragma once

#include "app/apple/rating/rating_song.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/catalogue/song_provider.h"
#include "app/catalogue/song_repository.h"
#include "app/catalogue/song_store.h"
#include "app/services/cache_base/task_saver.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"
#include "app/services/network/https/apis/rating_apple_https_service.h"
#include "cache/feature_databases.h"
#include "tests/app/services/network/https/apis/apis_services_test_support.h"

#include <QtCore/QTemporaryDir>

#include <map>

namespace lirva::app::catalogue {

class SongProviderTestAuth final : public auth::AuthStoreReader {
public:
    [[nodiscard]] std::optional<QString> getUserToken() const override { return token; }
    [[nodiscard]] QString storeFront() const override { return storefront; }
    [[nodiscard]] std::optional<QString> accountId() const override { return account; }
    [[nodiscard]] QString selectedStoreFrontId() const override {
        // Follows `storefront` as long as nothing is selected, so a test that sets only
        // `storefront` to "de" moves both answers.
        return selectedStorefront.value_or(storefront);
    }

    // The getters read these fields at each call, so a test can change them in the middle of a
    // run; nullopt makes the getter answer that there is no token or account.
    std::optional<QString> token = QStringLiteral("user-token-1");
    std::optional<QString> account = QStringLiteral("account-1");
    QString storefront = QStringLiteral("us");
    // The storefront chosen for browsing; the user's own when none.
    std::optional<QString> selectedStorefront;
};

// The product backend's rating rows as received; refuses them while
// `accept` is false.
class SongProviderTestBackend final : public apple::SongRatingBackend {
public:
    QCoro::Task<bool> addRatingSongs(apple::RatingResponseDto body) override {
        // Recorded before the answer is given, so a refused body is found in `bodies` too.
        bodies.push_back(body.toJson());
        co_return accept;
    }

    bool accept = true;
    std::vector<nlohmann::ordered_json> bodies;
};

// A catalogue song as the music API sends it; loaded once read (ISRC, name,
// id, artist).
inline nlohmann::ordered_json songProviderSongJson(const QString &id, const QString &isrc,
                                                   bool playParams = true) {
    nlohmann::ordered_json attributes = {{"name", ("Song " + id).toStdString()},
                                         {"isrc", isrc.toStdString()},
                                         {"durationInMillis", 180000},
                                         {"releaseDate", "2020-05-01"}};
    // Without play parameters the key is left out altogether, not sent as null.
    if (playParams) {
        attributes["playParams"] = {{"id", id.toStdString()}, {"kind", "song"}};
    }
    // The extra pair of braces around the artist makes `data` an array of one object; with one
    // pair less it would be the object itself. The href names the us storefront even when the song
    // is served for de.
    return {{"id", id.toStdString()},
            {"type", "songs"},
            {"href", ("/v1/catalog/us/songs/" + id).toStdString()},
            {"attributes", attributes},
            {"relationships", {{"artists", {{"data", {{{"id", "art-1"}, {"type", "artists"}}}}}}}}};
}

// The catalogue of the loopback music API: songs by ISRC key and by id, in
// every storefront; counts the ISRCs and ids of each request.
class SongProviderFixture : public services::network::ApisServicesFixture {
protected:
    SongProviderFixture() {
        // Only us and de get a song route, so a test that uses another storefront has to add one.
        for (const char *storefront : {"us", "de"}) {
            const QString base = QStringLiteral("/v1/catalog/") + QString::fromLatin1(storefront) +
                                 QStringLiteral("/songs");
            server.route(base, [this](const test::ScriptedRequest &request) {
                return answerSongs(request);
            });
        }
        server.route(
            QStringLiteral("/v1/me/ratings/songs"),
            [this](const test::ScriptedRequest &request) { return answerRatings(request); });
        // The default member initialisers have run by now, so the two services exist and the
        // provider can be built. A test body therefore starts with everything open.
        open();
    }

    void open() {
        // What uses an object goes before the object itself: provider, repository, then the
        // databases. The resets can't be left to the assignments below, because make_unique runs
        // before the old pointer is released, and two managers would then be on the same files at
        // once. On the first call the pointers are empty and the resets do nothing.
        provider.reset();
        repository.reset();
        songDb.reset();
        idDb.reset();
        isrcDb.reset();
        taskSaver.reset();
        taskDb.reset();
        taskDb = std::make_unique<cache::TaskDriftManager>(dataFolder(), scheduler);
        taskSaver = std::make_unique<services::cache_base::TaskSaver>(*taskDb, scheduler);
        songDb = std::make_unique<cache::SongDriftManager>(dataFolder(), scheduler);
        idDb = std::make_unique<cache::SongIdDriftManager>(dataFolder(), scheduler);
        isrcDb = std::make_unique<cache::SongIsrcDriftManager>(dataFolder(), scheduler);
        repository =
            std::make_unique<SongRepository>(auth, logger, *songDb, *idDb, *isrcDb, scheduler);
        SongProvider::RatingDeps deps{*ratingService, *taskSaver, backend};
        // Unset keeps the default of RatingDeps. The constructor has already opened once, so a
        // limit set in a test body counts only from the next open() or restart().
        if (ratingMemoryLimit) {
            deps.memoryLimit = *ratingMemoryLimit;
        }
        provider = std::make_unique<SongProvider>(store, *repository, auth, *catalog, deps, logger);
    }

    // Lets the cache writes started by lookups land, then reopens everything
    // on the same files: a restart of the app.
    void restart() {
        settle();
        // Closing is a task and is run to its end here, since open() only destroys the managers.
        // The server's maps and counters are left alone, so an `isrcBatches` that has not grown
        // after a restart shows that a lookup sent no ISRC request.
        test::runTask(songDb->close());
        test::runTask(idDb->close());
        test::runTask(isrcDb->close());
        test::runTask(taskDb->close());
        open();
    }

    // The data folder: the fixture's own, or the one a test moved to.
    [[nodiscard]] QString dataFolder() const {
        // An empty path stands for no move, so moveTo with an empty string goes back to the
        // fixture's own folder.
        return movedFolder.isEmpty() ? folder.path() : movedFolder;
    }

    // Lets the cache writes land, then reopens everything on the files of
    // `path`: the app started on another data folder.
    void moveTo(const QString &path) {
        settle();
        test::runTask(songDb->close());
        test::runTask(idDb->close());
        test::runTask(isrcDb->close());
        test::runTask(taskDb->close());
        // Set before open(), which reads the folder through dataFolder(). The new folder belongs
        // to the caller; the fixture removes only its own temporary one.
        movedFolder = path;
        open();
    }

    void settle() {
        // Both counts have to be zero in the same turn, as song writes and rating saves are
        // tracked by different objects. ASSERT_TRUE needs a function that returns void and on a
        // timeout leaves only this one.
        ASSERT_TRUE(test::pumpAdvancingUntil(
            [this]() {
                return repository->pendingWrites() == 0 &&
                       provider->ratings().ratingSavesInFlight() == 0;
            },
            scheduler));
    }

    void addSong(const QString &id, const QString &isrc, bool playParams = true) {
        const nlohmann::ordered_json json = songProviderSongJson(id, isrc, playParams);
        // The key is normalised but the song's own attribute is not: " usabc1 " is filed under
        // "USABC1" and still sent as given. A second song with the same ISRC joins the list, while
        // a second one with the same id replaces the entry in `byId` and leaves both in `byIsrc`.
        byIsrc[isrc.trimmed().toUpper()].push_back(json);
        byId[id] = json;
        // Each song gets its own rating route, so a write for an id that was never added has no
        // handler here. The id is captured by value because the argument is gone when a request
        // comes.
        server.route(
            QStringLiteral("/v1/me/ratings/songs/") + id,
            [this, id](const test::ScriptedRequest &request) { return writeRating(id, request); });
    }

    // The user's ratings at the music service, per catalogue id.
    test::ScriptedReply answerRatings(const test::ScriptedRequest &request) {
        // Counted first, so held and failed reads are included. When both flags are set, holding
        // wins.
        ++ratingReads;
        if (holdReads) {
            return test::ScriptedReply::hang();
        }
        if (failReads) {
            return test::ScriptedReply::json(500, R"({"errors":[]})");
        }
        // Full decoding comes before the split, so commas sent as %2C separate the ids as well.
        const QStringList ids = services::network::apisQueryOf(request)
                                    .queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded)
                                    .split(u',');
        nlohmann::ordered_json data = nlohmann::ordered_json::array();
        for (const QString &id : ids) {
            // A song without a rating is left out and is no error: ids=1,2 with only 1 rated gives
            // a single entry.
            if (personal.contains(id)) {
                data.push_back({{"id", id.toStdString()},
                                {"type", "ratings"},
                                {"attributes", {{"value", personal[id]}}}});
            }
        }
        const nlohmann::ordered_json body = {{"data", data}};
        return test::ScriptedReply::json(200, QByteArray::fromStdString(body.dump()));
    }

    test::ScriptedReply writeRating(const QString &id, const test::ScriptedRequest &request) {
        // A held or failed write returns before `personal` and `writes` are touched, so a later
        // read still gives the old rating.
        if (holdWrites) {
            held.push_back(id);
            return test::ScriptedReply::hang();
        }
        if (failWrites) {
            return test::ScriptedReply::json(500, R"({"errors":[]})");
        }
        if (request.method == "DELETE") {
            // A removal is logged as 0, so setting 1 on song 7 and clearing it leaves "7=1",
            // "7=0".
            writes.push_back(id + QStringLiteral("=0"));
            personal.erase(id);
            return test::ScriptedReply::json(204, "");
        }
        const auto body = nlohmann::ordered_json::parse(request.body.toStdString());
        const int value = body["attributes"]["value"].get<int>();
        writes.push_back(id + u'=' + QString::number(value));
        personal[id] = value;
        const nlohmann::ordered_json answer = {{"data",
                                                {{{"id", id.toStdString()},
                                                  {"type", "ratings"},
                                                  {"attributes", {{"value", value}}}}}}};
        return test::ScriptedReply::json(200, QByteArray::fromStdString(answer.dump()));
    }

    test::ScriptedReply answerSongs(const test::ScriptedRequest &request) {
        const QUrlQuery query = services::network::apisQueryOf(request);
        nlohmann::ordered_json data = nlohmann::ordered_json::array();
        // The brackets of the filter name may come percent-encoded.
        QString filterName = QStringLiteral("filter[isrc]");
        if (!query.hasQueryItem(filterName)) {
            filterName = QStringLiteral("filter%5Bisrc%5D");
        }
        if (query.hasQueryItem(filterName)) {
            const QStringList keys =
                query.queryItemValue(filterName, QUrl::FullyDecoded).split(u',');
            // Counts the keys as sent, with repeats and unknown ones. The lookup is exact, so a
            // key in lower case finds nothing in `byIsrc`.
            isrcBatches.push_back(static_cast<int>(keys.size()));
            for (const QString &key : keys) {
                // One ISRC can bring several songs. An unknown key makes an empty list in the map
                // and adds nothing to the answer.
                for (const auto &song : byIsrc[key]) {
                    data.push_back(song);
                }
            }
        } else {
            const QStringList ids =
                query.queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded).split(u',');
            // A request with neither filter nor ids also lands here and counts as 1, since
            // splitting an empty string gives one empty part.
            idBatches.push_back(static_cast<int>(ids.size()));
            for (const QString &id : ids) {
                if (byId.contains(id)) {
                    data.push_back(byId[id]);
                }
            }
        }
        const nlohmann::ordered_json body = {{"data", data}};
        return test::ScriptedReply::json(200, QByteArray::fromStdString(body.dump()));
    }

    // Runs `task` to its end while the virtual clock moves on a millisecond
    // a turn (cache-write pauses, the ratings service's rate limiter).
    template <typename T>
    T drive(QCoro::Task<T> task) {
        return test::runTaskAdvancing(std::move(task), scheduler);
    }

    std::shared_ptr<services::network::CatalogAppleHttpsService> catalog =
        service<services::network::CatalogAppleHttpsService>("_catalogAppleHttpsService");
    std::shared_ptr<services::network::RatingAppleHttpsService> ratingService =
        service<services::network::RatingAppleHttpsService>("_ratingAppleHttpsService");
    SongProviderTestBackend backend;
    std::unique_ptr<cache::DriftManager> taskDb;
    std::unique_ptr<services::cache_base::TaskSaver> taskSaver;
    QTemporaryDir folder;
    SongProviderTestAuth auth;
    services::network::ApisServicesTestLogger logger;
    SongStore store;
    std::unique_ptr<cache::DriftManager> songDb;
    std::unique_ptr<cache::DriftManager> idDb;
    std::unique_ptr<cache::DriftManager> isrcDb;
    // Declared after the song databases and before the provider: members are destroyed in reverse,
    // so the provider goes first, then the repository, then those databases.
    std::unique_ptr<SongRepository> repository;
    std::unique_ptr<SongProvider> provider;
    // The rating memory's bound, when a test wants a small one.
    std::optional<int> ratingMemoryLimit;
    std::map<QString, std::vector<nlohmann::ordered_json>> byIsrc;
    std::map<QString, nlohmann::ordered_json> byId;
    // One entry per request, so {2, 1} means a request for two ISRCs followed by a request for
    // one.
    std::vector<int> isrcBatches;
    std::map<QString, int> personal;
    QStringList writes;
    int ratingReads = 0;
    bool failReads = false;
    // Every rating read hangs.
    bool holdReads = false;
    bool failWrites = false;
    // Every rating write hangs, its id noted in `held`.
    bool holdWrites = false;
    QStringList held;
    QString movedFolder;
    std::vector<int> idBatches;
};

} // namespace lirva::app::catalogue
