#include "tests/support/fake_services/fake_services.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <functional>

#include <sys/stat.h>

namespace lirva::test {
namespace {

// A whole program starting on a busy machine: a safety net only, nothing
// waits for it to pass.
constexpr int kProgramSafetyLimitMs = 120'000;

// What the application library logs once the app is on screen, every
// service of start-up made.
constexpr auto kAppShown = "<MainPresenter> Show App";

enum class QuitBy {
    inputEnding,
    sigterm,
    sigint,
};

struct QuitCase {
    const char *name;
    QuitBy how;
};

void PrintTo(const QuitCase &c, std::ostream *os) {
    *os << c.name;
}

int programFileMode(const QString &path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return -1;
    }
    return static_cast<int>(info.st_mode & 07777);
}

// A cache database as an earlier version left it: the one schema, one row.
void writeOldDatabase(const QString &path) {
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    const char *sql = "CREATE TABLE cache (key TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY "
                      "(key)); CREATE TABLE cache_time (key TEXT NOT NULL, expire_at INTEGER NULL, "
                      "PRIMARY KEY (key)); INSERT INTO cache VALUES ('kept', '\"yes\"'); "
                      "PRAGMA user_version = 1;";
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ReadGroup | QFile::ReadOther));
}

QString readKeptValue(const QString &path) {
    sqlite3 *db = nullptr;
    QString value;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM cache WHERE key = 'kept'", -1, &statement,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            value = QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

// The program with a home of its own (data, caches, settings, runtime
// folder), no session bus (no secret store, no media keys), the device file
// for its identity and the fakes for every service.
class LirvaProgramFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_services.start(0)) << m_services.errorString().toStdString();
        ASSERT_TRUE(m_services.writeConfiguration(m_home.filePath(QStringLiteral("fake.json"))));
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("run")));
        ASSERT_TRUE(QFile::setPermissions(m_home.filePath(QStringLiteral("run")),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_program.setProgram(qEnvironmentVariable("LIRVA_PROGRAM"));
        ASSERT_TRUE(QFileInfo(m_program.program()).isExecutable())
            << "LIRVA_PROGRAM: " << m_program.program().toStdString();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"),
                           m_home.filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                           m_home.filePath(QStringLiteral(".cache")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           m_home.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                           m_home.filePath(QStringLiteral("run")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("LIRVA_CONFIG_FILE"),
                           m_home.filePath(QStringLiteral("fake.json")));
        environment.insert(QStringLiteral("LIRVA_IDENTITY_KEYCHAIN"), QStringLiteral("file"));
        m_program.setProcessEnvironment(environment);
        QObject::connect(&m_program, &QProcess::readyReadStandardError, &m_program,
                         [this]() { m_errors += m_program.readAllStandardError(); });
    }

    void TearDown() override {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
    }

    [[nodiscard]] QString dataFolder() const {
        return m_home.filePath(QStringLiteral(".local/share/Lirva"));
    }

    // Runs the loop (the fakes answer on it) until `done`, or the safety
    // limit.
    static bool pumpProgramUntil(const std::function<bool()> &done) {
        const QDeadlineTimer deadline(kProgramSafetyLimitMs);
        while (!done()) {
            if (deadline.hasExpired()) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            50);
        }
        return true;
    }

    // Starts the program and waits until the app is on screen.
    void startUntilShown(const QStringList &arguments) {
        m_program.setArguments(arguments);
        m_program.start();
        ASSERT_TRUE(m_program.waitForStarted());
        ASSERT_TRUE(pumpProgramUntil([this]() {
            return m_errors.contains(kAppShown) || m_program.state() == QProcess::NotRunning;
        })) << m_errors.toStdString();
        ASSERT_TRUE(m_errors.contains(kAppShown)) << m_errors.toStdString();
    }

    void quit(QuitBy how) {
        switch (how) {
        case QuitBy::inputEnding:
            m_program.closeWriteChannel();
            break;
        case QuitBy::sigterm:
            ::kill(static_cast<pid_t>(m_program.processId()), SIGTERM);
            break;
        case QuitBy::sigint:
            ::kill(static_cast<pid_t>(m_program.processId()), SIGINT);
            break;
        }
    }

    void expectCleanExit() {
        ASSERT_TRUE(pumpProgramUntil([this]() {
            return m_program.state() == QProcess::NotRunning;
        })) << m_errors.toStdString();
        m_errors += m_program.readAllStandardError();
        // A crash or a signal's default action is a CrashExit.
        EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit) << m_errors.toStdString();
        EXPECT_EQ(m_program.exitCode(), 0) << m_errors.toStdString();
        // Qt's messages, the program's own categories among them, are
        // written as the logger writes: the time, the level, the logger "qt"
        // and the category.
        static const QRegularExpression quitLine(
            QStringLiteral(
                R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} I \[qt\] <lirva\.host\.quit> quitting)"),
            QRegularExpression::MultilineOption);
        EXPECT_TRUE(quitLine.match(QString::fromUtf8(m_errors)).hasMatch())
            << m_errors.toStdString();
    }

    static QStringList argumentsFor(QuitBy how) {
        return how == QuitBy::inputEnding ? QStringList{QStringLiteral("--quit-when-input-ends")}
                                          : QStringList{};
    }

    QTemporaryDir m_home;
    FakeServices m_services;
    QProcess m_program;
    QByteArray m_errors;
};

