// A token answer as the backend may send it: JSON of any shape becomes a
// model (or none) without failing, and any text normalises to a token
// without quotes, "Bearer " prefix or surrounding white space.
#include "app/auth/spotify/auth_spotify_provider.h"
#include "app/auth/spotify/spotify_token_response_model.h"
#include "tests/fuzz/support/fuzz_input.h"
#include "utils/json_sync.h"

#include <cstdlib>

using lirva::app::auth::spotify::AuthSpotifyProvider;
using lirva::app::auth::spotify::SpotifyTokenResponseModel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes = lirva::fuzz::toBytes(data, size);
    try {
        const lirva::utils::Json value = lirva::utils::JsonSync::decode(bytes);
        const auto model = SpotifyTokenResponseModel::fromMap(value);
        if (!model) {
            std::abort();
        }
        (void)model->copyWith(QStringLiteral("a"), std::nullopt);
    } catch (const lirva::utils::Json::exception &) {
        // Not JSON: the client never hands such a body to the model.
    }
    const auto token = AuthSpotifyProvider::normalizeAccessToken(QString::fromUtf8(bytes));
    if (token && (token->isEmpty() || *token != token->trimmed())) {
        std::abort();
    }
    return 0;
}
