#include "app/base/device/app_distribution.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace lirva::app::base::device {

namespace {

// The program's installed name and the package that installs it.
constexpr auto kProgramName = "lirva";
constexpr auto kPackageName = "lirva";
// A dpkg file list is a few dozen lines; a bigger file is not one.
constexpr qint64 kListLimitBytes = 1024 * 1024;

// Whether dpkg lists `program` as a file of the package (its list is
// "lirva.list", or "lirva:<arch>.list" for a multi-arch package).
bool dpkgListsProgram(const QString &infoDir, const QString &program) {
    const QDir info(infoDir);
    const QString package = QString::fromLatin1(kPackageName);
    const QStringList lists = info.entryList(
        {package + QStringLiteral(".list"), package + QStringLiteral(":*.list")}, QDir::Files);
    for (const QString &name : lists) {
        QFile list(info.filePath(name));
        if (list.size() > kListLimitBytes || !list.open(QIODevice::ReadOnly | QIODevice::Text)) {
            continue;
        }
        while (!list.atEnd()) {
            if (QString::fromUtf8(list.readLine()).trimmed() == program) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

AppDistribution appDistribution(const AppDistributionProbe &probe) {
    if (probe.programDir.isEmpty()) {
        return AppDistribution::unknown;
    }
    const QDir bin(probe.programDir);
    // The build tree: build/<preset>/bin/lirva beside build/<preset>/CMakeCache.txt.
    if (QFileInfo::exists(bin.filePath(QStringLiteral("../CMakeCache.txt")))) {
        return AppDistribution::buildTree;
    }
    // The installed layout: <prefix>/bin/lirva with <prefix>/share/doc/lirva.
    if (!QFileInfo::exists(bin.filePath(QStringLiteral("../share/doc/lirva/copyright")))) {
        return AppDistribution::unknown;
    }
    const QString program =
        QDir::cleanPath(bin.absoluteFilePath(QString::fromLatin1(kProgramName)));
    return dpkgListsProgram(probe.dpkgInfoDir, program) ? AppDistribution::debianPackage
                                                        : AppDistribution::installedCopy;
}

AppDistribution currentAppDistribution() {
    if (QCoreApplication::instance() == nullptr) {
        return AppDistribution::unknown;
    }
    return appDistribution({.programDir = QCoreApplication::applicationDirPath()});
}

QString appDistributionName(AppDistribution distribution) {
    switch (distribution) {
    case AppDistribution::debianPackage:
        return QStringLiteral("deb package");
    case AppDistribution::installedCopy:
        return QStringLiteral("installed copy");
    case AppDistribution::buildTree:
        return QStringLiteral("build tree");
    case AppDistribution::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

} // namespace lirva::app::base::device
