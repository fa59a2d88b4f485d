// Any bytes as the body of a failed relationship call, under a few statuses.
// Reading the code never fails, and there is always a sentence in each
// language, the two never the same.
#include "api/client/api_exception.h"
#include "app/share_link/relationships/relationship_texts.h"
#include "tests/fuzz/support/fuzz_input.h"

#include <cstdlib>
#include <exception>

using lirva::api::client::ApiException;
using lirva::app::share_link::relationships::relationshipErrorCode;
using lirva::app::share_link::relationships::relationshipErrorMessage;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString body = lirva::fuzz::toText(data, size);
    for (const qint64 status : {400, 403, 404, 409, 500}) {
        const std::exception_ptr error = std::make_exception_ptr(ApiException(status, body));
        try {
            (void)relationshipErrorCode(error);
            const QString english = relationshipErrorMessage(error, QStringLiteral("en"));
            const QString russian = relationshipErrorMessage(error, QStringLiteral("ru"));
            if (english.isEmpty() || russian.isEmpty() || english == russian) {
                std::abort();
            }
        } catch (...) {
            std::abort();
        }
    }
    return 0;
}
