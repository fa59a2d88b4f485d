// A legacy backend answer. The input is a JSON body, read as the body decoder
// reads it; every reader of the facade must then give a value or fail with
// its own LirvaAnswerError, and never with anything else.
#include "app/services/common/lirva/lirva_answers.h"
#include "utils/bounded_json.h"

#include <QtCore/QtGlobal>

#include <cstdint>
#include <cstdlib>
#include <string_view>

using lirva::app::services::common::lirva::LirvaAnswerError;
using lirva::utils::BoundedJson;
using lirva::utils::Json;

namespace lirva_answers_fuzz {

template <class Read>
void lirvaAnswersRead(Read read) {
    try {
        (void)read();
    } catch (const LirvaAnswerError &) {
    }
}

} // namespace lirva_answers_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace lirva_answers_fuzz;
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return true;
    }();
    (void)quiet;
    Json answer;
    try {
        answer = BoundedJson::parse(std::string_view(reinterpret_cast<const char *>(data), size));
    } catch (const std::exception &) {
        // Not a body the decoder hands on.
        return 0;
    }
    namespace l = lirva::app::services::common::lirva;
    const auto recents = l::parseRecentSongResponse(answer);
    if (!answer.is_array() && !recents.empty()) {
        std::abort();
    }
    lirvaAnswersRead([&answer] { return l::parseRatingSongsResponse(answer); });
    lirvaAnswersRead([&answer] { return l::parseRecentAlbumsResponse(answer); });
    lirvaAnswersRead([&answer] { return l::parseRecentPlaylistsResponse(answer); });
    (void)l::parseFavoritePlaylistsResponse(answer);
    (void)l::parseNotificationsResponse(answer);
    (void)l::parsePlaylistCheckResponse(answer);
    return 0;
}
