/*
 * Checks the one-time move that lifts the contents of a folder nested in its own namesake up one
 * level, on real files in a temporary directory. Each test lays out files, calls liftDoubledFolder
 * once or twice, and compares the returned outcome with what is then on disk. The move passes
 * through a staging folder inside the application folder, and finding that folder at the start
 * means an earlier move has to be finished. Existing files are not replaced in the cases tried
 * here.
 */
#include "utils/app_folders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::utils {
namespace {

using Lift = AppFolders::Lift;

// ~/.local/share in a temporary folder, with the application folder "Lirva"
// and the doubled one of earlier versions inside it.
class AppFoldersTest : public ::testing::Test {
protected:
    [[nodiscard]] QString app() const { return m_root.filePath(QStringLiteral("Lirva")); }
    [[nodiscard]] QString doubled() const { return app() + QStringLiteral("/Lirva"); }
    [[nodiscard]] QString staging() const { return app() + QStringLiteral("/.Lirva-moving-up"); }

    // Missing parent folders are created, so writing below the doubled folder also creates the
    // application folder. The file closes on return, so its content is on disk before the move
    // begins. A failed ASSERT leaves only this helper, not the calling test.
    static void write(const QString &path, const QByteArray &content) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The marker tells a file that cannot be opened from one that is empty.
    [[nodiscard]] static QByteArray read(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir m_root;
};

TEST_F(AppFoldersTest, TheDoubledFolderMovesUpWithEverythingInIt) {
    write(doubled() + QStringLiteral("/authLirva.sqlite"), "account");
    // SQLite keeps recent pages in the -wal file, so it must arrive beside its database or those
    // changes are lost.
    write(doubled() + QStringLiteral("/authLirva.sqlite-wal"), "pages");
    // QDir leaves dot files out of a listing unless asked for them, so this one would show a move
    // that overlooks them.
    write(doubled() + QStringLiteral("/.hidden"), "hidden");
    write(doubled() + QStringLiteral("/reports/crash.jsonl"), "{}");

    EXPECT_EQ(AppFolders::liftDoubledFolder(app()), Lift::moved);

    EXPECT_EQ(read(app() + QStringLiteral("/authLirva.sqlite")), "account");
    EXPECT_EQ(read(app() + QStringLiteral("/authLirva.sqlite-wal")), "pages");
    EXPECT_EQ(read(app() + QStringLiteral("/.hidden")), "hidden");
    EXPECT_EQ(read(app() + QStringLiteral("/reports/crash.jsonl")), "{}");
    EXPECT_FALSE(QFileInfo::exists(doubled()));
    EXPECT_FALSE(QFileInfo::exists(staging()));
    // Once only: the next start finds nothing to do.
    EXPECT_EQ(AppFolders::liftDoubledFolder(app()), Lift::nothingToMove);
}

TEST_F(AppFoldersTest, AnApplicationFolderInUseKeepsTheDoubledOneAsItIs) {
    write(app() + QStringLiteral("/settings.sqlite"), "new");
    write(doubled() + QStringLiteral("/settings.sqlite"), "old");
    write(doubled() + QStringLiteral("/song.sqlite"), "old song");

    EXPECT_EQ(AppFolders::liftDoubledFolder(app()), Lift::keptInUse);

    EXPECT_EQ(read(app() + QStringLiteral("/settings.sqlite")), "new");
    EXPECT_EQ(read(doubled() + QStringLiteral("/settings.sqlite")), "old");
    EXPECT_EQ(read(doubled() + QStringLiteral("/song.sqlite")), "old song");
    // This name is free in the application folder, yet it is not moved: mixing old and new
    // databases would leave a set that does not belong together.
    EXPECT_FALSE(QFileInfo::exists(app() + QStringLiteral("/song.sqlite")));
}

TEST_F(AppFoldersTest, NothingToMoveWithoutADoubledFolder) {
    // On the first call not even the application folder exists; on the second it exists without a
    // doubled one.
    EXPECT_EQ(AppFolders::liftDoubledFolder(app()), Lift::nothingToMove);
    write(app() + QStringLiteral("/settings.sqlite"), "new");
    EXPECT_EQ(AppFolders::liftDoubledFolder(app()), Lift::nothingToMove);
    EXPECT_EQ(read(app() + QStringLiteral("/settings.sqlite")), "new");
}

// A move that stopped half-way (the program was killed) finishes at the
// next start.
TEST_F(AppFoldersTest, AnInterruptedMoveFinishes) {
    // A file already in the application folder would otherwise count as a folder in use; with
    // staging present it is taken as the part that was moved before the stop.
    write(app() + QStringLiteral("/basePref.sqlite"), "moved before");
    write(staging() + QStringLiteral("/song.sqlite"), "still staged");

    EXPECT_EQ(AppFolders::liftDoubledFolder(app()), Lift::moved);

    EXPECT_EQ(read(app() + QStringLiteral("/basePref.sqlite")), "moved before");
    EXPECT_EQ(read(app() + QStringLiteral("/song.sqlite")), "still staged");
    EXPECT_FALSE(QFileInfo::exists(staging()));
}

TEST_F(AppFoldersTest, ANameAlreadyTakenIsNeverOverwritten) {
    write(app() + QStringLiteral("/song.sqlite"), "new");
    write(staging() + QStringLiteral("/song.sqlite"), "staged");
    write(staging() + QStringLiteral("/album.sqlite"), "album");

    // One name clashes and the other is free: album.sqlite moves up while song.sqlite waits in
    // staging, so both versions survive. The outcome is therefore neither moved nor keptInUse.
    EXPECT_EQ(AppFolders::liftDoubledFolder(app()), Lift::incomplete);

    EXPECT_EQ(read(app() + QStringLiteral("/song.sqlite")), "new");
    EXPECT_EQ(read(staging() + QStringLiteral("/song.sqlite")), "staged");
    EXPECT_EQ(read(app() + QStringLiteral("/album.sqlite")), "album");
}

// An entry named like the folders themselves cannot collide with the
// folder it leaves: the move goes through the staging folder.
TEST_F(AppFoldersTest, AnEntryNamedLikeTheFolderMovesToo) {
    // The file has to end at the very path its parent folder occupies, so that folder must be out
    // of the way first.
    write(doubled() + QStringLiteral("/Lirva"), "same name");
    EXPECT_EQ(AppFolders::liftDoubledFolder(app()), Lift::moved);
    // The path is the same as doubled(), which now names a file; a folder there could not be
    // opened and would read as missing.
    EXPECT_EQ(read(app() + QStringLiteral("/Lirva")), "same name");
}

} // namespace
} // namespace lirva::utils
