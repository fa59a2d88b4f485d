#pragma once

#include "app/apple/artist/artist_relationships.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/catalogue/artist_provider.h"
#include "app/catalogue/artist_rating_sync.h"
#include "app/catalogue/artist_repository.h"
#include "app/catalogue/artist_store.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"
#include "cache/feature_databases.h"
#include "tests/app/services/network/https/apis/apis_services_test_support.h"
#include "utils/shared_completion.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>

#include <nlohmann/json.hpp>

#include <deque>
#include <map>

namespace lirva::app::catalogue {

class ArtistProviderTestAuth final : public auth::AuthStoreReader {
public:
    [[nodiscard]] std::optional<QString> getUserToken() const override { return std::nullopt; }
    [[nodiscard]] QString storeFront() const override { return storefront; }
    QString storefront = QStringLiteral("us");
};

// The product backend's rating sync as a scripted peer: records what each
// pass sent and answers from a queue (none: the request failed). An empty
// queue answers with the backend's own view: every sent operation
// acknowledged, the snapshot built from what it has received.
class ArtistProviderTestBackend final : public ArtistRatingBackend {
public:
    struct Sent {
        std::vector<apple::ArtistRatingChange> operations;
        std::vector<apple::ArtistRating> legacy;
    };

    QCoro::Task<std::optional<ArtistRatingSyncResponse>>
    syncArtistRatingsAsync(std::vector<apple::ArtistRatingChange> operations,
                           std::vector<apple::ArtistRating> legacyRatings) override {
        sent.push_back(Sent{operations, legacyRatings});
        ++concurrent;
        maxConcurrent = std::max(maxConcurrent, concurrent);
        const auto leave = qScopeGuard([this]() { --concurrent; });
        if (gate) {
            // The request is on its way until the test opens the gate.
            const auto waiting = gate;
            (void)co_await waiting->waitAsync();
        }
        if (!answers.empty()) {
            std::optional<ArtistRatingSyncResponse> answer = answers.front();
            answers.pop_front();
            co_return answer;
        }
        if (fail) {
            co_return std::nullopt;
        }
        ArtistRatingSyncResponse answer;
        for (const apple::ArtistRating &rating : legacyRatings) {
            if (!snapshot.contains(rating.id)) {
                snapshot[rating.id] = static_cast<int>(rating.rating.value_or(0));
            }
        }
        for (const apple::ArtistRatingChange &change : operations) {
            if (ignored.contains(change.operationId)) {
                continue;
            }
            if (change.action == QStringLiteral("add")) {
                snapshot[change.artistId] = change.rating;
            } else {
                snapshot.erase(change.artistId);
            }
            answer.acknowledgedOperationIds.insert(change.operationId);
        }
        for (const auto &[id, value] : snapshot) {
            answer.ratings.push_back(apple::ArtistRating{id, value, QStringLiteral("us")});
        }
        co_return answer;
    }

    std::vector<Sent> sent;
    std::deque<std::optional<ArtistRatingSyncResponse>> answers;
    std::map<QString, int> snapshot;
    QSet<QString> ignored;
    bool fail = false;
    std::shared_ptr<utils::SharedCompletion<bool>> gate;
    int concurrent = 0;
    int maxConcurrent = 0;
};

// An album of the loopback catalogue.
inline nlohmann::ordered_json artistProviderAlbum(const char *id, const char *name) {
    return {
        {"id", id}, {"type", "albums"}, {"attributes", {{"name", name}, {"genreNames", {"Pop"}}}}};
}

// The loopback music API's artists in the storefronts "us" and "ru": details,
// batches and summaries by id, album pages by offset. Every request but the
// album pages hangs while `hold` is set.
class ArtistProviderFixture : public services::network::ApisServicesFixture {
protected:
    ArtistProviderFixture() {
        for (const char *storefront : {"us", "ru"}) {
            const QString sf = QString::fromLatin1(storefront);
            server.route(QStringLiteral("/v1/catalog/") + sf + QStringLiteral("/artists"),
                         [this, sf](const test::ScriptedRequest &request) {
                             return answerArtists(sf, request);
                         });
        }
        open();
    }

    void open() {
        provider.reset();
        repository.reset();
        if (artistDb) {
            test::runTask(artistDb->close());
            test::runTask(ratingDb->close());
        }
        artistDb = std::make_unique<cache::ArtistDriftManager>(folder.path(), scheduler);
        ratingDb = std::make_unique<cache::ArtistRatingDriftManager>(folder.path(), scheduler);
        repository = std::make_unique<ArtistRepository>(
            *artistDb, *ratingDb, [this]() { return auth.storefront; }, logger,
            [this]() -> QCoro::Task<std::optional<QString>> {
                std::optional<QString> current = userId;
                co_return current;
            });
        provider =
            std::make_unique<ArtistProvider>(*repository, store, *catalog, backend, auth, logger);
    }

    // Cache writes and syncs started by a test land before the fixture goes.
    void TearDown() override { settle(); }

    // Lets started writes and syncs land, then reopens on the same files.
    void restart() {
        settle();
        open();
    }

    void settle() {
        ASSERT_TRUE(test::pumpAdvancingUntil(
            [this]() {
                return repository->artistCacheWritesInFlight() == 0 &&
                       provider->ratingChangesInFlight() == 0 && provider->detachedSyncs() == 0 &&
                       !provider->isSyncing();
            },
            scheduler));
    }

