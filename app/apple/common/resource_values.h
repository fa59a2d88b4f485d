#pragma once

#include "app/apple/common/resource_json.h"

#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>
#include <vector>

namespace lirva::app::apple {

// One soft shadow under a resource's title, drawn from its artwork colour.
struct ArtworkShadow {
    QColor color;
    QPointF offset;
    double blurRadius = 0;
    double spreadRadius = 0;

    bool operator==(const ArtworkShadow &) const = default;
};

// The image of a resource. `url` is a template: "{w}" and "{h}" are replaced
// by the wanted edge in device pixels.
struct Artwork {
    std::optional<QColor> bgColor;
    std::optional<qint64> height;
    std::optional<qint64> width;
    std::optional<QColor> textColor1;
    std::optional<QColor> textColor2;
    std::optional<QColor> textColor3;
    std::optional<QColor> textColor4;
    std::optional<QString> url;

    [[nodiscard]] static Artwork fromMap(const Json &map);
    [[nodiscard]] Json toMap() const;
    // The template filled for an edge of `size` device pixels.
    [[nodiscard]] std::optional<QString> imageUrl(double size) const;
    // None without a background; dark below a relative luminance of 0.5.
    [[nodiscard]] std::optional<bool> isDarkBackground() const;
    [[nodiscard]] std::optional<std::vector<ArtworkShadow>> shadows() const;

    bool operator==(const Artwork &other) const;
};

struct EditorialNotes {
    std::optional<QString> standard;
    std::optional<QString> shortNote; // key "short"

    [[nodiscard]] static EditorialNotes fromMap(const Json &map);
    [[nodiscard]] Json toMap() const;
    bool operator==(const EditorialNotes &) const = default;
};

// How the player addresses a resource; a library item names its catalogue id.
struct PlayParameters {
    std::optional<QString> id;
    std::optional<QString> catalogId{};
    std::optional<QString> kind{};
    std::optional<bool> isLibrary{};
    std::optional<QString> globalId{};
    std::optional<QString> versionHash{};

    [[nodiscard]] static PlayParameters fromMap(const Json &map);
    [[nodiscard]] Json toMap() const;
    bool operator==(const PlayParameters &) const = default;
};

// A short preview of a song. The service puts the preview's image fields on
// the preview object itself, so its artwork is read from the same object.
struct Preview {
    std::optional<Artwork> artwork;
    std::optional<QString> url;

    [[nodiscard]] static Preview fromMap(const Json &map);
    [[nodiscard]] Json toMap() const;
    bool operator==(const Preview &) const = default;
};

struct RelationshipMeta {
    std::optional<qint64> total;

    // None for a value that is not an object.
    [[nodiscard]] static std::optional<RelationshipMeta> fromMap(const Json &map);
    // Keeps "total" even when it is null.
    [[nodiscard]] Json toMap() const;
    bool operator==(const RelationshipMeta &) const = default;
};

// How far a song's ISRC was resolved; stored by index.
enum class LoadedState {
    unload = 0,
    loaded = 1,
    unavailable = 2,
};

class LoadedStates {
public:
    // An index 0 to 2 or a value name in any letter case; anything else,
    // null included, raises utils::RequiredException.
    [[nodiscard]] static LoadedState fromJson(const Json &value);
    [[nodiscard]] static int toIndex(LoadedState state);
    // "LoadedState." and the value's name.
    [[nodiscard]] static QString toString(LoadedState state);
};

} // namespace lirva::app::apple
