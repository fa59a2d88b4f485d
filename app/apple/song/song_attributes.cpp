/*
 * Turns the JSON form of a song's attributes into typed fields and back, and works out the release
 * date. What fromMap reads, toMap writes back in full, while toSimpleMap and toAndroidMap write
 * chosen parts of it. The release date stays the text that was delivered; releaseDateTime parses
 * it on demand, and releaseLocal builds on that to give a text for display. The parse is kept in
 * two mutable members, so even a const call may write to the object. A new field has to be added
 * to fromMap, toMap and operator== alike, or it gets lost in a round trip or ignored in
 * comparisons.
 */
#include "app/apple/song/song_attributes.h"

#include "app/apple/common/resource_fields.h"

#include <QtCore/QLocale>

namespace lirva::app::apple {

namespace rj = resource_json;

namespace {

// None adds no key, while an empty list is still handed on to be written.
void songAttributesPutGenres(Json &map, const std::optional<QStringList> &names) {
    if (names) {
        rj::putList(map, "genreNames", *names);
    }
}

} // namespace

std::optional<QDateTime> parseIsoDateTime(const QString &text) {
    // The length alone picks the parser: ten characters, as in "2019-05-17", must be a plain date,
    // and ten characters that are no date give none without a try at the other parser.
    if (text.size() == 10) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid()) {
            return QDateTime(date, QTime(0, 0), Qt::LocalTime);
        }
        return std::nullopt;
    }
    // A text with "Z" or an offset keeps that zone; one without is read as local time.
    const QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (dateTime.isValid()) {
        return dateTime;
    }
    return std::nullopt;
}

QString formatYearMonthDay(const QDateTime &dateTime) {
    // The locale's short date with the year in full: numeric year, month, day.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // "M/d/yy" becomes "M/d/yyyy". The test is needed because "yyyy" itself contains "yy" twice,
    // so a format already in full would end up with eight letters.
    if (!format.contains(QStringLiteral("yyyy"))) {
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    }
    // The day is taken in the zone the date-time carries, without conversion to local time.
    return QLocale().toString(dateTime.date(), format);
}

SongAttributes SongAttributes::fromMap(const Json &map, GenreNameSink *genres) {
    SongAttributes attributes;
    attributes.albumName = rj::text(map, "albumName");
    attributes.artistName = rj::text(map, "artistName");
    attributes.artwork = rj::readObject<Artwork>(map, "artwork", "SongAttributes");
    attributes.composerName = rj::text(map, "composerName");
    attributes.contentRating = rj::text(map, "contentRating");
    attributes.discNumber = rj::integer(map, "discNumber");
    attributes.durationInMillis = rj::integer(map, "durationInMillis");
    attributes.editorialNotes =
        rj::readObject<EditorialNotes>(map, "editorialNotes", "SongAttributes");
    attributes.genreNames = rj::textList(map, "genreNames");
    // The dereference relies on genreNames being set by the line above, as an empty list when the
    // map has none.
    if (genres != nullptr) {
        genres->add(*attributes.genreNames);
    }
    attributes.isrc = rj::text(map, "isrc");
    attributes.movementCount = rj::integer(map, "movementCount");
    attributes.movementName = rj::text(map, "movementName");
    attributes.movementNumber = rj::integer(map, "movementNumber");
    attributes.name = rj::text(map, "name");
    attributes.playParams = rj::readObject<PlayParameters>(map, "playParams", "SongAttributes");
    // Set to an empty list first, so that a map without previews gives "empty" and not "none";
    // operator== tells the two apart.
    attributes.previews.emplace();
    if (const Json *previews = rj::lenientList(map, "previews")) {
        attributes.previews =
            rj::readEach(*previews, "SongAttributes", "previews", &Preview::fromMap);
    }
    attributes.releaseDate = rj::text(map, "releaseDate");
    attributes.trackNumber = rj::integer(map, "trackNumber");
    attributes.url = rj::text(map, "url");
    attributes.workName = rj::text(map, "workName");
    attributes.rating = rj::integer(map, "rating");
    return attributes;
}

SongAttributes SongAttributes::copyWith(const std::optional<PlayParameters> &newPlayParams,
                                        const std::optional<qint64> &newRating) const {
    SongAttributes copy = *this;
    // What counts is whether a value was given, not what it is: a new rating of 0 replaces an old
    // 1, while none keeps the 1.
    if (newPlayParams) {
        copy.playParams = newPlayParams;
    }
    if (newRating) {
        copy.rating = newRating;
    }
    return copy;
}

