// A link that reached the app. Reading it as the sign-in callback either
// gives a credential with the expected state and a code, or fails with an
// AppleSignInException; nothing else may happen.
#include "app/auth/lirva/apple_sign_in_web_flow.h"
#include "tests/fuzz/support/fuzz_input.h"

#include <cstdlib>

using lirva::app::auth::lirva::AppleIdCredential;
using lirva::app::auth::lirva::AppleSignInException;
using lirva::app::auth::lirva::AppleSignInWebFlow;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString text = QString::fromUtf8(lirva::fuzz::toBytes(data, size));
    const QString state = QStringLiteral("lirva_dmg.fuzz-state");
    const QUrl link(text);
    try {
        const AppleIdCredential credential =
            AppleSignInWebFlow::credentialFromCallback(state, link);
        if (credential.state != state || credential.authorizationCode.isEmpty() ||
            !AppleSignInWebFlow::isCallback(link)) {
            std::abort();
        }
    } catch (const AppleSignInException &) {
    } catch (...) {
        std::abort();
    }
    return 0;
}
