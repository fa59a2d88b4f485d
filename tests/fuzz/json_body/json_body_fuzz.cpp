// An HTTP response body. The bounded reader must agree with the JSON
// library's own reader on every text within the bound (same value, or the
// same kind of error), refuse only texts nested deeper than the bound, and the
// body decoder must give what the bounded reader gives. A value read must
// write text that reads back to it.
#include "tests/fuzz/support/fuzz_input.h"
#include "utils/bounded_json.h"
#include "utils/json_sync.h"
#include "utils/transformer_json.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <cstdlib>
#include <exception>
#include <optional>
#include <string_view>

using lirva::utils::BoundedJson;
using lirva::utils::Json;
using lirva::utils::JsonSync;
using lirva::utils::JsonTooDeepError;
using lirva::utils::TransformerJson;

namespace json_body_fuzz {

enum class JsonBodyOutcome {
    Value,
    TooDeep,
    ParseError,
    OutOfRange,
    OtherError
};

template <class Read>
JsonBodyOutcome jsonBodyOutcome(Read read, Json &value) {
    try {
        value = read();
        return JsonBodyOutcome::Value;
    } catch (const JsonTooDeepError &) {
        return JsonBodyOutcome::TooDeep;
    } catch (const Json::parse_error &) {
        return JsonBodyOutcome::ParseError;
    } catch (const Json::out_of_range &) {
        return JsonBodyOutcome::OutOfRange;
    } catch (const Json::exception &) {
        return JsonBodyOutcome::OtherError;
    }
}

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace json_body_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace json_body_fuzz;
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return true;
    }();
    (void)quiet;
    const QByteArray body = lirva::fuzz::toBytes(data, size);
    const std::string_view text(body.constData(), static_cast<std::size_t>(body.size()));

    Json bounded;
    const JsonBodyOutcome boundedOutcome =
        jsonBodyOutcome([text] { return BoundedJson::parse(text); }, bounded);
    Json unbounded;
    const JsonBodyOutcome unboundedOutcome =
        jsonBodyOutcome([text] { return Json::parse(text); }, unbounded);
    require(boundedOutcome != JsonBodyOutcome::OtherError);
    if (boundedOutcome == JsonBodyOutcome::TooDeep) {
        // Only text that really nests past the bound, whether or not the
        // rest of it would have read.
        require(unboundedOutcome != JsonBodyOutcome::Value || BoundedJson::exceedsDepth(unbounded));
    } else {
        require(boundedOutcome == unboundedOutcome);
        if (boundedOutcome == JsonBodyOutcome::Value) {
            require(!BoundedJson::exceedsDepth(bounded));
            require(bounded == unbounded);
            require(JsonSync::decode(JsonSync::encodeBytes(bounded)) == bounded ||
                    bounded.is_null());
        }
    }

    // The body decoder: the same reading, apart from its own shortcuts.
    Json decoded;
    const JsonBodyOutcome decodedOutcome =
        jsonBodyOutcome([&body] { return TransformerJson::decodeStatic(body); }, decoded);
    if (body.isEmpty() || body == "null" || body.startsWith("<?xml")) {
        require(decodedOutcome == JsonBodyOutcome::Value && decoded.is_null());
    } else {
        require(decodedOutcome == boundedOutcome);
        require(decodedOutcome != JsonBodyOutcome::Value || decoded == bounded);
    }
    require(TransformerJson::decodesOnWorker(body) ==
            (QString::fromUtf8(body).size() >= TransformerJson::kWorkerThreshold));
    return 0;
}
