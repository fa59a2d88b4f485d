/*
 * Builds the chain the library tests run on: database, repository, provider and store, each made
 * with a reference to the one before. The JSON helpers shape playlists like the service's answers,
 * and the fixture puts them on the list route of the scripted server. Every hit on that route
 * raises one shared counter, which is how a test tells a cached read from a request.
 */
#pragma once

#include "app/library/library_provider.h"
#include "app/library/library_store.h"
#include "app/services/network/https/apis/library_apple_https_service.h"
#include "cache/feature_databases.h"
#include "tests/app/services/network/https/apis/apis_services_test_support.h"
#include "utils/json_sync.h"

#include <QtCore/QTemporaryDir>

namespace lirva::app::library {

using test::ScriptedReply;
using test::ScriptedRequest;

class LibraryTestStorefront final : public services::cache_base::SelectedStorefront {
public:
    [[nodiscard]] QString selectedStorefrontId() const override { return QStringLiteral("us"); }
};

// One library playlist as the service lists it.
inline utils::Json libraryTestPlaylist(const std::string &id, const std::string &name,
                                       const std::optional<std::string> &added, bool canEdit) {
    utils::Json attributes = {{"name", name}, {"canEdit", canEdit}};
    // An undated playlist has no dateAdded key at all, rather than a null one.
    if (added) {
        attributes["dateAdded"] = *added;
    }
    return utils::Json{{"id", id}, {"type", "library-playlists"}, {"attributes", attributes}};
}

inline QByteArray libraryTestData(const utils::Json &items) {
    return utils::JsonSync::encodeBytes(utils::Json{{"data", items}});
}

// The library services over the loopback music API and a real
// "libraryPlaylist" database in a temporary folder.
class LibraryFixture : public services::network::ApisServicesFixture {
protected:
    LibraryFixture() {
        // The order matters, because each object is built from a reference to an earlier one.
        db = std::make_unique<cache::LibraryPlaylistDriftManager>(folder.path(), scheduler);
        repository = std::make_unique<LibraryRepository>(*db, storefront);
        provider = std::make_unique<LibraryProvider>(*service, *repository);
        store = std::make_unique<LibraryStore>(*db, *provider);
    }
    ~LibraryFixture() override {
        // The store uses the database, so it goes first. The close is then run to its end here,
        // while the scheduler of the base fixture still exists.
        store.reset();
        test::runTask(db->close());
    }

    // The library list answers these playlists, counting the requests.
    void serveLibrary(const utils::Json &items) {
        // The handler keeps its own copy of the items, because it answers long after the caller's
        // argument is gone.
        server.route(QStringLiteral("/v1/me/library/playlists"),
                     [this, items](const ScriptedRequest &) {
                         ++listRequests;
                         return ScriptedReply::json(200, libraryTestData(items));
                     });
    }
    void failLibrary(int status) {
        server.route(QStringLiteral("/v1/me/library/playlists"),
                     [this, status](const ScriptedRequest &) {
                         // Failed answers count as requests too.
                         ++listRequests;
                         return ScriptedReply::json(status, R"({"errors": []})");
                     });
    }

    // Waits for the writes already started: the database runs its jobs in
    // order, so a read queued now ends after them.
    void pumpCache() { (void)test::runTask(db->getStringItemAsync(QStringLiteral("_"))); }

    // The result is empty both without a list and with an empty one, so a test that must tell them
    // apart looks at current().
    [[nodiscard]] QStringList ids() const {
        QStringList list;
        if (store->current()) {
            for (const LibraryPlaylist &playlist : *store->current()) {
                list.push_back(playlist.id);
            }
        }
        return list;
    }

    // Declared first and so destroyed last: the folder is removed only after the database object
    // in it is gone.
    QTemporaryDir folder;
    LibraryTestStorefront storefront;
    // This initializer runs before the constructor body, which dereferences the service to build
    // the provider.
    std::shared_ptr<services::network::LibraryAppleHttpsService> service =
        container.get<services::network::LibraryAppleHttpsService>(
            QStringLiteral("_libraryAppleHttpsService"));
    std::unique_ptr<cache::DriftManager> db;
    std::unique_ptr<LibraryRepository> repository;
    std::unique_ptr<LibraryProvider> provider;
    std::unique_ptr<LibraryStore> store;
    int listRequests = 0;
};

} // namespace lirva::app::library
