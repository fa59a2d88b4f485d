/*
 * Turns the small value types that resources carry into structs and back into JSON, and derives
 * shadows, a dark flag and an image address from artwork. Each fromMap reads its keys through the
 * resource_json helpers, so an absent key becomes an empty optional. The toMap methods write by
 * the same helpers, which leave out the key of an empty optional; RelationshipMeta alone writes a
 * null. The colour helpers work on the artwork's background only, and without one the methods that
 * need it return none. Load states go through one name table, used both for reading and for text.
 */
#include "app/apple/common/resource_values.h"

#include "app/apple/common/resource_fields.h"
#include "utils/dynamic_casts.h"
#include "utils/x_string.h"

#include <array>
#include <cmath>

namespace lirva::app::apple {

namespace rj = resource_json;

namespace {

// Kept in the order of the enum's numbers, because toString uses the state's index as the position
// in this table. A new state must be added at the position equal to its value, or toString would
// return another state's name or read past the end.
constexpr std::array<utils::EnumName<LoadedState>, 3> kLoadedStateNames{{
    {LoadedState::unload, "unload"},
    {LoadedState::loaded, "loaded"},
    {LoadedState::unavailable, "unavailable"},
}};

// Undoes the sRGB gamma for one channel in the range 0 to 1. Dark values follow a straight line
// and the rest a power curve: 0.5 gives ((0.5 + 0.055) / 1.055)^2.4, about 0.214.
double resourceValuesLinear(double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Weighted sum of the linear channels. The weights add up to 1, so black gives 0 and white gives
// 1; alpha plays no part.
double resourceValuesLuminance(const QColor &color) {
    return 0.2126 * resourceValuesLinear(color.redF()) +
           0.7152 * resourceValuesLinear(color.greenF()) +
           0.0722 * resourceValuesLinear(color.blueF());
}

// Takes the colour by value, so the caller's colour keeps its own alpha.
QColor resourceValuesWithOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

} // namespace

Artwork Artwork::fromMap(const Json &map) {
    Artwork artwork;
    artwork.bgColor = rj::color(map, "bgColor");
    artwork.height = rj::integer(map, "height");
    artwork.width = rj::integer(map, "width");
    artwork.textColor1 = rj::color(map, "textColor1");
    artwork.textColor2 = rj::color(map, "textColor2");
    artwork.textColor3 = rj::color(map, "textColor3");
    artwork.textColor4 = rj::color(map, "textColor4");
    artwork.url = rj::text(map, "url");
    return artwork;
}

Json Artwork::toMap() const {
    Json map = Json::object();
    rj::put(map, "width", width);
    rj::put(map, "height", height);
    rj::put(map, "url", url);
    rj::put(map, "bgColor", bgColor);
    rj::put(map, "textColor1", textColor1);
    rj::put(map, "textColor2", textColor2);
    rj::put(map, "textColor3", textColor3);
    rj::put(map, "textColor4", textColor4);
    return map;
}

std::optional<QString> Artwork::imageUrl(double size) const {
    if (!url) {
        return std::nullopt;
    }
    return utils::XString::imageUrl(*url, size);
}

std::optional<bool> Artwork::isDarkBackground() const {
    if (!bgColor) {
        return std::nullopt;
    }
    // The limit applies to linear light, not to channel values. A grey with channels at 0.5 has a
    // luminance of about 0.214 and counts as dark; a grey only reaches 0.5 at channels of about
    // 0.735.
    return resourceValuesLuminance(*bgColor) < 0.5;
}

std::optional<std::vector<ArtworkShadow>> Artwork::shadows() const {
    if (!bgColor) {
        return std::nullopt;
    }
    // The alpha is replaced, not multiplied, so a background's own transparency has no effect on
    // the shadows. The two shadows shifted upwards use the stronger tint and the two shifted
    // downwards the fainter one; together they cover the four diagonal directions.
    const QColor strong = resourceValuesWithOpacity(*bgColor, 0.15);
    const QColor faint = resourceValuesWithOpacity(*bgColor, 0.05);
    return std::vector<ArtworkShadow>{
        {strong, QPointF(-0.1, -0.1), 100, 20},
        {strong, QPointF(0.1, -0.1), 100, 20},
        {faint, QPointF(0.1, 0.1), 100, 20},
        {faint, QPointF(-0.1, 0.1), 100, 20},
    };
}

bool Artwork::operator==(const Artwork &other) const {
    return width == other.width && height == other.height && url == other.url &&
           bgColor == other.bgColor && textColor1 == other.textColor1 &&
           textColor2 == other.textColor2 && textColor3 == other.textColor3 &&
           textColor4 == other.textColor4;
}

EditorialNotes EditorialNotes::fromMap(const Json &map) {
    EditorialNotes notes;
    notes.standard = rj::text(map, "standard");
    notes.shortNote = rj::text(map, "short");
    return notes;
}

Json EditorialNotes::toMap() const {
    Json map = Json::object();
    rj::put(map, "standard", standard);
    rj::put(map, "short", shortNote);
    return map;
}

PlayParameters PlayParameters::fromMap(const Json &map) {
    PlayParameters params;
    params.id = rj::text(map, "id");
    params.catalogId = rj::text(map, "catalogId");
    params.kind = rj::text(map, "kind");
    params.isLibrary = rj::boolean(map, "isLibrary");
    params.globalId = rj::text(map, "globalId");
    params.versionHash = rj::text(map, "versionHash");
    return params;
}

Json PlayParameters::toMap() const {
    Json map = Json::object();
    rj::put(map, "id", id);
    rj::put(map, "isLibrary", isLibrary);
    rj::put(map, "globalId", globalId);
    rj::put(map, "catalogId", catalogId);
    rj::put(map, "versionHash", versionHash);
    rj::put(map, "kind", kind);
    return map;
}

Preview Preview::fromMap(const Json &map) {
    Preview preview;
    preview.url = rj::text(map, "url");
    // Only "url" decides whether there is artwork: a preview with a width and a height but no url
    // gets none. The whole preview object is passed on, so the artwork's url is read from the same
    // key as the preview's.
    if (!rj::at(map, "url").is_null()) {
        preview.artwork = Artwork::fromMap(map);
    }
    return preview;
}

Json Preview::toMap() const {
    Json map = Json::object();
    rj::put(map, "url", url);
    rj::putModel(map, "artwork", artwork);
    return map;
}

std::optional<RelationshipMeta> RelationshipMeta::fromMap(const Json &map) {
    // Keeps two cases apart: a value that is no object gives none, while an object without a
    // usable "total" gives a meta whose total is empty.
    if (!map.is_object()) {
        return std::nullopt;
    }
    return RelationshipMeta{rj::integer(map, "total")};
}

Json RelationshipMeta::toMap() const {
    Json map = Json::object();
    // Assigned directly because rj::put would drop the key for an empty total.
    map["total"] = total ? Json(*total) : Json();
    return map;
}

LoadedState LoadedStates::fromJson(const Json &value) {
    return utils::DynamicCasts::asrEnum<LoadedState>(value, kLoadedStateNames);
}

// The enum's numbers are the stored form, so renumbering them would change the meaning of values
// already stored.
int LoadedStates::toIndex(LoadedState state) {
    return static_cast<int>(state);
}

QString LoadedStates::toString(LoadedState state) {
    // Example: LoadedState::loaded has index 1, finds "loaded" in the table and becomes
    // "LoadedState.loaded".
    const auto name = kLoadedStateNames[static_cast<std::size_t>(toIndex(state))].name;
    return QStringLiteral("LoadedState.") +
           QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace lirva::app::apple
