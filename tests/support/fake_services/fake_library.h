#pragma once

#include "tests/support/fake_services/fake_copy_on_write.h"
#include "tests/support/fake_services/fake_http_host.h"

#include <QtCore/QStringList>

#include <optional>

#include <nlohmann/json.hpp>

namespace lirva::test {

// The user's library at the music service and its charts, kept for the run:
// the library playlists ("libraryPlaylists" of the catalogue, each with its
// "_tracks" song ids), the folders, new playlists and appended tracks, and
// the charts of the storefront (the catalogue playlists marked "_chart").
class FakeLibrary {
public:
    // Reads the catalogue `catalog` holds now, whether shared or changed;
    // the library playlists are copied from it at the first request that
    // needs them.
    explicit FakeLibrary(const FakeCopyOnWrite<nlohmann::ordered_json> &catalog);

    // "v1/me/library/…" and "v1/catalog/<storefront>/charts"; none for any
    // other path.
    [[nodiscard]] std::optional<FakeHttpReply> music(const FakeHttpRequest &request,
                                                     const QStringList &parts);

private:
    [[nodiscard]] nlohmann::ordered_json playlistAnswer(const nlohmann::ordered_json &item) const;
    [[nodiscard]] nlohmann::ordered_json songsOf(const nlohmann::ordered_json &item) const;
    [[nodiscard]] FakeHttpReply charts(const FakeHttpRequest &request, const QString &storefront);

    [[nodiscard]] const nlohmann::ordered_json &catalog() const { return m_catalog.get(); }
    [[nodiscard]] nlohmann::ordered_json &playlists();

    const FakeCopyOnWrite<nlohmann::ordered_json> &m_catalog;
    std::optional<nlohmann::ordered_json> m_playlists;
    nlohmann::ordered_json m_folders = nlohmann::ordered_json::array();
    int m_made = 0;
};

// The imports and albums of import.json: "backend" arrays are appended to
// the backend's, "streaming" ones to the streaming service's, other keys
// added when missing.
void fakeMergeImportFixture(nlohmann::ordered_json &backend, nlohmann::ordered_json &streaming);

// A short link's page on the streaming host: "s/<code>" redirects to
// "s/<code>/page", which names the link's target in its "og:url" tag.
[[nodiscard]] std::optional<FakeHttpReply> fakeShortLink(const QStringList &parts,
                                                         const nlohmann::ordered_json &streaming,
                                                         const QString &authority);

} // namespace lirva::test
