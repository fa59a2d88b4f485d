/*
 * Runs the album provider against a loopback catalogue and a cache in a temporary folder, and
 * checks both the albums returned and the requests sent. A test sets which storefront knows which
 * album, runs a provider call to its end through the fixture, then compares the recorded requests
 * with the expected ones. Cache writes go on after a call has answered, so a test that looks at
 * the cache or loads again settles first. The last test goes through a bloc with an import source
 * instead and expects no catalogue request.
 */
#include "app/auth/common/auth_store_reader.h"
#include "app/catalogue/album_bloc.h"
#include "app/catalogue/album_provider.h"
#include "app/catalogue/album_repository.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"
#include "cache/feature_databases.h"
#include "tests/app/services/network/https/apis/apis_services_test_support.h"
#include "utils/shared_completion.h"

#include <QtCore/QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace lirva::app::catalogue {
namespace {

// A signed-out user whose two storefronts a test can change at any time: the provider reads them
// at each lookup, so setting "browsing" after it was built still counts. Both start as "us", which
// leaves no second storefront to try until a test sets them apart.
class AlbumProviderTestAuth final : public auth::AuthStoreReader {
public:
    [[nodiscard]] std::optional<QString> getUserToken() const override { return std::nullopt; }
    [[nodiscard]] QString storeFront() const override { return own; }
    [[nodiscard]] QString selectedStoreFrontId() const override { return browsing; }
    QString own = QStringLiteral("us");
    QString browsing = QStringLiteral("us");
};

// The loopback catalogue's albums per storefront, one by id and many by
// "ids"; every request is recorded as "<storefront> <ids>".
class AlbumProviderTest : public services::network::ApisServicesFixture {
protected:
    AlbumProviderTest() {
        for (const char *name : {"us", "gb"}) {
            const QString sf = QString::fromLatin1(name);
            // The handler reads the albums when a request arrives, so a test may fill them after
            // the fixture is built.
            server.route(QStringLiteral("/v1/catalog/") + sf + QStringLiteral("/albums"),
                         [this, sf](const test::ScriptedRequest &request) {
                             const QString ids =
                                 services::network::apisQueryOf(request).queryItemValue(
                                     QStringLiteral("ids"), QUrl::FullyDecoded);
                             requests.push_back(sf + u' ' + ids);
                             nlohmann::ordered_json data = nlohmann::ordered_json::array();
                             for (const QString &id : ids.split(u',')) {
                                 // An id the storefront lacks is left out of a 200 answer rather
                                 // than failing the whole batch, so the provider has to work out
                                 // the misses by comparing ids.
                                 if (albums[sf].contains(id)) {
                                     data.push_back(albumJson(answeredAs.value(id, id)));
                                 }
                             }
                             return reply(data);
                         });
        }
        open();
    }

    // Takes the objects down from the user to the used, since the provider refers to the
    // repository and the repository to the database. A database that is already open is closed
    // before another one is opened on the same folder.
    void open() {
        provider.reset();
        repository.reset();
        if (db) {
            test::runTask(db->close());
        }
        db = std::make_unique<cache::AlbumDriftManager>(folder.path(), scheduler);
        repository = std::make_unique<AlbumRepository>(*db, logger);
        provider = std::make_unique<AlbumProvider>(*repository, *catalog, auth, logger);
    }

    // Writes still in flight use the repository and the database, so they must end before the
    // members are destroyed.
    void TearDown() override { settle(); }

    // Advances the scheduler by one step per poll until no cache write is left. A failed assertion
    // here returns from this helper alone; the calling test is marked as failed but runs on.
    void settle() {
        ASSERT_TRUE(test::pumpUntil(
            [this]() {
                scheduler.advance(1);
                return repository->writesInFlight() == 0;
            },
            scheduler));
    }

    // An album that `storefront` has, answered by id too.
    void addAlbum(const QString &storefront, const QString &id) {
        // Makes the batch route know the album as well; the route added below answers only the
        // request by its id.
        albums[storefront].insert(id);
        server.route(QStringLiteral("/v1/catalog/") + storefront + QStringLiteral("/albums/") + id,
                     [this, storefront, id](const test::ScriptedRequest &) {
                         requests.push_back(storefront + u' ' + id);
                         // A single album is also answered as a list, here of one, under "data".
                         return reply(nlohmann::ordered_json::array({albumJson(id)}));
                     });
    }

