#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace lirva::host::update {

// The host configuration of the updater as this build ships it: the public
// signing key ("SUPublicEDKey") and the feed address ("SUFeedURL"). A build
// without a key has no updater.
[[nodiscard]] QVariantMap desktopUpdateInfo();

// The exact feed address this build accepts.
[[nodiscard]] QString expectedFeedUrl();

// Whether a software store manages this copy (it then updates it itself),
// the counterpart of a store receipt.
[[nodiscard]] bool hasStoreReceipt();

// Where packages are downloaded: a private folder in the user's cache.
[[nodiscard]] QString defaultDownloadDirectory();

} // namespace lirva::host::update