Json SongAttributes::toMap() const {
    Json map = Json::object();
    rj::putModels(map, "previews", previews);
    rj::putModel(map, "artwork", artwork);
    rj::put(map, "artistName", artistName);
    rj::put(map, "url", url);
    rj::put(map, "discNumber", discNumber);
    songAttributesPutGenres(map, genreNames);
    rj::put(map, "durationInMillis", durationInMillis);
    rj::putModel(map, "editorialNotes", editorialNotes);
    rj::put(map, "releaseDate", releaseDate);
    rj::put(map, "name", name);
    rj::put(map, "isrc", isrc);
    rj::put(map, "movementCount", movementCount);
    rj::put(map, "movementName", movementName);
    rj::put(map, "movementNumber", movementNumber);
    rj::put(map, "albumName", albumName);
    rj::putModel(map, "playParams", playParams);
    rj::put(map, "trackNumber", trackNumber);
    rj::put(map, "composerName", composerName);
    rj::put(map, "contentRating", contentRating);
    rj::put(map, "workName", workName);
    rj::put(map, "rating", rating);
    return map;
}

// Leaves out the url, disc and track numbers, editorial notes, movement fields, composer, content
// rating and work name, so attributes read back from this form have none there.
Json SongAttributes::toSimpleMap() const {
    Json map = Json::object();
    rj::putModels(map, "previews", previews);
    rj::putModel(map, "artwork", artwork);
    rj::put(map, "artistName", artistName);
    rj::put(map, "albumName", albumName);
    rj::put(map, "releaseDate", releaseDate);
    rj::put(map, "name", name);
    rj::put(map, "isrc", isrc);
    rj::putModel(map, "playParams", playParams);
    rj::put(map, "rating", rating);
    songAttributesPutGenres(map, genreNames);
    rj::put(map, "durationInMillis", durationInMillis);
    return map;
}

// Genre names are not written here, nor are the disc number, editorial notes and movement fields.
Json SongAttributes::toAndroidMap() const {
    Json map = Json::object();
    rj::putModels(map, "previews", previews);
    rj::putModel(map, "artwork", artwork);
    rj::put(map, "artistName", artistName);
    rj::put(map, "url", url);
    rj::put(map, "durationInMillis", durationInMillis);
    rj::put(map, "releaseDate", releaseDate);
    rj::put(map, "name", name);
    rj::put(map, "isrc", isrc);
    rj::put(map, "albumName", albumName);
    rj::putModel(map, "playParams", playParams);
    rj::put(map, "trackNumber", trackNumber);
    rj::put(map, "composerName", composerName);
    rj::put(map, "contentRating", contentRating);
    rj::put(map, "workName", workName);
    rj::put(map, "rating", rating);
    return map;
}

std::optional<QDateTime> SongAttributes::releaseDateTime() const {
    // Four characters are taken as a bare year, which has no day to build a date from; the held
    // parse is left untouched.
    if (!releaseDate || releaseDate->size() == 4) {
        return std::nullopt;
    }
    const QString &text = *releaseDate;
    // A hit needs a held date and an unchanged text. The same buffer, start and length prove that
    // without reading a character; otherwise the characters are compared, so an equal text from
    // another buffer hits too.
    if (releaseDateTime_ && releaseDateTimeFrom_ &&
        ((text.isSharedWith(*releaseDateTimeFrom_) &&
          text.constData() == releaseDateTimeFrom_->constData() &&
          text.size() == releaseDateTimeFrom_->size()) ||
         text == *releaseDateTimeFrom_)) {
        return releaseDateTime_;
    }
    releaseDateTime_ = parseIsoDateTime(text);
    // Stored together with the date, since the next call trusts the date only for this text.
    releaseDateTimeFrom_ = text;
    return releaseDateTime_;
}

std::optional<QString> SongAttributes::releaseLocal() const {
    // With a US English locale "2019-05-17" gives "5/17/2019"; "2019" has no date and comes back
    // as it is, and a missing release date stays none.
    if (const std::optional<QDateTime> date = releaseDateTime()) {
        return formatYearMonthDay(*date);
    }
    return releaseDate;
}

QString SongAttributes::toString() const {
    return QStringLiteral("SongAttributes name: ") + name.value_or(QStringLiteral("null"));
}

// The held parse is left out on purpose: asking one of two equal objects for its date must not
// make them differ.
bool SongAttributes::operator==(const SongAttributes &other) const {
    return previews == other.previews && artwork == other.artwork &&
           artistName == other.artistName && url == other.url && discNumber == other.discNumber &&
           genreNames == other.genreNames && durationInMillis == other.durationInMillis &&
           editorialNotes == other.editorialNotes && releaseDate == other.releaseDate &&
           name == other.name && isrc == other.isrc && movementCount == other.movementCount &&
           movementName == other.movementName && movementNumber == other.movementNumber &&
           albumName == other.albumName && playParams == other.playParams &&
           trackNumber == other.trackNumber && composerName == other.composerName &&
           contentRating == other.contentRating && workName == other.workName &&
           rating == other.rating;
}

} // namespace lirva::app::apple
