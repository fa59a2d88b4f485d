// A token as the backend may send it. Reading its claims either gives a JSON
// object or fails with JwtFormatError; the usability check never fails, and
// a usable token always has readable claims with an integer "exp".
#include "app/auth/common/jwt.h"
#include "tests/fuzz/support/fuzz_input.h"

#include <cstdlib>

using lirva::app::auth::ApiOld;
using lirva::app::auth::Jwt;
using lirva::app::auth::JwtFormatError;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString token = QString::fromUtf8(lirva::fuzz::toBytes(data, size));
    bool parsed = false;
    try {
        const lirva::utils::Json claims = Jwt::parse(token);
        if (!claims.is_object()) {
            std::abort();
        }
        (void)Jwt::hasNonEmptyClaim(claims, "UserId");
        parsed = true;
    } catch (const JwtFormatError &) {
    } catch (...) {
        std::abort();
    }
    if (ApiOld::isUsableToken(token, 1'700'000'000) && !parsed) {
        std::abort();
    }
    return 0;
}
