// Queues ratings forever, printing "ack <isrc> <rating>" once each is
// durable, while a second loop keeps the database busy with large writes.
// Usage: cache_base_rating_writer <data folder>
#include "app/services/cache_base/rating_song_task_model.h"
#include "app/services/cache_base/task_saver.h"

#include "cache/feature_databases.h"
#include "utils/qt_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <cstdio>
#include <string>

namespace {

using lirva::app::services::cache_base::TaskSaver;
using lirva::utils::RatingType;
using lirva::utils::RatingTypes;

// Never ends by itself. Song numbers are padded to six digits, from QZKILL000000 on, and ratings
// go round like, dislike, unrated, so each acknowledgement names a song of its own.
QCoro::Task<void> queueRatings(TaskSaver &saver) {
    for (int i = 0;; ++i) {
        const QString isrc = QStringLiteral("QZKILL%1").arg(i, 6, 10, QLatin1Char('0'));
        const RatingType rating = i % 3 == 0
                                      ? RatingType::like
                                      : (i % 3 == 1 ? RatingType::dislike : RatingType::unrated);
        auto add = saver.addRatingSongs(rating, QStringList{isrc});
        co_await std::move(add);
        // Printed only after the add has been awaited; any earlier and a kill could lose a rating
        // already acknowledged.
        std::printf("ack %s %d\n", isrc.toLatin1().constData(), RatingTypes::toNumber(rating));
        // Output to a pipe is buffered, so without the flush the reader would wait for lines still
        // held in this process.
        std::fflush(stdout);
    }
}

// Writes 64 KiB values over the same 50 keys, so the database stays busy without growing
// endlessly. Awaiting each write keeps one in flight at a time.
QCoro::Task<void> keepBusy(lirva::cache::DriftManager &tasks) {
    const std::string filler(64 * 1024, 'f');
    for (int i = 0;; ++i) {
        auto put = tasks.putItemAsync(QStringLiteral("filler_%1").arg(i % 50),
                                      nlohmann::ordered_json{{"f", filler}});
        co_await std::move(put);
    }
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    lirva::utils::QtScheduler &scheduler = lirva::utils::QtScheduler::instance();
    lirva::cache::TaskDriftManager tasks(folder, scheduler);
    TaskSaver saver(tasks, scheduler);
    // Starts both loops once the event loop runs. They go on after their task objects are dropped,
    // using objects that live in main.
    QTimer::singleShot(0, &app, [&saver, &tasks]() {
        auto ratings = queueRatings(saver);
        auto busy = keepBusy(tasks);
        Q_UNUSED(ratings);
        Q_UNUSED(busy);
    });
    return QCoreApplication::exec();
}
