// How the program was installed, read from the folders around it: each case
// lays out a small tree in a temporary folder.
#include "app/base/device/app_distribution.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace lirva::app::base::device {
namespace {

// One layout and the answer it must give. The file paths and the program's folder are relative to
// the temporary root, so a case never names a real system folder.
struct DistributionCase {
    const char *name;
    // Files made under the temporary root ("path" → content).
    std::vector<std::pair<const char *, const char *>> files;
    // The program's folder under the root.
    const char *programDir;
    AppDistribution expected;
    const char *expectedName;
};

// Makes the parent folders first, since opening a QFile does not create them. The ASSERT macros
// need a function returning void and leave only this helper, so the calling test goes on after a
// failure here. The file is flushed and closed as the QFile goes out of scope, before the layout
// is read.
void writeFile(const QString &path, const QByteArray &content) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

class AppDistributionTest : public ::testing::TestWithParam<DistributionCase> {};

TEST_P(AppDistributionTest, NamesHowTheProgramCame) {
    const DistributionCase &c = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    for (const auto &[path, content] : c.files) {
        // The root's name is chosen at run time, so the table can't spell it out:
        // {root}/usr/bin/lirva becomes the program's full path in this tree just before the file
        // is written.
        QByteArray text(content);
        // "{root}" in a list stands for the temporary root.
        text.replace("{root}", root.path().toUtf8());
        writeFile(root.filePath(QString::fromLatin1(path)), text);
    }
    const QString programDir = root.filePath(QString::fromLatin1(c.programDir));
    // No case lists a file inside the program's folder, so the folder has to be made here.
    ASSERT_TRUE(QDir().mkpath(programDir));
    // The dpkg folder is passed in so that the package lists come from the tree and not from the
    // machine running the test. Cases without a list leave that folder missing.
    const AppDistribution found = appDistribution(
        {.programDir = programDir, .dpkgInfoDir = root.filePath(QStringLiteral("dpkg/info"))});
    EXPECT_EQ(found, c.expected);
    EXPECT_EQ(appDistributionName(found), QString::fromLatin1(c.expectedName));
}

const char *const kCopyright = "usr/share/doc/lirva/copyright";

INSTANTIATE_TEST_SUITE_P(
    Layouts, AppDistributionTest,
    ::testing::Values(
        DistributionCase{"BuildTree",
                         {{"checkout/build/release/CMakeCache.txt", "# cache"}},
                         "checkout/build/release/bin",
                         AppDistribution::buildTree,
                         "build tree"},
        DistributionCase{"DebianPackage",
                         {{kCopyright, "text"},
                          {"dpkg/info/lirva.list", "/.\n/usr\n/usr/bin\n{root}/usr/bin/lirva\n"}},
                         "usr/bin",
                         AppDistribution::debianPackage,
                         "deb package"},
        DistributionCase{
            "MultiArchPackageList",
            {{kCopyright, "text"}, {"dpkg/info/lirva:amd64.list", "{root}/usr/bin/lirva\n"}},
            "usr/bin",
            AppDistribution::debianPackage,
            "deb package"},
        // The package is known, but it installed another program path.
        DistributionCase{"ListedElsewhere",
                         {{kCopyright, "text"}, {"dpkg/info/lirva.list", "/usr/bin/lirva\n"}},
                         "usr/bin",
                         AppDistribution::installedCopy,
                         "installed copy"},
        // Another package's list never counts.
        DistributionCase{
            "OtherPackageList",
            {{kCopyright, "text"}, {"dpkg/info/lirva-extra.list", "{root}/usr/bin/lirva\n"}},
            "usr/bin",
            AppDistribution::installedCopy,
            "installed copy"},
        DistributionCase{"InstalledWithoutDpkg",
                         {{kCopyright, "text"}},
                         "usr/bin",
                         AppDistribution::installedCopy,
                         "installed copy"},
        DistributionCase{
            "NeitherLayout", {}, "opt/somewhere", AppDistribution::unknown, "unknown"}),
    [](const ::testing::TestParamInfo<DistributionCase> &info) {
        return std::string(info.param.name);
    });

TEST(AppDistributionNameTest, AnEmptyProgramFolderIsUnknown) {
    // Qt reads an empty QDir path as the current folder, so an empty program folder needs an
    // answer that does not depend on where the test runs.
    EXPECT_EQ(appDistribution({.programDir = QString()}), AppDistribution::unknown);
}

} // namespace
} // namespace lirva::app::base::device
