/*
 * Converts queued song ratings to the text kept in the task database and back. The task's toMap()
 * is nested inside the row's toMap(), and each toJson() dumps its map. RatingTaskRow::parse() goes
 * the other way and gives up with an absent result at the first required field that does not fit.
 * taskKey() expects a list that has been through normalizeIsrcs(), because the key changes with
 * the spelling and order of the ISRCs.
 */
#include "app/services/cache_base/rating_song_task_model.h"

#include "utils/bounded_json.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QSet>

#include <cmath>

namespace lirva::app::services::cache_base {
namespace {

using Json = RatingSongTaskModel::Json;

// A number or numeric text as an integer; absent otherwise.
std::optional<int> asInt(const Json &value) {
    // Fractions are cut towards zero, so 1.9 gives 1, while text must be a whole integer: " 5 "
    // gives 5 but "1.5" gives absent. Booleans, null, arrays and objects are absent as well.
    if (value.is_number_integer()) {
        return static_cast<int>(value.get<std::int64_t>());
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        return std::isfinite(d) ? std::optional<int>(static_cast<int>(d)) : std::nullopt;
    }
    if (value.is_string()) {
        bool ok = false;
        const int n = QString::fromStdString(value.get<std::string>()).trimmed().toInt(&ok);
        return ok ? std::optional<int>(n) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

Json RatingSongTaskModel::toMap() const {
    Json isrcs = Json::array();
    for (const QString &isrc : songsIsrcs) {
        isrcs.push_back(isrc.toStdString());
    }
    Json map = Json::object();
    map["songsIsrcs"] = std::move(isrcs);
    // An absent rating is stored as null, which parse() turns back into an absent one through
    // asInt().
    map["rating"] = rating ? Json(*rating) : Json();
    return map;
}

QString RatingSongTaskModel::toJson() const {
    return QString::fromStdString(toMap().dump());
}

QStringList RatingSongTaskModel::normalizeIsrcs(const std::optional<QStringList> &isrcs) {
    QStringList result;
    if (!isrcs) {
        return result;
    }
    // Holds the normalised form, so " ab1 " and "AB1" count as one song and only the first is
    // kept.
    QSet<QString> seen;
    for (const QString &raw : *isrcs) {
        const QString isrc = raw.trimmed().toUpper();
        if (isrc.isEmpty() || seen.contains(isrc)) {
            continue;
        }
        seen.insert(isrc);
        result.push_back(isrc);
    }
    return result;
}

QString RatingSongTaskModel::taskKey(const QStringList &normalizedIsrcs, utils::RatingType rating) {
    // Sixteen hex digits keep 64 bits of the hash. The order of the list counts: A1,B2 and B2,A1
    // give different keys.
    const QByteArray digest =
        QCryptographicHash::hash(normalizedIsrcs.join(QLatin1Char(',')).toUtf8(),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    // The last three texts are filled in by a single arg() call, so a percent sign inside an ISRC
    // is not taken for a place marker by a later substitution.
    return QStringLiteral("%1_%2_%3_%4_%5")
        .arg(QLatin1String(kTaskName))
        .arg(normalizedIsrcs.size())
        .arg(normalizedIsrcs.isEmpty() ? QString() : normalizedIsrcs.first(),
             QString::fromLatin1(digest), utils::RatingTypes::toString(rating));
}

Json RatingTaskRow::toMap() const {
    Json map = Json::object();
    map["key"] = key.toStdString();
    map["taskType"] = RatingSongTaskModel::kTaskType;
    map["rating_song"] = task.toMap();
    // Left out while it is 0; parse() puts the 0 back.
    if (attempts > 0) {
        map["attempts"] = attempts;
    }
    return map;
}

QString RatingTaskRow::toJson() const {
    return QString::fromStdString(toMap().dump());
}

std::optional<RatingTaskRow> RatingTaskRow::parse(const QString &text) {
    Json map;
    try {
        map = utils::BoundedJson::parse(text);
    } catch (const Json::exception &) {
        return std::nullopt;
    }
    if (!map.is_object()) {
        return std::nullopt;
    }
    const auto key = map.find("key");
    const auto ratingSong = map.find("rating_song");
    if (key == map.end() || !key->is_string() || ratingSong == map.end() ||
        !ratingSong->is_object()) {
        return std::nullopt;
    }
    const auto isrcs = ratingSong->find("songsIsrcs");
    if (isrcs == ratingSong->end() || !isrcs->is_array()) {
        return std::nullopt;
    }
    QStringList list;
    for (const Json &isrc : *isrcs) {
        // One entry that is not text rejects the whole row, so a row is never read with only part
        // of its songs.
        if (!isrc.is_string()) {
            return std::nullopt;
        }
        list.push_back(QString::fromStdString(isrc.get<std::string>()));
    }
    const auto rating = ratingSong->find("rating");
    RatingTaskRow row{QString::fromStdString(key->get<std::string>()),
                      RatingSongTaskModel(std::move(list), rating == ratingSong->end()
                                                               ? std::nullopt
                                                               : asInt(*rating)),
                      0};
    // A missing or unreadable count becomes 0, which makes the row a fresh one for the sender.
    if (const auto attempts = map.find("attempts"); attempts != map.end()) {
        row.attempts = asInt(*attempts).value_or(0);
    }
    return row;
}

} // namespace lirva::app::services::cache_base
