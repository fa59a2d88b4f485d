/*
 * Resolves the application's library and temporary folders and creates them on demand. A request
 * joins the channel prefix to one of two stored roots in subfolderOf, existDirectory makes the
 * folder, and the path is returned. Nothing is cached, so a folder deleted meanwhile is made again
 * on the next request. The two requests differ on failure: the library one falls back to its root,
 * the temporary one lets the exception reach the caller.
 */
#include "utils/directory_helper.h"

#include "utils/base_exception.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

namespace lirva::utils {

// The prefix is not checked here; an invalid one shows up at the first folder request.
DirectoryHelper::DirectoryHelper(QString channelPrefix, QString libraryRoot, QString temporaryRoot)
    : channelPrefix_(std::move(channelPrefix))
    , libraryRoot_(std::move(libraryRoot))
    , temporaryRoot_(std::move(temporaryRoot)) {}

QString DirectoryHelper::platformLibraryFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString DirectoryHelper::platformTemporaryFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

QString DirectoryHelper::subfolderOf(const QString &root) const {
    // The prefix is a setting; one that would leave the root is refused.
    if (channelPrefix_.isEmpty() || channelPrefix_ == QStringLiteral(".") ||
        channelPrefix_ == QStringLiteral("..") || channelPrefix_.contains(QLatin1Char('/')) ||
        channelPrefix_.contains(QLatin1Char('\\'))) {
        throw BaseException(L10NMessage::defaultOnly(
            QStringLiteral("Invalid channel prefix for a folder name: ") + channelPrefix_));
    }
    // Root /tmp and prefix beta give /tmp/beta; the path is only built here, not created.
    return QDir(root).filePath(channelPrefix_);
}

QString DirectoryHelper::getDirectory(FolderType type) const {
    switch (type) {
    case FolderType::library:
        return getLibraryDirectory();
    }
    // Reached for a value outside the listed enumerators, which still gets the library folder.
    return getLibraryDirectory();
}

QString DirectoryHelper::getLibraryDirectory() const {
    try {
        const QString folder = subfolderOf(libraryRoot_);
        existDirectory(folder);
        qDebug().noquote() << QStringLiteral("DirectoryHelper: Created/verified directory: ") +
                                  folder;
        return folder;
    } catch (const std::exception &error) {
        // A refused prefix and a folder that could not be made both end here, so the caller gets a
        // path, not an exception.
        qDebug().noquote() << QStringLiteral("DirectoryHelper: Failed to create app directory: ") +
                                  QString::fromUtf8(error.what());
        return libraryRoot_;
    }
}

QString DirectoryHelper::getTemporaryDirectory() const {
    qDebug().noquote() << QStringLiteral("DirectoryHelper: Using temporary directory: ") +
                              temporaryRoot_;
    const QString folder = subfolderOf(temporaryRoot_);
    existDirectory(folder);
    qDebug().noquote() << QStringLiteral("DirectoryHelper: Created app-specific temp directory: ") +
                              folder;
    return folder;
}

void DirectoryHelper::existDirectory(const QString &directory) {
    if (QDir(directory).exists()) {
        return;
    }
    // mkpath also succeeds when the folder has appeared since the check above; the second test
    // confirms that it is really there.
    if (!QDir().mkpath(directory) || !QDir(directory).exists()) {
        const QString reason = QStringLiteral("cannot create the folder");
        qDebug().noquote() << QStringLiteral("DirectoryHelper: Failed to create directory ") +
                                  directory + QStringLiteral(": ") + reason;
        throw BaseException(
            L10NMessage::defaultOnly(QStringLiteral("Failed to create directory ") + directory));
    }
    qDebug().noquote() << QStringLiteral("DirectoryHelper: Directory created: ") + directory;
}

} // namespace lirva::utils
