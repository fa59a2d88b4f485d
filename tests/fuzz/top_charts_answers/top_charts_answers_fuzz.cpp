// A chart answer of the music service. It reads or fails with the read
// error of a part that has the wrong shape; a read answer has one chart per
// object of its "playlists" list, every chart's All list is its playlists
// with one tile in front (none for no playlists), and it writes back.
#include "app/apple/common/resource_json.h"
#include "app/charts/top_playlists.h"
#include "utils/base_exception.h"
#include "utils/bounded_json.h"

#include <QtCore/QtGlobal>

#include <cstdlib>
#include <string_view>

using lirva::app::apple::ResourceReadError;
using lirva::app::charts::TopPlaylistModel;
using lirva::app::charts::TopPlaylistsResponse;
using lirva::utils::Json;

namespace top_charts_answers_fuzz {

void chartAnswersRequire(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace top_charts_answers_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace top_charts_answers_fuzz;
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return true;
    }();
    (void)quiet;
    Json value;
    try {
        value = lirva::utils::BoundedJson::parse(
            std::string_view(reinterpret_cast<const char *>(data), size));
    } catch (const std::exception &) {
        return 0;
    }
    try {
        const std::optional<TopPlaylistsResponse> answer =
            TopPlaylistsResponse::fromJson(value, QStringLiteral("us"));
        if (value.is_null()) {
            chartAnswersRequire(!answer);
            return 0;
        }
        chartAnswersRequire(answer.has_value());
        if (!answer->results) {
            return 0;
        }
        const Json &results = value["results"];
        if (results.contains("playlists") && results["playlists"].is_array()) {
            chartAnswersRequire(answer->results->playlists.size() == results["playlists"].size());
        } else {
            chartAnswersRequire(answer->results->playlists.empty());
        }
        for (const auto &chart : answer->results->playlists) {
            TopPlaylistModel model;
            model.playlist = chart;
            const std::size_t loaded = model.count();
            const std::size_t shown =
                model.dataPlaylistsWithAll(QStringLiteral("All Top Playlists")).size();
            chartAnswersRequire(shown == (loaded == 0 ? 0 : loaded + 1));
            (void)chart.toJson().dump();
        }
    } catch (const ResourceReadError &) {
    } catch (const lirva::utils::BaseException &) {
    }
    return 0;
}
