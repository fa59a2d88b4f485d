#include "utils/logger_di.h"
#include "utils/qt_message_bridge.h"

#include "tests/utils/log_capture.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>

#include <QtCore/QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

namespace lirva::utils {
namespace {

// What reached the handler Qt had before the bridge.
struct Heard {
    QtMsgType type;
    QString category;
    QString text;
};

std::vector<Heard> &heard() {
    static std::vector<Heard> lines;
    return lines;
}

void hear(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    heard().push_back(
        {type, QString::fromLatin1(context.category != nullptr ? context.category : ""), text});
}

// The bridge in front of a handler that records what it is given.
class BridgeBed {
public:
    BridgeBed() : before_(qInstallMessageHandler(&hear)) {
        heard().clear();
        QtMessageBridge::install();
    }
    ~BridgeBed() {
        QtMessageBridge::uninstall();
        qInstallMessageHandler(before_);
    }
    BridgeBed(const BridgeBed &) = delete;
    BridgeBed &operator=(const BridgeBed &) = delete;

private:
    QtMessageHandler before_;
};

std::shared_ptr<LoggerInitializer> bridgeLevels(const char *json) {
    auto initializer = std::make_shared<LoggerInitializer>();
    initializer->initializeFromText(QByteArray(json));
    return initializer;
}

// A line as the logger writes it: "2026-12-19T20:37:26.351 W [qt] <tag> text".
QRegularExpression loggerLine(const QString &level, const QString &logger, const QString &tag,
                              const QString &text) {
    return QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} )") +
                              QRegularExpression::escape(level + QStringLiteral(" [") + logger +
                                                         QStringLiteral("] <") + tag +
                                                         QStringLiteral("> ") + text) +
                              QLatin1Char('$'));
}

Q_LOGGING_CATEGORY(lcPlatform, "qt.qpa.xcb")

TEST(QtMessageBridgeTest, AWarningOfAQtCategoryReachesTheLoggerQtTaggedWithTheCategory) {
    const test::LogCapture capture;
    LoggerDi::setDefaultLogLevel(bridgeLevels(R"({"common": "warning", "qt": "debug"})"));
    const BridgeBed bed;
    qCWarning(lcPlatform) << "could not connect to display";
    const auto entries = capture.entriesOf(QStringLiteral("qt"));
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].record.call, LogCall::warning);
    EXPECT_EQ(entries[0].record.tag, QStringLiteral("qt.qpa.xcb"));
    EXPECT_EQ(entries[0].record.message, QStringLiteral("could not connect to display"));
    EXPECT_TRUE(entries[0].record.time.isValid());
    // Not also written past the logger, unformatted.
    EXPECT_TRUE(heard().empty());
}

TEST(QtMessageBridgeTest, EachOfQtsLevelsIsALoggerCall) {
    struct Case {
        QtMsgType type;
        LogCall call;
    };
    const Case cases[] = {{QtDebugMsg, LogCall::debug},
                          {QtInfoMsg, LogCall::info},
                          {QtWarningMsg, LogCall::warning},
                          {QtCriticalMsg, LogCall::error}};
    for (const Case &c : cases) {
        const test::LogCapture capture;
        LoggerDi::setDefaultLogLevel(bridgeLevels(R"({"common": "warning", "qt": "debug"})"));
        const BridgeBed bed;
        const QMessageLogger qt(nullptr, 0, nullptr, "qt.core.test");
        switch (c.type) {
        case QtDebugMsg:
            qt.debug("said");
            break;
        case QtInfoMsg:
            qt.info("said");
            break;
        case QtWarningMsg:
            qt.warning("said");
            break;
        default:
            qt.critical("said");
            break;
        }
        const auto entries = capture.entriesOf(QStringLiteral("qt"));
        ASSERT_EQ(entries.size(), 1U) << c.type;
        EXPECT_EQ(entries[0].record.call, c.call) << c.type;
        EXPECT_EQ(entries[0].record.tag, QStringLiteral("qt.core.test")) << c.type;
    }
    // Fatal is the logger's critical call.
    EXPECT_EQ(QtMessageBridge::callOf(QtFatalMsg), LogCall::critical);
}

