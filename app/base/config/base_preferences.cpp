/*
 * Opens the base preference store over its own database in a data folder. The shorter overload
 * only adds the default scheduler; the other settles the folder, creates it and names the old INI
 * file, whose entries the store itself moves in later.
 */
#include "app/base/config/base_preferences.h"

#include "cache/feature_databases.h"
#include "utils/logger_di.h"
#include "utils/qt_scheduler.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

namespace lirva::app::base::config {

QString applicationDataFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Account data lives here (tokens, the device id): for its owner alone,
    // also when an earlier version made it readable to others.
    if (!folder.isEmpty() && QDir().mkpath(folder)) {
        // This replaces the whole permission set, so group and others lose theirs. On a folder the
        // execute right is the right to enter it, without which the owner could not reach the
        // files inside.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folder;
}

std::shared_ptr<BasePreferences> openBasePreferences(const QString &dataFolder) {
    return openBasePreferences(dataFolder, utils::QtScheduler::instance());
}

std::shared_ptr<BasePreferences> openBasePreferences(const QString &dataFolder,
                                                     utils::Scheduler &scheduler) {
    // Only the default folder is made private; a folder passed in is created if needed and keeps
    // its permissions.
    const QString folder = dataFolder.isEmpty() ? applicationDataFolder() : dataFolder;
    QDir().mkpath(folder);
    auto manager = std::make_shared<cache::BasePrefDriftManager>(folder, scheduler);
    return std::make_shared<BasePreferences>(
        std::move(manager), utils::LoggerDi::logger(QStringLiteral("main")),
        QStringLiteral("BasePreferences"),
        std::vector<LegacyIniFile>{{QDir(folder).filePath(QStringLiteral("base_pref.ini")),
                                    LegacyIniFile::Form::plainText}});
}

} // namespace lirva::app::base::config
