/*
 * Turns the JSON bodies of catalogue answers into Station and Song values and checks the form of
 * catalogue ids. Both decoders parse the body, find its "data" list and pass each element through
 * the same resource check; they differ in what follows a bad element, which fails a station answer
 * but is skipped among songs. The helpers return pointers and references into the parsed tree, so
 * the tree has to stay alive in the decoder while they are used.
 */
#include "host/platform/music_web_resources.h"

#include "host/platform/music_web_api.h"
#include "host/platform/player_error.h"
#include "utils/bounded_json.h"

#include <QtCore/QUrl>

#include <cmath>

namespace lirva::host::platform {

namespace {

using utils::Json;

constexpr qsizetype kMaxIdLength = 128;
// The edge of the cover the media controls get, in pixels.
constexpr int kArtworkEdge = 512;
constexpr qsizetype kMaxUrlLength = 2048;
// A song has one or two; more are not kept.
constexpr qsizetype kMaxPreviews = 4;

PlayerError malformed(const char *what) {
    return {QString::fromLatin1(music_web_error::kDomain), music_web_error::kMalformedBody,
            QStringLiteral("The music service sent an answer that cannot be read (%1).")
                .arg(QLatin1String(what))};
}

bool isIdCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'.' || c == u'_' || c == u'-';
}

// Null stands for both a missing key and a parent that is no object, so lookups can be chained
// without checks. A key whose value is JSON null still gives a pointer.
const Json *member(const Json &object, const char *key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Nothing is converted: an "id" of 123 without quotes counts as absent. The type is tested first
// because get() would otherwise throw the JSON library's own exception.
std::optional<QString> text(const Json &object, const char *key) {
    const Json *value = member(object, key);
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(value->get<std::string>());
}

Json parseBody(const QByteArray &body) {
    try {
        return utils::BoundedJson::parse(body);
    } catch (const Json::exception &) {
        throw malformed("not JSON");
    }
}

// The result refers into `parsed`, so pass a named value that outlives it, not a temporary.
const Json &dataList(const Json &parsed) {
    const Json *data = member(parsed, "data");
    if (data == nullptr) {
        throw malformed("no \"data\"");
    }
    if (!data->is_array()) {
        throw malformed("\"data\" is not a list");
    }
    return *data;
}

// A resource {"id": text, "attributes": {"name": text, …}}.
std::optional<std::pair<QString, const Json *>> resource(const Json &element) {
    // An empty name passes, but one that is no string does not. The decoders rely on this when
    // they dereference text(…, "name") unchecked. The returned pointer belongs to the tree behind
    // `element`.
    const auto id = text(element, "id");
    const Json *attributes = member(element, "attributes");
    if (!id || id->isEmpty() || id->size() > kMaxIdLength || attributes == nullptr ||
        !attributes->is_object() || !text(*attributes, "name")) {
        return std::nullopt;
    }
    return std::make_pair(*id, attributes);
}

// Only the presence of an object counts: "{}" gives true, null or a missing key gives false.
bool hasPlayParams(const Json &attributes) {
    const Json *playParams = member(attributes, "playParams");
    return playParams != nullptr && playParams->is_object();
}

// A plain web address, encoded; none for anything else, so an answer can
// never point the desktop or the player at a local file.
std::optional<QString> webAddress(const QString &text) {
    if (text.size() > kMaxUrlLength) {
        return std::nullopt;
    }
    const QUrl parsed(text, QUrl::StrictMode);
    const QString scheme = parsed.scheme();
    if (!parsed.isValid() || parsed.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        return std::nullopt;
    }
    return parsed.toString(QUrl::FullyEncoded);
}

// The cover's address at a fixed size: the template's "{w}" and "{h}"
// filled in.
std::optional<QString> artworkAddress(const Json &attributes) {
    const Json *artwork = member(attributes, "artwork");
    if (artwork == nullptr) {
        return std::nullopt;
    }
    auto url = text(*artwork, "url");
    if (!url || url->size() > kMaxUrlLength) {
        return std::nullopt;
    }
    const QString edge = QString::number(kArtworkEdge);
    // Has to come before webAddress(), whose strict parse refuses raw braces: "/{w}x{h}.jpg"
    // becomes "/512x512.jpg". A template with any other placeholder left in it gives no cover.
    url->replace(QStringLiteral("{w}"), edge).replace(QStringLiteral("{h}"), edge);
    return webAddress(*url);
}

// "previews": [{"url": text, …}, …]. Read leniently, as the catalogue's
// other clients do: anything but a list gives none, and an element that is
// no object or has no web address is left out.
QList<Preview> previewsOf(const Json &attributes) {
    QList<Preview> previews;
    const Json *list = member(attributes, "previews");
    if (list == nullptr || !list->is_array()) {
        return previews;
    }
    for (const Json &element : *list) {
        // Counts the previews kept, not the elements seen, so a broken element does not use up a
        // place.
        if (previews.size() == kMaxPreviews) {
            break;
        }
        if (const auto url = text(element, "url")) {
            if (auto address = webAddress(*url)) {
                previews.append(Preview{std::move(*address)});
            }
        }
    }
    return previews;
}

} // namespace

bool isCatalogStationId(const QString &id) {
    // The minimum of 4 asks for at least one character after the prefix: "ra." fails, "ra.1"
    // passes.
    if (id.size() < 4 || id.size() > kMaxIdLength || !id.startsWith(QLatin1String("ra."))) {
        return false;
    }
    for (const QChar c : id) {
        if (!isIdCharacter(c.unicode())) {
            return false;
        }
    }
    return true;
}

bool isCatalogSongId(const QString &id) {
    if (id.isEmpty() || id.size() > 20) {
        return false;
    }
    for (const QChar c : id) {
        // Compared with ASCII digits, since QChar::isDigit() would let digits of other scripts
        // through.
        if (c.unicode() < u'0' || c.unicode() > u'9') {
            return false;
        }
    }
    return true;
}

std::optional<Station> decodeStationResponse(const QByteArray &body) {
    const Json parsed = parseBody(body);
    const Json &data = dataList(parsed);
    std::optional<Station> first;
    // Goes on past the first station so that a bad later element still fails the answer: a good
    // one followed by a bad one throws.
    for (const Json &element : data) {
        const auto found = resource(element);
        if (!found) {
            throw malformed("an element is no station");
        }
        if (!first) {
            Station station;
            station.id = found->first;
            station.name = *text(*found->second, "name");
            station.hasPlayParameters = hasPlayParams(*found->second);
            first = station;
        }
    }
    return first;
}

QList<Song> decodeSongsResponse(const QByteArray &body) {
    const Json parsed = parseBody(body);
    const Json &data = dataList(parsed);
    QList<Song> songs;
    for (const Json &element : data) {
        const auto found = resource(element);
        // The result can be shorter than the list asked for, so match songs by id, not by
        // position.
        if (!found) {
            continue;
        }
        const Json &attributes = *found->second;
        Song song;
        song.id = found->first;
        song.title = *text(attributes, "name");
        // A missing artist becomes an empty string, while a missing album or ISRC stays absent.
        song.artistName = text(attributes, "artistName").value_or(QString());
        song.albumTitle = text(attributes, "albumName");
        song.isrc = text(attributes, "isrc");
        if (const Json *millis = member(attributes, "durationInMillis");
            millis != nullptr && millis->is_number()) {
            const double value = millis->get<double>();
            // 215000 gives 215.0 seconds; a negative or non-finite number is ignored and the song
            // is kept without it.
            if (std::isfinite(value) && value >= 0) {
                song.durationSeconds = value / 1000.0;
            }
        }
        song.hasPlayParameters = hasPlayParams(attributes);
        song.artworkUrl = artworkAddress(attributes);
        song.previews = previewsOf(attributes);
        songs.append(song);
    }
    return songs;
}

} // namespace lirva::host::platform
