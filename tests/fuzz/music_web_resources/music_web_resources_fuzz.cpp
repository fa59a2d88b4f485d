// The input is read as a station answer, a songs answer and a settings
// file. Reading may refuse it, but only with the web API's own error; what
// it accepts must be safe to use: station ids of the catalogue form are not
// required of an answer, but every song has an id and a finite, positive
// duration when it has one, its previews are web addresses, and settings values may go into a
// header or a request path.
#include "host/platform/music_user_settings.h"
#include "host/platform/music_web_api.h"
#include "host/platform/music_web_resources.h"
#include "host/platform/player_error.h"
#include "tests/fuzz/support/fuzz_input.h"

#include <cmath>
#include <cstdlib>

namespace music_web_resources_fuzz {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool isWebApiRefusal(const lirva::host::platform::PlayerError &error) {
    return error.domain() == QLatin1String(lirva::host::platform::music_web_error::kDomain) &&
           error.code() == lirva::host::platform::music_web_error::kMalformedBody;
}

} // namespace music_web_resources_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace music_web_resources_fuzz;
    using namespace lirva::host::platform;
    const QByteArray bytes = lirva::fuzz::toBytes(data, size);

    try {
        if (const auto station = decodeStationResponse(bytes)) {
            require(!station->id.isEmpty());
        }
    } catch (const PlayerError &error) {
        require(isWebApiRefusal(error));
    }

    try {
        for (const Song &song : decodeSongsResponse(bytes)) {
            require(!song.id.isEmpty());
            if (song.durationSeconds) {
                require(std::isfinite(*song.durationSeconds) && *song.durationSeconds >= 0);
            }
            // The player opens these: never a local file.
            for (const Preview &preview : song.previews) {
                const QString scheme = QUrl(preview.url).scheme();
                require(scheme == QLatin1String("https") || scheme == QLatin1String("http"));
            }
        }
    } catch (const PlayerError &error) {
        require(isWebApiRefusal(error));
    }

    if (const auto settings = MusicUserSettingsFile::parse(bytes)) {
        if (settings->userToken) {
            require(isHeaderSafeToken(*settings->userToken));
        }
        if (settings->storefront) {
            require(isStorefrontCode(*settings->storefront) &&
                    *settings->storefront == settings->storefront->toLower());
        }
    }

    const QString text = lirva::fuzz::toText(data, size);
    if (isCatalogStationId(text)) {
        require(QUrl::toPercentEncoding(text) == text.toLatin1());
    }
    return 0;
}
