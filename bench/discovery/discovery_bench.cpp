// The notifications page sorts (and filters) its records on every rebuild:
// the sort of 1,000 records, newest first with undated ones last, and the
// same with a query that reads every record's message. The goal is under
// 2 ms each.
#include "api/models/push_update.h"
#include "app/discovery/notification_record.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using lirva::api::models::ContentTypeResource;
using lirva::api::models::PushUpdate;
using lirva::api::models::Timestamp;
using lirva::app::discovery::NotificationEntry;

// The fixed seed gives both benchmarks the same records on every run, so their figures can be
// compared.
std::vector<NotificationEntry> benchNotifications(int count) {
    std::mt19937 random(46);
    // Both ends are included, giving 401 possible days. With 1,000 records, 950 are dated, so
    // equal timestamps are certain and the sort has ties to deal with.
    std::uniform_int_distribution<int> day(0, 400);
    std::vector<NotificationEntry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    const ContentTypeResource kinds[] = {ContentTypeResource::PlaylistRecom,
                                         ContentTypeResource::Album,
                                         ContentTypeResource::ArtistRecom};
    for (int i = 0; i < count; ++i) {
        PushUpdate record;
        record.id = QStringLiteral("push-") + QString::number(i);
        // One in twenty undated; many share a day.
        if (i % 20 != 0) {
            // The LL suffix keeps the product in 64 bits: 400 days are 34,560,000,000 ms, far
            // beyond a 32-bit int.
            record.updateAt =
                Timestamp::fromEpochMilliseconds(1'760'000'000'000LL + day(random) * 86'400'000LL);
        }
        record.contentType = kinds[i % 3];
        // dataMessage is itself JSON held in a string, hence the escaped quotes that the raw
        // literals keep as written. Reaching Name therefore takes a second parse after the outer
        // object. Names repeat every 97 records, from "Artist 0" to "Artist 96".
        record.contentValue =
            QStringLiteral(R"({"data": {"albumId": ")") + QString::number(800'000'000 + i) +
            QStringLiteral(R"(", "storeFront": "us", "dataMessage": "{\"Name\": \"Artist )") +
            QString::number(i % 97) +
            QStringLiteral(R"(\"}"}, "notification": {"title": "New release )") +
            QString::number(i) + QStringLiteral(R"(", "body": "Out now"}})");
        entries.push_back(NotificationEntry::from(std::move(record)));
    }
    return entries;
}

void BM_NotificationSort1000(benchmark::State &state) {
    const std::vector<NotificationEntry> entries = benchNotifications(1'000);
    for (auto _ : state) {
        // The result holds pointers into entries, not copies, so that vector has to stay alive and
        // unchanged while they are used. It is built before the loop, which leaves only the
        // filtering and sorting timed.
        std::vector<const NotificationEntry *> sorted =
            lirva::app::discovery::filterNotifications(entries, -1, QString());
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_NotificationSort1000)->Unit(benchmark::kMicrosecond);

void BM_NotificationQuery1000(benchmark::State &state) {
    const std::vector<NotificationEntry> entries = benchNotifications(1'000);
    for (auto _ : state) {
        // The query differs in case from the stored names: record 4 holds "Artist 4" and record 40
        // "Artist 40".
        std::vector<const NotificationEntry *> found =
            lirva::app::discovery::filterNotifications(entries, 1, QStringLiteral("artist 4"));
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_NotificationQuery1000)->Unit(benchmark::kMicrosecond);

} // namespace
