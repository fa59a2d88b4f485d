/*
 * Looks up a decoder by type name and runs it, turning a missing decoder or a ModelReadError into
 * ApiException 500; other exceptions pass through unchanged.
 */
#include "api/client/model_deserializer.h"

#include "api/client/api_exception.h"
#include "api/models/model_read_error.h"
#include "api/models/model_registry.h"
#include "utils/stack_trace.h"

namespace lirva::api::client {

std::optional<models::AnyModel> deserializeModel(std::string_view typeName,
                                                 const models::Json &value) {
    const models::ModelRegistry::Decoder decode = models::ModelRegistry::instance().find(typeName);
    if (decode == nullptr) {
        throw ApiException(500,
                           QStringLiteral("Could not find a suitable class for deserialization"));
    }
    try {
        // An empty optional is returned as it is, so callers must test the result as well as catch
        // ApiException.
        return decode(value);
    } catch (const models::ModelReadError &) {
        // current_exception() refers to the read error only inside this handler; the copy keeps it
        // alive as the inner exception.
        throw ApiException(500, QStringLiteral("Exception during deserialization."),
                           std::current_exception(), utils::StackTrace::current());
    }
}

} // namespace lirva::api::client
