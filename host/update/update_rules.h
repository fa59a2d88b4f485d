#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace lirva::host::update {

// The host configuration keys of the updater.
inline constexpr auto kPublicKeyKey = "SUPublicEDKey";
inline constexpr auto kFeedUrlKey = "SUFeedURL";

// Standard base64 with padding, nothing else allowed (no white space, no
// URL alphabet). None when the text is not exactly that.
[[nodiscard]] std::optional<QByteArray> decodeStrictBase64(const QString &text);

// Whether this copy may update itself: no store receipt, a configuration
// with a 32-byte Ed25519 public key in base64 and the feed address equal to
// the one this build expects (letter case and trailing slash included).
[[nodiscard]] bool isEligible(const QVariantMap &info, bool hasStoreReceipt,
                              const QString &expectedFeedUrl);

// Orders two dotted versions ("1.10.2" after "1.9"); missing parts count as
// zero, a non-numeric part compares as text. Negative, zero or positive.
[[nodiscard]] int compareVersions(const QString &left, const QString &right);

// Whether `signature` (64 bytes) is the Ed25519 signature of `message`
// under `publicKey` (32 bytes). Anything malformed is false.
[[nodiscard]] bool verifyEd25519(const QByteArray &publicKey, const QByteArray &message,
                                 const QByteArray &signature);

} // namespace lirva::host::update
