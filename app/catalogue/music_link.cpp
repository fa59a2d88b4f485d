/*
 * Turns an entered web link into a typed target and makes the texts shown or stored for it.
 * tryParse works from the outside in: text, scheme, host, path segments, storefront, and only then
 * the kind, whose id pattern settles the target. The first failed check ends it with none. History
 * entries keep just the url and title, so reading one runs tryParse again and the current checks
 * also apply to links saved earlier.
 */
#include "app/catalogue/music_link.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

namespace lirva::app::catalogue {

QString resourceTypeName(AppleMusicLinkResourceType type) {
    switch (type) {
    case AppleMusicLinkResourceType::song:
        return QStringLiteral("song");
    case AppleMusicLinkResourceType::album:
        return QStringLiteral("album");
    case AppleMusicLinkResourceType::playlist:
        return QStringLiteral("playlist");
    case AppleMusicLinkResourceType::station:
        return QStringLiteral("station");
    }
    // Only a value outside the enum gets here, since the switch covers each named one.
    return QStringLiteral("song");
}

QString toString(AppleMusicLinkResourceType type) {
    return QStringLiteral("AppleMusicLinkResourceType.") + resourceTypeName(type);
}

QString toString(AppleMusicLinkError error) {
    switch (error) {
    case AppleMusicLinkError::invalid:
        return QStringLiteral("AppleMusicLinkError.invalid");
    case AppleMusicLinkError::notFound:
        return QStringLiteral("AppleMusicLinkError.notFound");
    case AppleMusicLinkError::loadFailed:
        return QStringLiteral("AppleMusicLinkError.loadFailed");
    }
    return {};
}

std::optional<AppleMusicLinkTarget> AppleMusicLinkTarget::tryParse(const QString &text,
                                                                   const QString &webHost) {
    const QString trimmed = text.trimmed();
    // The length is taken after trimming, and a text of exactly the maximum still passes.
    if (trimmed.isEmpty() || trimmed.size() > kAppleMusicLinkMaxLength || webHost.isEmpty()) {
        return std::nullopt;
    }
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("https") && scheme != QStringLiteral("http")) {
        return std::nullopt;
    }
    // A link that carries a user name or a port is not one the service
    // shares; such forms are how a look-alike link hides another address.
    if (!url.userInfo().isEmpty() || url.port() != -1) {
        return std::nullopt;
    }
    const QString host = url.host().toLower();
    const QString expected = webHost.toLower();
    // Whole-host comparison: a host that merely starts or ends with the expected name, or has
    // another subdomain, is refused.
    if (host != expected && host != QStringLiteral("www.") + expected) {
        return std::nullopt;
    }
    QStringList segments;
    // The path is split while still encoded and each piece decoded afterwards, so an encoded
    // separator can still be seen. Empty parts are skipped, so doubled or trailing slashes do not
    // shift the positions read below.
    for (const QString &encoded :
         url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // An encoded slash or backslash would join two segments into one.
        if (encoded.contains(QStringLiteral("%2f"), Qt::CaseInsensitive) ||
            encoded.contains(QStringLiteral("%5c"), Qt::CaseInsensitive)) {
            return std::nullopt;
        }
        segments.push_back(QUrl::fromPercentEncoding(encoded.toUtf8()));
    }
    // Guards the fixed positions used below: storefront at 0, kind at 1 and, for stations, the
    // slug at 2.
    if (segments.size() < 4) {
        return std::nullopt;
    }
    static const QRegularExpression storefrontPattern(QStringLiteral("^[a-z]{2}$"));
    static const QRegularExpression stationPattern(QStringLiteral("^(?:ra|st)\\.[A-Za-z0-9-]+$"));
    static const QRegularExpression playlistPattern(QStringLiteral("^pl\\.[A-Za-z0-9-]+$"));
    static const QRegularExpression digitsPattern(QStringLiteral("^\\d+$"));
    const auto whole = [](const QRegularExpression &pattern, const QString &value) {
        // \d would also take digits of other scripts; ids are ASCII.
        for (const QChar c : value) {
            if (c.unicode() > 0x7f) {
                return false;
            }
        }
        return pattern.match(value).hasMatch();
    };
    AppleMusicLinkTarget target;
    target.url = trimmed;
    // Lower-cased before the check, so "US" is accepted and kept as "us"; "usa" fails the
    // two-letter pattern.
    target.storefront = segments[0].toLower();
    if (!whole(storefrontPattern, target.storefront)) {
        return std::nullopt;
    }
    const QString kind = segments[1].toLower();
    // The id is taken from the end, so extra segments between the kind and the id are tolerated.
    const QString last = segments.back();
    if (kind == QStringLiteral("station")) {
        if (!whole(stationPattern, last)) {
            return std::nullopt;
        }
        target.type = AppleMusicLinkResourceType::station;
        target.id = last;
        // For /us/station/late-night/ra.123 the slug is "late-night" and the id "ra.123".
        target.slug = segments[2];
        return target;
    }
    if (kind == QStringLiteral("playlist")) {
        if (!whole(playlistPattern, last)) {
            return std::nullopt;
        }
        target.type = AppleMusicLinkResourceType::playlist;
        target.id = last;
        return target;
    }
    // The remaining kinds need a numeric last segment, even an album link whose query names a
    // song.
    if (!whole(digitsPattern, last)) {
        return std::nullopt;
    }
    if (kind == QStringLiteral("album")) {
        const QString song =
            QUrlQuery(url).queryItemValue(QStringLiteral("i"), QUrl::FullyDecoded).trimmed();
        // A missing or blank "i" means the album itself. /us/album/name/123?i=456 becomes song
        // 456, and the album id 123 is not kept.
        if (song.isEmpty()) {
            target.type = AppleMusicLinkResourceType::album;
            target.id = last;
            return target;
        }
        if (!whole(digitsPattern, song)) {
            return std::nullopt;
        }
        target.type = AppleMusicLinkResourceType::song;
        target.id = song;
        return target;
    }
    if (kind == QStringLiteral("song")) {
        target.type = AppleMusicLinkResourceType::song;
        target.id = last;
        return target;
    }
    return std::nullopt;
}