class LirvaProgramTest
    : public LirvaProgramFixture
    , public ::testing::WithParamInterface<QuitCase> {};

// Quitting tears down in order: the exit status is 0, and the databases were
// closed (no write-ahead log is left behind), in the one data folder, for
// their owner alone.
TEST_P(LirvaProgramTest, QuitsCleanly) {
    startUntilShown(argumentsFor(GetParam().how));
    quit(GetParam().how);
    expectCleanExit();

    const QString basePref = dataFolder() + QStringLiteral("/basePref.sqlite");
    EXPECT_TRUE(QFileInfo::exists(basePref));
    EXPECT_FALSE(QFileInfo::exists(basePref + QStringLiteral("-wal")));
    EXPECT_EQ(programFileMode(dataFolder()), 0700);
    EXPECT_EQ(programFileMode(basePref), 0600);
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("/Lirva")));
}

INSTANTIATE_TEST_SUITE_P(Ways, LirvaProgramTest,
                         ::testing::Values(QuitCase{"QuitWhenInputEnds", QuitBy::inputEnding},
                                           QuitCase{"Sigterm", QuitBy::sigterm},
                                           QuitCase{"Sigint", QuitBy::sigint}),
                         [](const ::testing::TestParamInfo<QuitCase> &info) {
                             return std::string(info.param.name);
                         });

using LirvaProgramDataTest = LirvaProgramFixture;

// The data an earlier version kept in ~/.local/share/Lirva/Lirva is moved
// into ~/.local/share/Lirva and used from there, for its owner alone.
TEST_F(LirvaProgramDataTest, KeepsTheDataOfTheDoubledFolder) {
    const QString doubled = dataFolder() + QStringLiteral("/Lirva");
    ASSERT_TRUE(QDir().mkpath(doubled));
    writeOldDatabase(doubled + QStringLiteral("/basePref.sqlite"));
    {
        QFile notes(doubled + QStringLiteral("/analytics.jsonl"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("{\"event\":\"kept\"}\n");
    }

    startUntilShown(argumentsFor(QuitBy::sigterm));
    quit(QuitBy::sigterm);
    expectCleanExit();

    EXPECT_FALSE(QFileInfo::exists(doubled));
    EXPECT_EQ(readKeptValue(dataFolder() + QStringLiteral("/basePref.sqlite")),
              QStringLiteral("\"yes\""));
    EXPECT_EQ(programFileMode(dataFolder() + QStringLiteral("/basePref.sqlite")), 0600);
    QFile notes(dataFolder() + QStringLiteral("/analytics.jsonl"));
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_TRUE(notes.readAll().startsWith("{\"event\":\"kept\"}\n"));
}

// Every file the program writes goes under the XDG base folders it is given,
// each away from HOME: none under HOME, none where it was started.
TEST_F(LirvaProgramDataTest, WritesOnlyUnderTheXdgBaseFolders) {
    const QDir root(m_home.path());
    for (const char *folder : {"home", "start", "xdg/data", "xdg/config", "xdg/cache"}) {
        ASSERT_TRUE(root.mkpath(QString::fromLatin1(folder)));
    }
    QProcessEnvironment environment = m_program.processEnvironment();
    environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("xdg/data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       root.filePath(QStringLiteral("xdg/config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                       root.filePath(QStringLiteral("xdg/cache")));
    m_program.setProcessEnvironment(environment);
    m_program.setWorkingDirectory(root.filePath(QStringLiteral("start")));

    startUntilShown(argumentsFor(QuitBy::sigterm));
    quit(QuitBy::sigterm);
    expectCleanExit();

    QStringList written;
    QDirIterator files(m_home.path(), QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        written << root.relativeFilePath(files.next());
    }
    QStringList outside;
    for (const QString &file : written) {
        // The test's own configuration, and the runtime folder (its link socket).
        if (!file.startsWith(QLatin1String("xdg/")) && file != QLatin1String("fake.json") &&
            !file.startsWith(QLatin1String("run/"))) {
            outside << file;
        }
    }
    EXPECT_TRUE(outside.isEmpty()) << outside.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("xdg/data/Lirva/basePref.sqlite")))
        << written.join(QLatin1Char(' ')).toStdString();
}

using LirvaProgramModulesTest = LirvaProgramFixture;

// Home is painted without the preview player: its module, Qt Multimedia and
// GStreamer are loaded only once something is to be played.
TEST_F(LirvaProgramModulesTest, ShowsHomeWithoutThePlayersModule) {
    startUntilShown(argumentsFor(QuitBy::sigterm));
    QFile maps(QStringLiteral("/proc/%1/maps").arg(m_program.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_TRUE(mapped.contains("/libApp.so"));
    EXPECT_FALSE(mapped.contains("/libPreviewPlayer.so"));
    EXPECT_FALSE(mapped.contains("/libQt6Multimedia.so"));
    EXPECT_FALSE(mapped.contains("/libgstreamer-1.0.so"));
    quit(QuitBy::sigterm);
    expectCleanExit();
}

} // namespace
} // namespace lirva::test
