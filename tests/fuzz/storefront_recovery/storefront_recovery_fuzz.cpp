// Any bytes as the details of the host's "queue_prepare_failed" error (and
// the first line as the account's storefront). A diagnosis names a known
// store with a non-empty name, says a mismatch only for an all-digit region
// that is not the account's, and its store link carries the store's id.
#include "app/playback/apple_music_storefront_recovery.h"
#include "toolkit/method_call.h"
#include "utils/bounded_json.h"

#include <cstdlib>

namespace storefront_recovery_fuzz {

using lirva::app::playback::AppleMusicStorefrontRecovery;
using lirva::app::playback::StorefrontIdentity;
using lirva::utils::Json;

void run(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qsizetype cut = bytes.indexOf('\n');
    const QString account = QString::fromUtf8(cut < 0 ? QByteArray("us") : bytes.left(cut));
    Json value;
    try {
        value = lirva::utils::BoundedJson::parse(cut < 0 ? bytes : bytes.mid(cut + 1));
    } catch (const std::exception &) {
        return;
    }
    const auto error = std::make_exception_ptr(lirva::toolkit::PlatformException(
        QStringLiteral("queue_prepare_failed"), QStringLiteral("prepare failed"), value));
    const auto diagnosis =
        AppleMusicStorefrontRecovery::fromError(error, StorefrontIdentity{account, {}});
    if (!diagnosis) {
        return;
    }
    if (diagnosis->displayName.isEmpty() ||
        AppleMusicStorefrontRecovery::storeIdOf(diagnosis->code) != diagnosis->storeId) {
        std::abort();
    }
    if (!diagnosis->restoreStoreUri().toString().contains(diagnosis->storeId)) {
        std::abort();
    }
    if (diagnosis->mismatch) {
        const auto reported = value.find("appStorefrontIdentifier");
        if (reported == value.end()) {
            std::abort();
        }
    }
}

} // namespace storefront_recovery_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    storefront_recovery_fuzz::run(data, size);
    return 0;
}
