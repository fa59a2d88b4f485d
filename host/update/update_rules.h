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
// URL alphabet), in its one canonical spelling: the bits a padded last
// group does not use are zero ("QQ==" is read, "QR==" is not). None when
// the text is not exactly that.
[[nodiscard]] std::optional<QByteArray> decodeStrictBase64(const QString &text);

// Whether this copy may update itself: no store receipt, a configuration
// with a 32-byte Ed25519 public key in base64 and the feed address equal to
// the one this build expects (letter case and trailing slash included).
[[nodiscard]] bool isEligible(const QVariantMap &info, bool hasStoreReceipt,
                              const QString &expectedFeedUrl);

// A version the updater can order: at most 64 characters of [0-9A-Za-z+_-]
// in parts separated by single dots ("1.10.2", "2.0-beta"), none empty.
[[nodiscard]] bool isReadableVersion(const QString &text);

// Orders two versions part by part, a missing part counting as "0": a part
// of digits is a number (of any length; "010" is 10), any other part comes
// after every number, and two such parts compare by their characters. So
// "1.10.2" is after "1.9", "1.2" equals "1.2.0", "1u" is after "10". A version
// that cannot be read comes before every readable one. This is a strict weak
// order, whatever the versions: sorting by it, or picking the greatest, does
// not depend on the order things came in. Negative, zero or positive.
[[nodiscard]] int compareVersions(const QString &left, const QString &right);

// Whether `signature` (64 bytes) is the Ed25519 signature of `message`
// under `publicKey` (32 bytes). Anything malformed is false.
[[nodiscard]] bool verifyEd25519(const QByteArray &publicKey, const QByteArray &message,
                                 const QByteArray &signature);

} // namespace lirva::host::update
