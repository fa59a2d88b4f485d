/*
 * Gives playlist tests a merged JSON catalogue and a fixture that serves it from a local server to
 * the real fetching, caching and providing classes. The constructor builds the catalogue,
 * registers the routes that answer from it, and then opens the database, the repository on top of
 * it and the provider on top of both. Requests reach the handler by path and are answered from the
 * fixture's own catalogue. Closing runs the chain backwards once pending writes have landed, and
 * the folder outlives it, so a test can close and open again on the same stored data.
 */
#pragma once

#include "app/auth/common/auth_store_reader.h"
#include "app/catalogue/playlist_catalog_source.h"
#include "app/catalogue/playlist_detail_bloc.h"
#include "app/catalogue/playlist_detail_provider.h"
#include "app/catalogue/playlist_detail_repository.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"
#include "cache/feature_databases.h"
#include "tests/app/services/network/https/apis/apis_services_test_support.h"
#include "tests/support/fake_services/fake_generated_catalog.h"
#include "tests/support/fake_services/fake_playlists.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <nlohmann/json.hpp>

namespace lirva::app::core::playlist {

// The fakes' catalogue with the playlist fixture: a 1,234-track playlist, a
// personal mix, shared playlists and their owners; artwork names only.
inline nlohmann::ordered_json playlistTestCatalogue() {
    // With the variable unset the root is empty, and the fixture paths start at "/tests".
    const QString root = QString::fromLocal8Bit(qgetenv("LIRVA_SOURCE_ROOT"));
    const auto read = [&root](const char *path) {
        QFile file(root + QStringLiteral("/tests/support/fake_services/fixtures/") +
                   QString::fromLatin1(path));
        // A fixture that cannot be opened counts as an empty object, so it adds nothing to the
        // merge. Malformed JSON is different: the parse below throws.
        if (!file.open(QIODevice::ReadOnly)) {
            return nlohmann::ordered_json::object();
        }
        QByteArray text = file.readAll();
        // Replaced in the raw text, before parsing, so the placeholder is found at whatever depth
        // it occurs.
        text.replace("{artwork}", "test://artwork");
        return nlohmann::ordered_json::parse(text.toStdString());
    };
    nlohmann::ordered_json catalogue = read("music_catalog.json");
    for (const char *extra : {"catalog/artist.json", "catalog/playlist.json"}) {
        // Kept in a named variable because items() only refers to the object; iterating over a
        // temporary would dangle.
        const nlohmann::ordered_json additions = read(extra);
        for (const auto &[key, value] : additions.items()) {
            // Arrays under a known key are appended to, duplicates included: 2 playlists plus 3
            // more give 5. Other values replace what an earlier file set.
            if (value.is_array() && catalogue.contains(key)) {
                for (const auto &item : value) {
                    catalogue[key].push_back(item);
                }
            } else {
                catalogue[key] = value;
            }
        }
    }
    // Both expansions run after the merge, so they also see the entries of the two extra files.
    test::fakeExpandGeneratedAlbums(catalogue);
    test::fakeExpandPlaylistTracks(catalogue);
    return catalogue;
}

class PlaylistTestAuth final : public auth::AuthStoreReader {
public:
    [[nodiscard]] std::optional<QString> getUserToken() const override { return std::nullopt; }
    // The same storefront is written into the routes and the repository's callback below; change
    // them together.
    [[nodiscard]] QString storeFront() const override { return QStringLiteral("us"); }
};

// The real provider, source and six-day cache over a loopback catalogue
// that pages playlists as the service does (100 tracks, then "next").
class PlaylistServicesFixture : public app::services::network::ApisServicesFixture {
protected:
    static constexpr const char *kLong = "pl.fake000000000000000000001234";
    static constexpr const char *kMix = "pl.pm-fake0000000000000000000mix";

    PlaylistServicesFixture() {
        playlistAnswer = [this](const test::ScriptedRequest &request) {
            test::FakeHttpRequest fake;
            fake.method = request.method;
            fake.path = request.path;
            fake.query = app::services::network::apisQueryOf(request);
            // "/v1/catalog/us/playlists/x/tracks" is passed on as six parts, the leading slash
            // leaving no empty one. The catalogue is read at request time, so a test's later edits
            // show in the answers.
            const std::optional<nlohmann::ordered_json> answer =
                test::fakePlaylistMusic(fake, fake.path.split(u'/', Qt::SkipEmptyParts), catalogue);
            if (!answer) {
                return test::ScriptedReply::json(404, R"({"errors": [{"status": "404"}]})");
            }
            return test::ScriptedReply::json(200, QByteArray::fromStdString(answer->dump()));
        };
        // The routes get this copy: assigning playlistAnswer later does not change them.
        const test::ScriptedHandler handler = playlistAnswer;
        server.route(QStringLiteral("/v1/catalog/us/playlists"), handler);
        for (const auto &playlist : catalogue["playlists"]) {
            const QString id = QString::fromStdString(playlist.value("id", std::string()));
            server.route(QStringLiteral("/v1/catalog/us/playlists/") + id, handler);
            server.route(QStringLiteral("/v1/catalog/us/playlists/") + id +
                             QStringLiteral("/tracks"),
                         handler);
        }
        open();
    }

    ~PlaylistServicesFixture() override { close(); }

    // Call close() before opening again: the assignment to db destroys the former database while
    // the old repository still refers to it.
    void open() {
        db = std::make_unique<cache::PlaylistDetailDriftManager>(folder.path(), scheduler);
        repository = std::make_unique<catalogue::PlaylistDetailRepository>(
            *db, [] { return QStringLiteral("us"); }, logger);
        provider =
            std::make_unique<catalogue::PlaylistDetailProvider>(*repository, source, auth, logger);
    }

    // Users go before what they use, and the database is closed only after its writes are done. A
    // second call does nothing, which lets the destructor follow a test that has already closed.
    void close() {
        settle();
        provider.reset();
        repository.reset();
        if (db) {
            test::runTask(db->close());
            db.reset();
        }
    }

    // Runs until every write of the cache has landed.
    void settle() {
        if (!repository) {
            return;
        }
        test::pumpAdvancingUntil([this]() { return repository->writesInFlight() == 0; }, scheduler);
    }

    [[nodiscard]] int requests(const QString &id, bool tracks = false) const {
        return server.requestCount(QStringLiteral("/v1/catalog/us/playlists/") + id +
                                   (tracks ? QStringLiteral("/tracks") : QString()));
    }

    nlohmann::ordered_json catalogue = playlistTestCatalogue();
    // How the catalogue answers a playlist request, for routes that do more.
    test::ScriptedHandler playlistAnswer;
    std::shared_ptr<app::services::network::CatalogAppleHttpsService> catalog =
        service<app::services::network::CatalogAppleHttpsService>("_catalogAppleHttpsService");
    catalogue::CatalogPlaylistSource source{*catalog};
    QTemporaryDir folder;
    PlaylistTestAuth auth;
    app::services::network::ApisServicesTestLogger logger;
    // Declared in the order of dependence, so that destruction runs from the provider down to the
    // database.
    std::unique_ptr<cache::DriftManager> db;
    std::unique_ptr<catalogue::PlaylistDetailRepository> repository;
    std::unique_ptr<catalogue::PlaylistDetailProvider> provider;
};

} // namespace lirva::app::core::playlist
