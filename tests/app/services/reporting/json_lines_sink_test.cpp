/*
 * Writes through the JSON-lines sink, and through the local analytics and crash backends on top of
 * it, then reads the real files back. The sink tests cover rotation, oversized lines, folder
 * creation, refused writes and bad UTF-8; the backend test fixes the clock and checks time stamps
 * and redaction. Each test has its own temporary folder, so no lines carry over.
 */
#include "app/services/reporting/json_lines_sink.h"
#include "app/services/reporting/local_report_backends.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::app::services::reporting {
namespace {

// A file that cannot be opened and an empty one both give an empty list, so a missing file shows
// up as size 0, not as an error.
QList<toolkit::Value> readLines(const QString &path) {
    QFile file(path);
    QList<toolkit::Value> lines;
    if (!file.open(QIODevice::ReadOnly)) {
        return lines;
    }
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.isEmpty()) {
            lines << toolkit::Value::parse(line.toStdString());
        }
    }
    return lines;
}

toolkit::Value numbered(int n) {
    return toolkit::Value{{"n", n}, {"pad", std::string(40, 'x')}};
}

TEST(JsonLinesSinkTest, RotatesAtTheLimitAndKeepsTheNewestFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each n from 10 to 19 has two digits, so all ten lines share this length; the extra 1 is the
    // line end. A one-digit n would be a byte shorter and upset the three-per-file arithmetic.
    const qint64 lineSize = static_cast<qint64>(numbered(10).dump().size()) + 1;
    // Room for exactly three lines per file, two old files kept.
    JsonLinesSink sink(dir.path(), QStringLiteral("events"), lineSize * 3, 2);

    for (int n = 10; n < 20; ++n) {
        ASSERT_TRUE(sink.append(numbered(n)));
    }

    // Newest file first. Ten lines at three per file split into 10-12, 13-15, 16-18 and 19, so 19
    // is live, and 16-18 and 13-15 are the two kept files.
    const QStringList files = sink.existingFiles();
    ASSERT_EQ(files.size(), 3);
    const auto live = readLines(files[0]);
    const auto previous = readLines(files[1]);
    const auto oldest = readLines(files[2]);
    ASSERT_EQ(live.size(), 1);
    EXPECT_EQ(live[0]["n"], 19);
    ASSERT_EQ(previous.size(), 3);
    EXPECT_EQ(previous[0]["n"], 16);
    EXPECT_EQ(previous[2]["n"], 18);
    EXPECT_EQ(oldest[0]["n"], 13);
    // Lines 10..12 went with the dropped third file; no file passes the limit.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("events.3.jsonl"))));
    for (const QString &path : files) {
        EXPECT_LE(QFileInfo(path).size(), lineSize * 3) << path.toStdString();
    }
}

TEST(JsonLinesSinkTest, ALineLargerThanTheLimitGetsAFileOfItsOwn) {
    QTemporaryDir dir;
    // The padding alone is 40 bytes, so neither line fits the limit of 10. Each is still written
    // whole, and the second append moves the first to events.1.jsonl.
    JsonLinesSink sink(dir.path(), QStringLiteral("events"), 10, 1);
    ASSERT_TRUE(sink.append(numbered(1)));
    ASSERT_TRUE(sink.append(numbered(2)));
    EXPECT_EQ(readLines(sink.livePath()).size(), 1);
    EXPECT_EQ(readLines(sink.livePath())[0]["n"], 2);
    EXPECT_EQ(readLines(dir.filePath(QStringLiteral("events.1.jsonl")))[0]["n"], 1);
}

TEST(JsonLinesSinkTest, CreatesItsFolderAndFailsCleanlyWhereItCannotWrite) {
    QTemporaryDir dir;
    JsonLinesSink nested(dir.filePath(QStringLiteral("state/reports")), QStringLiteral("events"));
    EXPECT_TRUE(nested.append(numbered(1)));

    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The parent is a regular file, so no folder can be made below it; append has to answer false.
    JsonLinesSink impossible(dir.filePath(QStringLiteral("file/sub")), QStringLiteral("events"));
    EXPECT_FALSE(impossible.append(numbered(1)));
    JsonLinesSink unnamed(QString(), QStringLiteral("events"));
    EXPECT_FALSE(unnamed.append(numbered(1)));
}

TEST(JsonLinesSinkTest, InvalidUtf8IsReplacedNotThrown) {
    QTemporaryDir dir;
    JsonLinesSink sink(dir.path(), QStringLiteral("events"));
    // The byte 0xFF never occurs in valid UTF-8. The space after it also ends the hex escape,
    // which would otherwise swallow the b.
    EXPECT_TRUE(sink.append(toolkit::Value{{"text", std::string("bad \xff byte")}}));
    EXPECT_EQ(readLines(sink.livePath()).size(), 1);
}

TEST(LocalBackendsTest, WriteRedactedTimestampedLines) {
    QTemporaryDir dir;
    // This many milliseconds after the Unix epoch is 2023-11-14T22:13:20.000Z, the time expected
    // below.
    utils::VirtualScheduler clock(1'700'000'000'000);
    LocalAnalyticsBackend analytics(clock, dir.path());
    LocalCrashBackend crashes(clock, dir.path());

    analytics.logEvent(QStringLiteral("pushTap"),
                       toolkit::Value{{"link", "https://lirva.app/s/SECRET1?code=abc"}, {"n", 3}});
    crashes.recordError(
        ErrorReport{QStringLiteral("std::runtime_error"),
                    QStringLiteral("failed Bearer abc.def for lirvaapp://invite/TOKEN9"),
                    QStringLiteral("frame")});
    crashes.addLogLine(QStringLiteral("http: GET https://api.example/x?token=zzz"));

    const auto events = readLines(analytics.sink().livePath());
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0]["event"], "pushTap");
    EXPECT_EQ(events[0]["time"], "2023-11-14T22:13:20.000Z");
    EXPECT_EQ(events[0]["parameters"]["link"], "https://lirva.app/s/[REDACTED]?code=[REDACTED]");
    // The number 3 went in and is stored as text.
    EXPECT_EQ(events[0]["parameters"]["n"], "3");

    const auto reports = readLines(crashes.sink().livePath());
    // Both crash calls share one file, in call order; the channel tells them apart.
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[0]["channel"], "record");
    const std::string message = reports[0]["message"];
    EXPECT_EQ(message.find("TOKEN9"), std::string::npos) << message;
    EXPECT_EQ(message.find("abc.def"), std::string::npos) << message;
    EXPECT_EQ(reports[1]["channel"], "log");
    EXPECT_EQ(reports[1]["message"].get<std::string>().find("zzz"), std::string::npos);
}

} // namespace
} // namespace lirva::app::services::reporting