    // A storefront without the album answers 404, as the catalogue does.
    void missing(const QString &storefront, const QString &id) {
        server.route(QStringLiteral("/v1/catalog/") + storefront + QStringLiteral("/albums/") + id,
                     [this, storefront, id](const test::ScriptedRequest &) {
                         requests.push_back(storefront + u' ' + id);
                         return test::ScriptedReply::json(404, R"({"errors":[]})");
                     });
    }

    // The nested braces turn into JSON objects where each element is a pair starting with a text,
    // while the lone "Pop" turns into a list, which is the form genre names must have.
    static nlohmann::ordered_json albumJson(const QString &id) {
        return {{"id", id.toStdString()},
                {"type", "albums"},
                {"attributes", {{"name", ("Album " + id).toStdString()}, {"genreNames", {"Pop"}}}}};
    }

    static test::ScriptedReply reply(const nlohmann::ordered_json &data) {
        const nlohmann::ordered_json body = {{"data", data}};
        return test::ScriptedReply::json(200, QByteArray::fromStdString(body.dump()));
    }

    // Runs a provider call to its end while the scheduler advances, so that work waiting for
    // scheduled time cannot stall the test.
    template <typename T>
    T drive(QCoro::Task<T> task) {
        return test::runTaskAdvancing(std::move(task), scheduler);
    }

    static QStringList idsOf(const std::vector<apple::Album> &list) {
        QStringList ids;
        for (const apple::Album &album : list) {
            // An album without an id stays in the list as an empty text, so a comparison still
            // sees its place and the true length.
            ids.push_back(album.id.value_or(QString()));
        }
        return ids;
    }

