// One answer of the streaming service's Web API, or a pasted album link. The
// first byte picks the model; the rest is JSON text read as the network layer
// reads it. Every model must read or fail with its read error; a read album
// keeps its first track page, a read page its items and offsets, limits and
// totals that are counts of tracks (0 .. 10^9). As a link, the rest must
// give an id that holds no query, fragment or further path when it names an
// album page, and the text unchanged otherwise.
#include "app/apple/common/resource_json.h"
#include "app/services/network/https/apis/spotify_https_services.h"
#include "app/services/network/https/apis/spotify_models.h"
#include "tests/fuzz/support/fuzz_input.h"
#include "utils/base_exception.h"
#include "utils/bounded_json.h"

#include <QtCore/QtGlobal>

#include <cstdlib>
#include <string_view>

using lirva::app::apple::ResourceReadError;
using lirva::app::services::network::AlbumSpotifyHttpsService;
using lirva::utils::Json;
namespace spotify = lirva::app::services::network::spotify;

namespace streaming_web_answers_fuzz {

void streamingAnswersRequire(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void streamingAnswersRead(int kind, const Json &value) {
    try {
        switch (kind) {
        case 0:
            if (const auto album = spotify::AlbumSpotify::fromMap(value)) {
                streamingAnswersRequire(!value.contains("tracks") || !value["tracks"].is_object() ||
                                        album->tracks != nullptr);
            }
            break;
        case 1:
            if (const auto page = spotify::TracksSpotify::fromMap(value)) {
                streamingAnswersRequire(!value.contains("items") || !value["items"].is_array() ||
                                        page->items.size() == value["items"].size());
                // The next page's offset is this one's plus its items: the
                // sum must stay far inside qint64 for any page that reads.
                for (const std::optional<qint64> &count :
                     {page->offset, page->limit, page->total}) {
                    streamingAnswersRequire(!count ||
                                            (*count >= 0 && *count <= spotify::kMaxPageCount));
                }
            }
            break;
        default:
            if (const auto tracks = spotify::TracksResponseSpotify::fromMap(value)) {
                // Null entries (ids the service does not know) are left out.
                std::size_t present = 0;
                if (value.contains("tracks") && value["tracks"].is_array()) {
                    for (const Json &entry : value["tracks"]) {
                        present += entry.is_null() ? 0 : 1;
                    }
                }
                streamingAnswersRequire(!value.contains("tracks") || !value["tracks"].is_array() ||
                                        tracks->tracks.size() == present);
            }
            break;
        }
    } catch (const ResourceReadError &) {
    }
}

void streamingAnswersLink(const QString &text) {
    const QString id = AlbumSpotifyHttpsService::albumIdFrom(text);
    if (!text.contains(QStringLiteral("open.spotify.com/album/"))) {
        streamingAnswersRequire(id == text);
        return;
    }
    streamingAnswersRequire(!id.contains(QLatin1Char('?')) && !id.contains(QLatin1Char('#')) &&
                            !id.contains(QLatin1Char('/')) && text.contains(id));
}

} // namespace streaming_web_answers_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace streaming_web_answers_fuzz;
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return true;
    }();
    (void)quiet;
    if (size == 0) {
        return 0;
    }
    const int kind = data[0] % 4;
    if (kind == 3) {
        streamingAnswersLink(lirva::fuzz::toText(data + 1, size - 1));
        return 0;
    }
    Json value;
    try {
        value = lirva::utils::BoundedJson::parse(
            std::string_view(reinterpret_cast<const char *>(data + 1), size - 1));
    } catch (const std::exception &) {
        return 0;
    }
    streamingAnswersRead(kind, value);
    return 0;
}