// Before the log configuration is read no level is known: a debug line of
// the platform plugin is written at once, formatted, not dropped at the
// default level.
TEST(QtMessageBridgeTest, BeforeTheConfigurationAMessageOfAnyLevelIsWrittenFormatted) {
    const test::LogCapture capture;
    ASSERT_FALSE(LoggerDi::isConfigured());
    const BridgeBed bed;
    QMessageLogger(nullptr, 0, nullptr, "qt.qpa.plugin").debug("Could not load the xcb plugin");
    EXPECT_TRUE(capture.entriesOf(QStringLiteral("qt")).empty());
    ASSERT_EQ(heard().size(), 1U);
    EXPECT_EQ(heard()[0].type, QtDebugMsg);
    EXPECT_TRUE(loggerLine(QStringLiteral("D"), QStringLiteral("qt"),
                           QStringLiteral("qt.qpa.plugin"),
                           QStringLiteral("Could not load the xcb plugin"))
                    .match(heard()[0].text)
                    .hasMatch())
        << heard()[0].text.toStdString();
    // Qt's pattern would print a category other than its default one in
    // front of the line's time.
    EXPECT_EQ(heard()[0].category, QStringLiteral("default"));
}

// What the process writes to its standard error meanwhile: Qt writes a
// message given while its handler runs there itself, past every handler.
class StandardErrorCapture {
public:
    StandardErrorCapture() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        file_.open();
        ::dup2(file_.handle(), STDERR_FILENO);
    }
    ~StandardErrorCapture() { restore(); }
    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;

    QStringList lines() {
        restore();
        file_.seek(0);
        return QString::fromUtf8(file_.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    void restore() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            saved_ = -1;
        }
    }

    int saved_ = -1;
    QTemporaryFile file_;
};

// The debug console output writes through Qt's handler too: its lines pass
// the bridge once, as written.
TEST(QtMessageBridgeTest, TheConsoleLinesPassTheBridgeOnceAsWritten) {
    LoggerDi::resetForTests({});
    LoggerDi::setDefaultLogLevel(bridgeLevels(R"({"common": "warning", "qt": "debug"})"));
    {
        const BridgeBed bed;
        LoggerDi::logger(QStringLiteral("test.bridgeConsole"))
            .w(QStringLiteral("Start app"), QStringLiteral("Main"));
        ASSERT_EQ(heard().size(), 1U);
        EXPECT_EQ(heard()[0].type, QtWarningMsg);
        EXPECT_TRUE(loggerLine(QStringLiteral("W"), QStringLiteral("test.bridgeConsole"),
                               QStringLiteral("Main"), QStringLiteral("Start app"))
                        .match(heard()[0].text)
                        .hasMatch())
            << heard()[0].text.toStdString();
    }
    LoggerDi::resetForTests({});
}

// With the program's own console output, a Qt warning comes out as one
// line in the logger's form: its time, its level, the logger and Qt's
// category; not also as Qt's bare text.
TEST(QtMessageBridgeTest, AQtWarningComesOutOnTheConsoleFormatted) {
    LoggerDi::resetForTests({});
    LoggerDi::setDefaultLogLevel(bridgeLevels(R"({"common": "warning", "qt": "debug"})"));
    QStringList lines;
    {
        StandardErrorCapture standardError;
        QtMessageBridge::install();
        qCWarning(lcPlatform) << "QXcbConnection: XCB error: 3 (BadWindow)";
        QtMessageBridge::uninstall();
        lines = standardError.lines();
    }
    LoggerDi::resetForTests({});
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(loggerLine(QStringLiteral("W"), QStringLiteral("qt"), QStringLiteral("qt.qpa.xcb"),
                           QStringLiteral("QXcbConnection: XCB error: 3 (BadWindow)"))
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
}

// A fatal message is written whatever the levels say, and still ends the
// program.
TEST(QtMessageBridgeDeathTest, AFatalMessageIsWrittenAndStaysFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            LoggerDi::resetForTests({});
            LoggerDi::setDefaultLogLevel(bridgeLevels(R"({"common": "none", "qt": "none"})"));
            QtMessageBridge::install();
            qFatal("the display went away");
        },
        R"(C \[qt\] <default> the display went away)");
    LoggerDi::resetForTests({});
}

} // namespace
} // namespace lirva::utils
