// A failed reply's body. Whatever the server sends, the parser must give an
// HttpsException (never fail itself), carry a server error only for a JSON
// object, and the server error's text and JSON forms must be writable.
#include "app/services/network/https/https_exception.h"
#include "app/services/network/https/transport_error.h"
#include "tests/fuzz/support/fuzz_input.h"
#include "utils/json_sync.h"

#include <cstdlib>
#include <exception>

using lirva::app::services::network::HttpResponse;
using lirva::app::services::network::HttpsException;
using lirva::app::services::network::HttpsExceptionParser;
using lirva::app::services::network::RequestOptions;
using lirva::app::services::network::ServerException;
using lirva::app::services::network::TransportError;
using lirva::app::services::network::TransportErrorKind;
using lirva::utils::Json;
using lirva::utils::JsonSync;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes = lirva::fuzz::toBytes(data, size);
    HttpResponse response;
    response.statusCode = 400;
    try {
        const Json value = JsonSync::decode(bytes);
        if (!value.is_null()) {
            response.body = value;
        }
    } catch (const Json::exception &) {
        // What the client does with an error page that is not JSON.
        response.body = QString::fromUtf8(bytes);
    }
    const TransportError error(TransportErrorKind::badResponse, RequestOptions{}, response,
                               QStringLiteral("fuzz"));
    const HttpsExceptionParser parser;
    const std::exception_ptr parsed = parser.parseError(std::make_exception_ptr(error));
    if (!parsed) {
        std::abort();
    }
    try {
        std::rethrow_exception(parsed);
    } catch (const HttpsException &mapped) {
        const Json *body = response.json();
        if (mapped.serverException() && (body == nullptr || !body->is_object())) {
            std::abort();
        }
        if (mapped.serverException()) {
            (void)mapped.serverException()->toString();
            (void)JsonSync::decode(mapped.serverException()->toJson());
        }
        if (mapped.underlinedClientError() == nullptr) {
            std::abort();
        }
        (void)mapped.message().value();
    } catch (...) {
        std::abort();
    }
    return 0;
}
