// One imported playlist as the backend answers it. It reads or fails with
// the read error of a list entry that is no object; a read playlist keeps
// the raw description, its filtered description is no longer than the raw
// one, and its images are those of the answer.
#include "app/apple/common/resource_json.h"
#include "app/spotify_import/spotify_playlist_details.h"
#include "utils/base_exception.h"
#include "utils/bounded_json.h"

#include <QtCore/QtGlobal>

#include <cstdlib>
#include <string_view>

using lirva::app::apple::ResourceReadError;
using lirva::app::spotify_import::PlaylistSpotifyDetails;
using lirva::utils::Json;

namespace spotify_import_answers_fuzz {

void importAnswersRequire(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace spotify_import_answers_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace spotify_import_answers_fuzz;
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
        const std::optional<PlaylistSpotifyDetails> details =
            PlaylistSpotifyDetails::fromMap(value);
        if (!value.is_object()) {
            importAnswersRequire(!details);
            return 0;
        }
        importAnswersRequire(details.has_value());
        importAnswersRequire(details->description.has_value() ==
                             details->descriptionValue.has_value());
        if (details->description) {
            importAnswersRequire(details->description->size() <= details->descriptionValue->size());
        }
        if (value.contains("images") && value["images"].is_array()) {
            importAnswersRequire(details->images.size() == value["images"].size());
        }
    } catch (const ResourceReadError &) {
    }
    return 0;
}
