// A backend answer decoded by type name. The input is a type name, a line
// break and JSON text ("ShareLink\n{...}"); when the first line is no known
// name, the first byte picks one of the sorted names and the rest is the text.
// The text is read as the network layer reads it (bounded nesting); a text
// that does not read is no answer at all. Every model must then either decode
// or fail with ModelReadError, and a decoded model must write JSON that reads
// back to a model writing the same JSON (a local date-time is written in UTC,
// so the models themselves may differ in that one flag).
#include "api/models/model_read_error.h"
#include "api/models/model_registry.h"
#include "tests/fuzz/support/fuzz_input.h"
#include "utils/bounded_json.h"

#include <QtCore/QtGlobal>

#include <cstdlib>
#include <string_view>
#include <vector>

using lirva::api::models::AnyModel;
using lirva::api::models::Json;
using lirva::api::models::ModelReadError;
using lirva::api::models::ModelRegistry;

namespace model_decode_fuzz {

struct ModelDecodeInput {
    std::string_view typeName;
    std::string_view text;
};

ModelDecodeInput modelDecodeInput(std::string_view bytes) {
    const ModelRegistry &registry = ModelRegistry::instance();
    const auto lineEnd = bytes.find('\n');
    if (lineEnd != std::string_view::npos) {
        const std::string_view name = bytes.substr(0, lineEnd);
        if (registry.find(name) != nullptr) {
            return {name, bytes.substr(lineEnd + 1)};
        }
    }
    static const std::vector<std::string_view> names = registry.typeNames();
    const auto pick = static_cast<unsigned char>(bytes.front()) % names.size();
    return {names[pick], bytes.substr(1)};
}

} // namespace model_decode_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace model_decode_fuzz;
    // Cast mismatches are logged; thousands a second would only be noise.
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return true;
    }();
    (void)quiet;
    if (size == 0) {
        return 0;
    }
    const ModelDecodeInput input =
        modelDecodeInput(std::string_view(reinterpret_cast<const char *>(data), size));
    Json value;
    try {
        value = lirva::utils::BoundedJson::parse(input.text);
    } catch (const Json::exception &) {
        return 0;
    }
    const ModelRegistry::Decoder decode = ModelRegistry::instance().find(input.typeName);
    std::optional<AnyModel> model;
    try {
        model = decode(value);
    } catch (const ModelReadError &) {
        return 0;
    }
    if (!model) {
        return 0;
    }
    const Json written = model->toJson();
    (void)model->toString();
    std::optional<AnyModel> again;
    try {
        again = decode(written);
    } catch (const ModelReadError &) {
        std::abort(); // what was written must read
    }
    if (!again || again->toJson() != written) {
        std::abort();
    }
    return 0;
}
