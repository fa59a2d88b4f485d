/*
 * Finds an asset by trying a list of root folders in turn and returns the bytes of the first file
 * that opens. A requested path is first reduced to a plain relative one, or refused, so a lookup
 * joins only checked paths to a root. The roots are fixed when the loader is built.
 */
#include "utils/asset_loader.h"

#include "utils/base_exception.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

namespace lirva::utils {

namespace {

// Asset paths come from code, but a path that climbs out of its root is
// refused all the same.
std::optional<QString> relativeAssetPath(const QString &assetPath) {
    QString path = QDir::fromNativeSeparators(assetPath);
    // The prefix goes before the checks, so "assets//x" becomes "/x" and is refused, and "assets/"
    // alone becomes empty and is refused too.
    if (path.startsWith(QStringLiteral("assets/"))) {
        path = path.mid(7);
    }
    // A leading colon marks a Qt resource path, which would bypass the roots.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char(':')) ||
        QDir::isAbsolutePath(path)) {
        return std::nullopt;
    }
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QStringLiteral("..") || part == QStringLiteral(".")) {
            return std::nullopt;
        }
    }
    return path;
}

} // namespace

AssetLoader::AssetLoader() : roots_(defaultRoots()) {}

AssetLoader::AssetLoader(QStringList roots) : roots_(std::move(roots)) {}

QStringList AssetLoader::defaultRoots() {
    QStringList roots{QStringLiteral(":/assets")};
    const QString fromEnv = qEnvironmentVariable("LIRVA_ASSETS_DIR");
    if (!fromEnv.isEmpty()) {
        roots << fromEnv;
    }
    // applicationDirPath() needs the application object, so a loader built before it exists lacks
    // this root.
    if (QCoreApplication::instance() != nullptr) {
        roots << QDir(QCoreApplication::applicationDirPath())
                     .filePath(QStringLiteral("../share/lirva/assets"));
    }
    return roots;
}

std::optional<QByteArray> AssetLoader::tryRead(const QString &assetPath) const {
    const std::optional<QString> relative = relativeAssetPath(assetPath);
    if (!relative) {
        return std::nullopt;
    }
    for (const QString &root : roots_) {
        QFile file(root + QLatin1Char('/') + *relative);
        if (file.open(QIODevice::ReadOnly)) {
            return file.readAll();
        }
    }
    return std::nullopt;
}

QByteArray AssetLoader::read(const QString &assetPath) const {
    // tryRead() gives nothing for a bad path and for a missing file alike; checking here first
    // keeps the two errors apart.
    if (!relativeAssetPath(assetPath)) {
        throw BaseException(
            L10NMessage::defaultOnly(QStringLiteral("Invalid asset path: ") + assetPath));
    }
    std::optional<QByteArray> bytes = tryRead(assetPath);
    if (!bytes) {
        throw BaseException(
            L10NMessage::defaultOnly(QStringLiteral("Asset not found: ") + assetPath));
    }
    return *std::move(bytes);
}

} // namespace lirva::utils
