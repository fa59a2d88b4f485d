/*
 * Moves the contents of a folder nested in one of the same name up a level, using renames only.
 * The nested folder first takes a hidden staging name, then its entries are renamed one by one
 * into the parent, and the emptied staging folder is removed. Progress is recorded only by the
 * staging folder on disk.
 */
#include "utils/app_folders.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

namespace lirva::utils {

namespace {

Q_LOGGING_CATEGORY(lcFolders, "lirva.folders")

constexpr QDir::Filters kEverything =
    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// isDir() follows links, so a link to a folder is ruled out separately.
bool isRealFolder(const QString &path) {
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

} // namespace

QString AppFolders::stagingName(const QString &appFolder) {
    return QStringLiteral(".") + QFileInfo(appFolder).fileName() + QStringLiteral("-moving-up");
}

AppFolders::Lift AppFolders::liftDoubledFolder(const QString &appFolder) {
    const QString name = QFileInfo(appFolder).fileName();
    if (name.isEmpty()) {
        return Lift::nothingToMove;
    }
    const QDir app(appFolder);
    const QString doubled = app.filePath(name);
    // Renaming the doubled folder frees its name: an entry Lirva/Lirva/Lirva can then move up to
    // Lirva/Lirva.
    const QString staging = app.filePath(stagingName(appFolder));

    if (isRealFolder(doubled)) {
        const QStringList present = app.entryList(kEverything);
        for (const QString &entry : present) {
            if (entry != name && entry != stagingName(appFolder)) {
                qCWarning(lcFolders).noquote() << "both" << doubled << "and" << appFolder
                                               << "hold data: the older folder is left as it is";
                return Lift::keptInUse;
            }
        }
        if (QFileInfo::exists(staging)) {
            qCWarning(lcFolders).noquote()
                << "an earlier move left" << staging << "behind: finishing it first";
        } else if (!QDir().rename(doubled, staging)) {
            qCWarning(lcFolders).noquote() << "cannot move" << doubled << "up into" << appFolder;
            return Lift::incomplete;
        }
    }
    // Without a doubled folder, control still gets here, so a staging folder left by an
    // interrupted move is emptied now.
    if (!isRealFolder(staging)) {
        return Lift::nothingToMove;
    }

    bool complete = true;
    const QDir from(staging);
    for (const QString &entry : from.entryList(kEverything)) {
        // exists() is false for a dangling link, hence the extra isSymLink() test on the target.
        const QString target = app.filePath(entry);
        // A name that is already taken is never overwritten.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink() ||
            !QDir().rename(from.filePath(entry), target)) {
            qCWarning(lcFolders).noquote()
                << "cannot move" << from.filePath(entry) << "to" << target << ": left in place";
            complete = false;
        }
    }
    // rmdir removes only an empty folder, so entries left in staging keep it for the next call.
    if (!complete || !app.rmdir(stagingName(appFolder))) {
        return Lift::incomplete;
    }
    qCInfo(lcFolders).noquote() << "moved the data of" << doubled << "up into" << appFolder;
    return Lift::moved;
}

} // namespace lirva::utils
