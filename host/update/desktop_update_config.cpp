/*
 * Hands the updater what was fixed at build time, the key and feed addresses from the LIRVA_
 * macros, and what is looked up on the machine at each call. A key or feed address the build left
 * empty gets no map entry.
 */
#include "host/update/desktop_update_config.h"

#include "host/update/update_rules.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

namespace lirva::host::update {

QVariantMap desktopUpdateInfo() {
    QVariantMap info;
    const QString key = QStringLiteral(LIRVA_UPDATE_PUBLIC_KEY);
    if (!key.isEmpty()) {
        info.insert(QString::fromLatin1(kPublicKeyKey), key);
    }
    const QString feed = QStringLiteral(LIRVA_UPDATE_FEED_URL);
    if (!feed.isEmpty()) {
        info.insert(QString::fromLatin1(kFeedUrlKey), feed);
    }
    return info;
}

QString expectedFeedUrl() {
    return QStringLiteral(LIRVA_UPDATE_EXPECTED_FEED_URL);
}

bool hasStoreReceipt() {
    // Sandboxed store packages mark themselves with these.
    if (QFileInfo::exists(QStringLiteral("/.flatpak-info"))) {
        return true;
    }
    // The variable alone is not proof, as a shell can set it: the folder it names must also hold
    // the package's description.
    const QString snap = qEnvironmentVariable("SNAP");
    return !snap.isEmpty() &&
           QFileInfo::exists(QDir(snap).filePath(QStringLiteral("meta/snap.yaml")));
}

QString defaultDownloadDirectory() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("updates"));
}

} // namespace lirva::host::update
