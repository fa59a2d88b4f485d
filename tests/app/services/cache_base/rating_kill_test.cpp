#include "app/services/cache_base/rating_song_task_model.h"

#include "cache/feature_databases.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace lirva::app::services::cache_base {
namespace {

using Json = nlohmann::ordered_json;

struct Ack {
    QString isrc;
    int rating;
};

// A writer process acknowledges each rating once it is durable; SIGKILL in
// the middle of its writes must not lose any acknowledged rating.
TEST(RatingQueueKillTest, AcknowledgedRatingsSurviveSigkillMidWrite) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess writer;
    writer.setProcessChannelMode(QProcess::SeparateChannels);
    // ctest names the helper program in the environment, so that no
    // absolute path is compiled in.
    const QString program = qEnvironmentVariable("LIRVA_RATING_WRITER");
    ASSERT_FALSE(program.isEmpty()) << "LIRVA_RATING_WRITER is not set (run through ctest)";
    writer.start(program, {dir.path()});
    ASSERT_TRUE(writer.waitForStarted(10'000));

    constexpr int kWanted = 60;
    std::vector<Ack> acks;
    QByteArray pending;
    while (static_cast<int>(acks.size()) < kWanted) {
        ASSERT_TRUE(writer.waitForReadyRead(10'000))
            << "writer stopped acknowledging: " << writer.readAllStandardError().toStdString();
        pending += writer.readAllStandardOutput();
        qsizetype newline = 0;
        while ((newline = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> parts = pending.left(newline).split(' ');
            pending.remove(0, newline + 1);
            ASSERT_EQ(parts.size(), 3);
            ASSERT_EQ(parts[0], "ack");
            acks.push_back(Ack{QString::fromLatin1(parts[1]), parts[2].toInt()});
        }
    }
    writer.kill(); // SIGKILL: no chance to flush or close anything
    ASSERT_TRUE(writer.waitForFinished(10'000));
    EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);
    pending += writer.readAllStandardOutput(); // acks printed after our last read count too
    for (const QByteArray &line : pending.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3 && parts[0] == "ack") {
            acks.push_back(Ack{QString::fromLatin1(parts[1]), parts[2].toInt()});
        }
    }

    cache::SharedIsolatePool pool;
    utils::VirtualScheduler scheduler;
    cache::TaskDriftManager tasks(dir.path(), scheduler, pool);
    QStringList keys;
    for (const Ack &ack : acks) {
        const utils::RatingType rating = utils::RatingTypes::fromNumber(ack.rating);
        keys.push_back(RatingSongTaskModel::taskKey({ack.isrc}, rating));
    }
    const auto rows = test::runTask(tasks.getItemsAsync(keys, /*useExpire=*/false));
    ASSERT_EQ(rows.size(), acks.size());
    for (std::size_t i = 0; i < acks.size(); ++i) {
        ASSERT_TRUE(rows[i].has_value())
            << "lost acknowledged rating of " << acks[i].isrc.toStdString();
        EXPECT_EQ((*rows[i])["rating_song"]["songsIsrcs"],
                  Json::array({acks[i].isrc.toStdString()}));
        EXPECT_EQ((*rows[i])["rating_song"]["rating"].get<int>(), acks[i].rating);
    }
    // The file reopened cleanly: nothing was moved aside as corrupt.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.corrupt-*")}).isEmpty());
}

} // namespace
} // namespace lirva::app::services::cache_base
