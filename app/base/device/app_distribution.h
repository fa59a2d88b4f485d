#pragma once

#include <QtCore/QString>

namespace lirva::app::base::device {

// How this copy of the program came onto the computer, as a diagnostic
// report names it: support answers differently for a packaged install and
// for a program run from a developer's build tree.
enum class AppDistribution {
    // Installed by the Debian package (dpkg lists the program).
    debianPackage,
    // The installed layout, but not from the package (`cmake --install`).
    installedCopy,
    // Run from a CMake build folder (<build>/bin beside <build>/CMakeCache.txt).
    buildTree,
    unknown
};

// Where to look. The defaults are this system's; a test points them at a
// folder of its own.
struct AppDistributionProbe {
    // The folder of the running program.
    QString programDir;
    // dpkg's lists of installed files ("<package>.list").
    QString dpkgInfoDir = QStringLiteral("/var/lib/dpkg/info");
};

[[nodiscard]] AppDistribution appDistribution(const AppDistributionProbe &probe);
// This process: the program's folder is the running executable's. Unknown
// before the application object exists.
[[nodiscard]] AppDistribution currentAppDistribution();
// "deb package", "installed copy", "build tree", "unknown".
[[nodiscard]] QString appDistributionName(AppDistribution distribution);

} // namespace lirva::app::base::device