// The url and slug are left out, so an album link with i=456 and a direct link to song 456 in the
// same storefront share one key, though operator== tells them apart by url.
QString AppleMusicLinkTarget::historyKey() const {
    return resourceTypeName(type) + QLatin1Char(':') + storefront + QLatin1Char(':') + id;
}

QString AppleMusicLinkTarget::stationTitleFallback() const {
    if (!slug) {
        return id;
    }
    QStringList words;
    // Each piece is a copy, so changing its first letter leaves the slug alone: "late--night-jazz"
    // gives "Late Night Jazz".
    for (QString piece : slug->split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
        // The slug was percent-decoded, so a piece can consist of blanks alone.
        if (piece.trimmed().isEmpty()) {
            continue;
        }
        piece[0] = piece[0].toUpper();
        words.push_back(piece);
    }
    // A slug of dashes or blanks alone names nothing; a station is never
    // played or remembered without a name.
    if (words.isEmpty()) {
        return id;
    }
    return words.join(QLatin1Char(' '));
}

// A name that is present but empty is still returned; only an absent one moves on to the next
// resource and finally to the id.
QString AppleMusicLinkResult::title() const {
    if (song && song->attributes && song->attributes->name) {
        return *song->attributes->name;
    }
    if (album && album->attributes && album->attributes->name) {
        return *album->attributes->name;
    }
    if (playlist && playlist->attributes && playlist->attributes->name) {
        return *playlist->attributes->name;
    }
    if (station && station->attributes && station->attributes->name) {
        return *station->attributes->name;
    }
    return target.id;
}

apple::Json AppleMusicLinkHistoryItem::toJson() const {
    // Type, storefront, id and slug are not stored because fromJson derives them from the url.
    return {{"url", target.url.toStdString()}, {"title", title.toStdString()}};
}

std::optional<AppleMusicLinkHistoryItem>
AppleMusicLinkHistoryItem::fromJson(const apple::Json &map, const QString &webHost) {
    // The contains check must come first: operator[] on a const JSON object requires the key to
    // exist.
    if (!map.is_object() || !map.contains("url") || !map["url"].is_string()) {
        return std::nullopt;
    }
    // An entry saved for a different host fails here and yields none.
    std::optional<AppleMusicLinkTarget> target = AppleMusicLinkTarget::tryParse(
        QString::fromStdString(map["url"].get<std::string>()), webHost);
    if (!target) {
        return std::nullopt;
    }
    QString title;
    if (map.contains("title") && map["title"].is_string()) {
        title = QString::fromStdString(map["title"].get<std::string>());
    }
    // Has to run before the target is moved into the result below, as it still reads the id.
    if (title.trimmed().isEmpty()) {
        title = target->id;
    }
    return AppleMusicLinkHistoryItem{std::move(*target), std::move(title)};
}

} // namespace lirva::app::catalogue
