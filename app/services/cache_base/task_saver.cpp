/*
 * Writes song ratings into the task database and reads them back. addRatingSongs() normalises the
 * ISRCs, then checks for the same row, calls supersede() and writes the new row inside one
 * transaction, so readers never see a song between its old and new rating. A second set of rows,
 * under its own key prefix, notes ratings whose save is still running: keepUnsavedRating() returns
 * the written text, and forgetUnsavedRating() needs that text to remove the row. unsavedRatings()
 * and queuedRatings() list what is left of each kind.
 */
#include "app/services/cache_base/task_saver.h"

#include "app/services/cache_base/rating_song_task_model.h"

#include <QtCore/QSet>

#include <nlohmann/json.hpp>

#include <cstdint>

namespace lirva::app::services::cache_base {
namespace {

// Takes `isrcs` out of every queued row that rates them differently. A row
// is never edited in place: its key names its content, so the rest of it is
// queued again under the key of the rest.
void supersede(cache::CacheTransaction &transaction, const QStringList &isrcs, int rating) {
    const QSet<QString> taken(isrcs.begin(), isrcs.end());
    for (const cache::CacheData &stored :
         transaction.rowsContaining(QString::fromLatin1(RatingSongTaskModel::kTaskName))) {
        const std::optional<RatingTaskRow> row = RatingTaskRow::parse(stored.value);
        // Rows of the same rating stay as they are even when they share songs; the sender removes
        // repeats within a group.
        if (!row || row->task.rating == rating) {
            continue; // malformed rows are the sender's to drop
        }
        // If A,B,C is queued as liked and B is now disliked, the rest is A,C; the old row goes and
        // a liked row for A,C takes its place.
        QStringList rest;
        for (const QString &isrc : row->task.songsIsrcs) {
            if (!taken.contains(isrc)) {
                rest.push_back(isrc);
            }
        }
        // Equal sizes mean that none of the songs was in this row, so it needs no rewrite.
        if (rest.size() == row->task.songsIsrcs.size()) {
            continue;
        }
        transaction.remove(stored.key);
        // Nothing is queued again when each song was taken, or when the row had no rating to pass
        // on.
        if (rest.isEmpty() || !row->task.rating) {
            continue;
        }
        const utils::RatingType restRating =
            *row->task.rating == 100 ? utils::RatingType::loadingState
                                     : utils::RatingTypes::fromNumber(*row->task.rating);
        // The failure count moves to the new row, so a row that was refused before stays among the
        // single retries.
        RatingTaskRow restRow{RatingSongTaskModel::taskKey(rest, restRating),
                              RatingSongTaskModel(rest, row->task.rating), row->attempts};
        // A row already stored under this key names the same songs and rating, so it is kept
        // together with its own failure count.
        if (!transaction.getString(restRow.key, true)) {
            transaction.putString(restRow.key, restRow.toJson());
        }
    }
}

// Never contains the queue's task name, so the queue's sender never reads
// these rows.
const QString kUnsavedRatingPrefix = QStringLiteral("unsaved_rating_song_");

} // namespace

// The returned text serves as a receipt for this very save. If a song is liked twice, with save 1
// and then save 2, the second text replaces the first, and forgetting with the first text leaves
// the second row in place.
QCoro::Task<QString> TaskSaver::keepUnsavedRating(UnsavedRating rating, int save) {
    const QString key = kUnsavedRatingPrefix + rating.isrcKey;
    const nlohmann::ordered_json row = {{"isrc", rating.isrcKey.toStdString()},
                                        {"songId", rating.songId.toStdString()},
                                        {"rating", rating.value},
                                        {"account", rating.account.toStdString()},
                                        {"save", save}};
    const QString written = QString::fromStdString(row.dump());
    // The key depends only on the recording, so this overwrites the row of an earlier rating.
    auto write = m_tasks.transactAsync([key, written](cache::CacheTransaction &transaction) {
        transaction.putString(key, written);
    });
    co_await std::move(write);
    co_return written;
}

QCoro::Task<void> TaskSaver::forgetUnsavedRating(QString isrcKey, QString written) {
    const QString key = kUnsavedRatingPrefix + isrcKey;
    // Compares and removes in one transaction, so a rating written in between cannot be lost.
    auto write = m_tasks.transactAsync([key, written](cache::CacheTransaction &transaction) {
        transaction.removeIfUnchanged(key, written);
    });
    co_await std::move(write);
}

QCoro::Task<std::vector<TaskSaver::UnsavedRating>> TaskSaver::unsavedRatings() {
    auto read = m_tasks.transactAsync([](cache::CacheTransaction &transaction) {
        return transaction.rowsContaining(kUnsavedRatingPrefix);
    });
    const std::vector<cache::CacheData> stored = co_await std::move(read);
    std::vector<UnsavedRating> unsaved;
    for (const cache::CacheData &entry : stored) {
        // Parses without exceptions: broken text gives a discarded value, which is not an object
        // and is skipped by the next check.
        const nlohmann::ordered_json row =
            nlohmann::ordered_json::parse(entry.value.toStdString(), nullptr, false);
        // Each field is tested with contains() first, because reading a missing key of a const
        // JSON object is undefined.
        if (!row.is_object() || !row.contains("isrc") || !row["isrc"].is_string() ||
            !row.contains("songId") || !row["songId"].is_string() || !row.contains("rating") ||
            !row["rating"].is_number_integer()) {
            continue;
        }
        // Checked at full width before it is narrowed to int, so a huge number cannot wrap into a
        // valid rating.
        const auto value = row["rating"].get<std::int64_t>();
        if (value != 1 && value != -1 && value != 0) {
            continue;
        }
        // A missing account does not reject the row; it is returned as an empty text.
        const QString account = row.contains("account") && row["account"].is_string()
                                    ? QString::fromStdString(row["account"].get<std::string>())
                                    : QString();
        unsaved.push_back(UnsavedRating{QString::fromStdString(row["isrc"].get<std::string>()),
                                        QString::fromStdString(row["songId"].get<std::string>()),
                                        static_cast<int>(value), account});
    }
    co_return unsaved;
}

QCoro::Task<void> TaskSaver::addRatingSongs(utils::RatingType rating,
                                            std::optional<QStringList> isrcs) {
    const QStringList normalized = RatingSongTaskModel::normalizeIsrcs(isrcs);
    // Covers an absent list, an empty one and one of blanks only. Nothing is written and the pause
    // is skipped.
    if (normalized.isEmpty()) {
        co_return;
    }
    const int value = utils::RatingTypes::toNumber(rating);
    const RatingTaskRow row{RatingSongTaskModel::taskKey(normalized, rating),
                            RatingSongTaskModel(normalized, value), 0};
    auto write = m_tasks.transactAsync([row, rating](cache::CacheTransaction &transaction) {
        if (transaction.getString(row.key, true)) {
            return; // the same rating of the same songs is already queued
        }
        // A loading rating is no decision yet, so it must not push out a real one. A real rating
        // does take its songs out of loading rows.
        if (rating != utils::RatingType::loadingState) {
            supersede(transaction, row.task.songsIsrcs, *row.task.rating);
        }
        transaction.putString(row.key, row.toJson());
    });
    co_await std::move(write);
    // Runs after the commit, and also when the row was already queued.
    auto pause = m_scheduler.sleepAsync(kPauseMs);
    co_await std::move(pause);
}

QCoro::Task<std::vector<std::pair<QString, int>>> TaskSaver::queuedRatings() {
    auto read = m_tasks.transactAsync([](cache::CacheTransaction &transaction) {
        return transaction.rowsContaining(QString::fromLatin1(RatingSongTaskModel::kTaskName));
    });
    const std::vector<cache::CacheData> stored = co_await std::move(read);
    std::vector<std::pair<QString, int>> queued;
    for (const cache::CacheData &entry : stored) {
        const std::optional<RatingTaskRow> row = RatingTaskRow::parse(entry.value);
        if (!row || !row->task.rating) {
            continue;
        }
        const int value = *row->task.rating;
        // The sender drops a loading rating (100) instead of sending it, so it is not reported as
        // queued.
        if (value != 1 && value != -1 && value != 0) {
            continue;
        }
        // One pair per song and row, so a song that stands in two rows of the same rating appears
        // twice.
        for (const QString &isrc : row->task.songsIsrcs) {
            queued.emplace_back(isrc, value);
        }
    }
    co_return queued;
}

} // namespace lirva::app::services::cache_base