    std::shared_ptr<services::network::CatalogAppleHttpsService> catalog =
        service<services::network::CatalogAppleHttpsService>("_catalogAppleHttpsService");
    // Members are destroyed in reverse order: provider, repository and database go first, then the
    // logger and auth they were given, and the folder with the database files after them. Keep
    // this order when adding members.
    QTemporaryDir folder;
    AlbumProviderTestAuth auth;
    services::network::ApisServicesTestLogger logger;
    std::unique_ptr<cache::DriftManager> db;
    std::unique_ptr<AlbumRepository> repository;
    std::unique_ptr<AlbumProvider> provider;
    std::map<QString, std::set<QString>> albums;
    // Maps the id asked for to the id the batch answer carries; an id without an entry is answered
    // as itself.
    QHash<QString, QString> answeredAs;
    QStringList requests;
};

// Covers the batch limit of 35 ids: 71 ids split into 35, 35 and 1, so the last request holds only
// id 1000 + 70 = 1070.
TEST_F(AlbumProviderTest, SeventyOneMissingIdsGoThirtyFiveARequestInOrder) {
    QStringList ids;
    for (int index = 0; index < 71; ++index) {
        ids.push_back(QString::number(1000 + index));
        albums[QStringLiteral("us")].insert(ids.back());
    }
    const std::vector<apple::Album> found = drive(provider->getAlbumsByIdAsync(ids));
    ASSERT_EQ(requests.size(), 3);
    // The storefront prefix has no comma and stays in the first piece ("us 1000"), so the number
    // of pieces is the number of ids.
    EXPECT_EQ(requests[0].split(u',').size(), 35);
    EXPECT_EQ(requests[1].split(u',').size(), 35);
    EXPECT_EQ(requests[2], QStringLiteral("us 1070"));
    EXPECT_TRUE(requests[0].startsWith(QStringLiteral("us 1000,1001,")));
    EXPECT_EQ(idsOf(found), ids);
    // The second load can do without requests only once the first one's rows are written.
    settle();
    // All of them come from the cache the next time.
    requests.clear();
    EXPECT_EQ(idsOf(drive(provider->getAlbumsByIdAsync(ids))), ids);
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(AlbumProviderTest, ResultsFollowTheRequestAndMissesAreMarkedNull) {
    albums[QStringLiteral("us")] = {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("4")};
    // The catalogue answers "4" under another id.
    answeredAs.insert(QStringLiteral("4"), QStringLiteral("40"));
    const QStringList ids{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("2"),
                          QStringLiteral("4")};
    // Of 1, 3, 2 and 4, the route leaves out 3 and answers 40 for 4. No requested id matches 40,
    // so the result is 1 and 2 in the order asked, and 4 counts as a miss like 3.
    EXPECT_EQ(idsOf(drive(provider->getAlbumsByIdAsync(ids))),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    settle();
    // The marked ids read as no album.
    for (const QString &key : {QStringLiteral("us.3"), QStringLiteral("us.4")}) {
        EXPECT_FALSE(drive(repository->containsCache(key))) << key.toStdString();
    }
    // The album that came back under another id is still kept, under the id it carries itself.
    EXPECT_TRUE(drive(repository->containsCache(QStringLiteral("us.40"))));
    // A "null" row is no album: a single load asks the catalogue again.
    missing(QStringLiteral("us"), QStringLiteral("3"));
    requests.clear();
    EXPECT_FALSE(drive(provider->fetchAlbumStateAsync(QStringLiteral("3"))).has_value());
    EXPECT_EQ(requests, QStringList{QStringLiteral("us 3")});
}

TEST_F(AlbumProviderTest, AnAlbumOnlyInTheOwnStorefrontIsFoundThereAndCachedUnderBoth) {
    auth.browsing = QStringLiteral("gb");
    missing(QStringLiteral("gb"), QStringLiteral("55"));
    addAlbum(QStringLiteral("us"), QStringLiteral("55"));
    const std::optional<apple::Album> album =
        drive(provider->fetchAlbumStateAsync(QStringLiteral("55")));
    ASSERT_TRUE(album.has_value());
    // The browsing storefront comes first; its 404 leads to the second request, to the user's own
    // storefront.
    EXPECT_EQ(requests, (QStringList{QStringLiteral("gb 55"), QStringLiteral("us 55")}));
    settle();
    // The row under "gb" exists although "gb" answered 404: it lets the next visit there find the
    // album without repeating both requests.
    EXPECT_TRUE(drive(repository->containsCache(QStringLiteral("gb.55"))));
    EXPECT_TRUE(drive(repository->containsCache(QStringLiteral("us.55"))));
    requests.clear();
    EXPECT_TRUE(drive(provider->fetchAlbumStateAsync(QStringLiteral("55"))).has_value());
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(AlbumProviderTest, WhenBothStorefrontsAreTheSameTheAlbumIsAskedForOnce) {
    // Both storefronts are "us" here, so a second try would only repeat the request that has just
    // failed.
    missing(QStringLiteral("us"), QStringLiteral("56"));
    EXPECT_FALSE(drive(provider->fetchAlbumStateAsync(QStringLiteral("56"))).has_value());
    EXPECT_EQ(requests, QStringList{QStringLiteral("us 56")});
}

TEST_F(AlbumProviderTest, AGivenStorefrontHasNoSecondTry) {
    auth.browsing = QStringLiteral("gb");
    missing(QStringLiteral("gb"), QStringLiteral("57"));
    // The own storefront does have the album, so a wrong second try would show twice: as a found
    // album and as an extra "us 57" request.
    addAlbum(QStringLiteral("us"), QStringLiteral("57"));
    EXPECT_FALSE(drive(provider->fetchAlbumStateAsync(QStringLiteral("57"), QStringLiteral("gb")))
                     .has_value());
    EXPECT_EQ(requests, QStringList{QStringLiteral("gb 57")});
}

TEST_F(AlbumProviderTest, WithoutTheCacheTheCatalogueIsAskedAndTheAnswerStillKept) {
    addAlbum(QStringLiteral("us"), QStringLiteral("58"));
    ASSERT_TRUE(drive(provider->fetchAlbumStateAsync(QStringLiteral("58"))).has_value());
    settle();
    requests.clear();
    // The first load has already filled the cache, so the one request recorded after the clear
    // shows that the row was passed over.
    ASSERT_TRUE(drive(provider->fetchAlbumStateAsync(QStringLiteral("58"), std::nullopt, false))
                    .has_value());
    EXPECT_EQ(requests, QStringList{QStringLiteral("us 58")});
}

// A storefront's catalogue failing for the album: a server error.
struct AlbumLookupCase {
    const char *name;
    // Per storefront: 'a' has the album, 'm' answers 404, 'e' answers 500.
    char browsing;
    char own;
    bool found;
    // Set when the lookup ends without an album and a storefront failed on the way. An album found
    // in the second storefront outweighs an error in the first, so no case has both flags true.
    bool failed;
};

class AlbumLookupTest
    : public AlbumProviderTest
    , public ::testing::WithParamInterface<AlbumLookupCase> {
protected:
    void answer(const QString &storefront, char how, const QString &id) {
        if (how == 'a') {
            addAlbum(storefront, id);
        } else if (how == 'm') {
            missing(storefront, id);
        } else {
            // Unlike the other two routes, this one records nothing in the request list.
            server.route(QStringLiteral("/v1/catalog/") + storefront + QStringLiteral("/albums/") +
                             id,
                         [](const test::ScriptedRequest &) {
                             return test::ScriptedReply::json(500, R"({"errors":[]})");
                         });
        }
    }
};

TEST_P(AlbumLookupTest, AFailedCatalogueIsToldApartFromAnAlbumItDoesNotKnow) {
    auth.browsing = QStringLiteral("gb");
    answer(QStringLiteral("gb"), GetParam().browsing, QStringLiteral("60"));
    answer(QStringLiteral("us"), GetParam().own, QStringLiteral("60"));
    // With "gb" answering 404 and "us" 500, the album is empty and the failure set; with 404 from
    // both, the album is empty and there is no failure, as the album is simply unknown.
    const AlbumLookup lookup = drive(provider->lookUpAlbumAsync(QStringLiteral("60")));
    EXPECT_EQ(lookup.album.has_value(), GetParam().found);
    EXPECT_EQ(lookup.failure != nullptr, GetParam().failed);
    // The plain lookup keeps its answer: the album or none.
    EXPECT_EQ(drive(provider->fetchAlbumStateAsync(QStringLiteral("60"))).has_value(),
              GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, AlbumLookupTest,
    ::testing::Values(AlbumLookupCase{"foundInBrowsing", 'a', 'm', true, false},
                      AlbumLookupCase{"unknownInBoth", 'm', 'm', false, false},
                      AlbumLookupCase{"serverErrorInBrowsing", 'e', 'm', false, true},
                      AlbumLookupCase{"serverErrorInOwn", 'm', 'e', false, true},
                      AlbumLookupCase{"serverErrorThenFoundInOwn", 'e', 'a', true, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Leaving the album page destroys its bloc; an imported album answering
// afterwards finishes with its source's captures still there, and without
// reaching the bloc.
TEST_F(AlbumProviderTest, AnImportedAlbumAnsweringAfterTheBlocIsGoneIsDropped) {
    utils::SharedCompletion<bool> answer;
    // Every live copy of the source holds one reference to it.
    auto captured = std::make_shared<long>(-1);
    ImportedAlbumSource imported =
        [answer, captured](QString id) -> QCoro::Task<std::optional<apple::Album>> {
        // Held by the frame: reading the capture after the wait is the fault
        // this looks for.
        const std::shared_ptr<long> own = captured;
        // The captures live in the lambda object and not in the coroutine's frame, so the
        // completion is used before the wait. After it only "own" and the by-value "id" are read,
        // and both belong to the frame.
        auto wait = answer.waitAsync();
        co_await std::move(wait);
        // The copies alive now, less the test's reference and this one.
        *own = own.use_count() - 2;
        apple::Album album;
        album.id = id;
        co_return album;
    };
    auto bloc = std::make_unique<AlbumBloc>(*provider, std::move(imported));
    bloc->add(std::make_shared<LoadAlbumEvent>(QStringLiteral("sp.a-1"), std::nullopt, true));
    // The load must already be waiting in the source, or destroying the bloc next would test
    // nothing.
    ASSERT_TRUE(bloc->state().isLoading());
    bloc.reset();
    answer.complete(true);
    scheduler.advance(1);
    // With the source still alive there are three references: the test's, the frame's and the
    // capture, and 3 - 2 = 1. Had the source gone with the bloc, it would be 2 - 2 = 0.
    EXPECT_EQ(*captured, 1);
    EXPECT_TRUE(requests.empty());
}

} // namespace
} // namespace lirva::app::catalogue
