#pragma once

#include "app/services/cache_base/task_model.h"

#include "utils/rating_type.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace lirva::app::services::cache_base {

// One queued rating: a value for a list of songs by ISRC.
class RatingSongTaskModel final : public TaskModel {
public:
    using Json = nlohmann::ordered_json;

    static constexpr const char *kTaskName = "sync_rating_songs";
    static constexpr int kTaskType = 1;

    RatingSongTaskModel(QStringList songsIsrcs, std::optional<int> rating)
        : songsIsrcs(std::move(songsIsrcs)), rating(rating) {}

    QStringList songsIsrcs;
    std::optional<int> rating; // 1 like, -1 dislike, 0 unrated, 100 loading

    // {"songsIsrcs": [...], "rating": n}
    [[nodiscard]] Json toMap() const;
    [[nodiscard]] QString toJson() const;

    // Trimmed, in capitals, without empty entries, each ISRC once in order of
    // first occurrence.
    [[nodiscard]] static QStringList normalizeIsrcs(const std::optional<QStringList> &isrcs);

    // The row key: "sync_rating_songs_<count>_<first ISRC>_<digest>_RatingType.<name>".
    // The digest covers the whole list, so two lists that share their length
    // and first ISRC never land on one key.
    [[nodiscard]] static QString taskKey(const QStringList &normalizedIsrcs,
                                         utils::RatingType rating);
};

// A task row as stored: {"key", "taskType", "rating_song", ["attempts"]}.
struct RatingTaskRow {
    QString key;
    RatingSongTaskModel task;
    int attempts = 0; // failed sends so far

    [[nodiscard]] RatingSongTaskModel::Json toMap() const;
    [[nodiscard]] QString toJson() const;
    // Absent when the text is not a well-formed task row.
    [[nodiscard]] static std::optional<RatingTaskRow> parse(const QString &text);
};

} // namespace lirva::app::services::cache_base