    // Runs `task` while the virtual clock moves on a millisecond a turn.
    template <typename T>
    T drive(QCoro::Task<T> task) {
        return test::runTaskAdvancing(std::move(task), scheduler);
    }

    // An artist with `albums` on its first page and further pages by offset;
    // a page's next link is given with it ("" for none).
    void addArtist(const QString &storefront, const QString &id,
                   std::vector<nlohmann::ordered_json> albums, QString next = {},
                   bool withViews = true) {
        nlohmann::ordered_json albumData = nlohmann::ordered_json::array();
        for (const auto &album : albums) {
            albumData.push_back(album);
        }
        nlohmann::ordered_json relationship = {{"data", albumData}};
        if (!next.isEmpty()) {
            relationship["next"] = next.toStdString();
        }
        nlohmann::ordered_json artist = {
            {"id", id.toStdString()},
            {"type", "artists"},
            {"attributes", {{"name", ("Artist " + id).toStdString()}, {"genreNames", {"Pop"}}}},
            {"relationships", {{"albums", relationship}}}};
        catalogue[storefront][id] = artist;
        if (withViews) {
            artist["views"] = {{"top-songs", {{"data", nlohmann::ordered_json::array()}}}};
        }
        const QString base =
            QStringLiteral("/v1/catalog/") + storefront + QStringLiteral("/artists/") + id;
        server.route(base, [this, artist](const test::ScriptedRequest &) {
            ++detailRequests;
            const nlohmann::ordered_json body = {{"data", {artist}}};
            return reply(body);
        });
        server.route(base + QStringLiteral("/albums"), [this, storefront,
                                                        id](const test::ScriptedRequest &request) {
            const QString offset =
                services::network::apisQueryOf(request).queryItemValue(QStringLiteral("offset"));
            pageOffsets.push_back(id + u'@' + offset);
            if (holdPages) {
                ++pagesHeld;
                return test::ScriptedReply::hang();
            }
            if (failPages) {
                return test::ScriptedReply::json(500, R"({"errors":[]})");
            }
            const auto found = pages[storefront + u'/' + id].find(offset);
            if (found == pages[storefront + u'/' + id].end()) {
                return reply(nlohmann::ordered_json{{"data", nlohmann::ordered_json::array()}});
            }
            return reply(found->second);
        });
    }

    void addPage(const QString &storefront, const QString &id, const QString &offset,
                 std::vector<nlohmann::ordered_json> albums, QString next = {}) {
        nlohmann::ordered_json data = nlohmann::ordered_json::array();
        for (const auto &album : albums) {
            data.push_back(album);
        }
        nlohmann::ordered_json page = {{"data", data}};
        if (!next.isEmpty()) {
            page["next"] = next.toStdString();
        }
        pages[storefront + u'/' + id][offset] = page;
    }

    test::ScriptedReply reply(const nlohmann::ordered_json &body) {
        ++inFlight;
        maxInFlight = std::max(maxInFlight, inFlight);
        if (hold) {
            return test::ScriptedReply::hang();
        }
        --inFlight;
        return test::ScriptedReply::json(200, QByteArray::fromStdString(body.dump()));
    }

    test::ScriptedReply answerArtists(const QString &storefront,
                                      const test::ScriptedRequest &request) {
        const QUrlQuery query = services::network::apisQueryOf(request);
        const QStringList ids =
            query.queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded).split(u',');
        const bool summary = !query.hasQueryItem(QStringLiteral("include"));
        (summary ? summaryBatches : batches).push_back(static_cast<int>(ids.size()));
        nlohmann::ordered_json data = nlohmann::ordered_json::array();
        for (const QString &id : ids) {
            const auto found = catalogue[storefront].find(id);
            if (found == catalogue[storefront].end()) {
                continue;
            }
            if (summary) {
                nlohmann::ordered_json artist = found->second;
                artist.erase("relationships");
                data.push_back(artist);
            } else {
                data.push_back(found->second);
            }
        }
        return reply(nlohmann::ordered_json{{"data", data}});
    }

    static QStringList albumNames(const apple::Artist &artist) {
        QStringList names;
        if (artist.relationships && artist.relationships->albums) {
            for (const apple::Album &album : artist.relationships->albums->data) {
                names.push_back(album.attributes && album.attributes->name ? *album.attributes->name
                                                                           : QStringLiteral("?"));
            }
        }
        return names;
    }

    std::shared_ptr<services::network::CatalogAppleHttpsService> catalog =
        service<services::network::CatalogAppleHttpsService>("_catalogAppleHttpsService");
    QTemporaryDir folder;
    ArtistProviderTestAuth auth;
    services::network::ApisServicesTestLogger logger;
    ArtistStore store;
    ArtistProviderTestBackend backend;
    std::optional<QString> userId;
    std::unique_ptr<cache::DriftManager> artistDb;
    std::unique_ptr<cache::DriftManager> ratingDb;
    std::unique_ptr<ArtistRepository> repository;
    std::unique_ptr<ArtistProvider> provider;
    std::map<QString, std::map<QString, nlohmann::ordered_json>> catalogue;
    std::map<QString, std::map<QString, nlohmann::ordered_json>> pages;
    std::vector<int> batches;
    std::vector<int> summaryBatches;
    QStringList pageOffsets;
    int detailRequests = 0;
    int inFlight = 0;
    int maxInFlight = 0;
    bool hold = false;
    bool failPages = false;
    // Album pages hang while set.
    bool holdPages = false;
    int pagesHeld = 0;
};

} // namespace lirva::app::catalogue
