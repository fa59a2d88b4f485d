#pragma once

#include <QtCore/QString>

#include <cstdint>

namespace lirva::app::apple {

class KnownSongs;
class Song;

// The listening filters, read at the moment of each check.
class ListeningFilters {
public:
    virtual ~ListeningFilters() = default;
    // 1, -1 or 0 (also for an unknown artist).
    [[nodiscard]] virtual int artistRating(const QString &artistId) const = 0;
    // The language and explicit-content filter.
    [[nodiscard]] virtual bool languageAllows(const Song &song) const = 0;
    [[nodiscard]] virtual bool genresAllow(const Song &song) const = 0;
    [[nodiscard]] virtual bool yearAllows(const Song &song) const = 0;
    [[nodiscard]] virtual bool onlyNew() const = 0;
};

// What a playability question is asked under. Without filters only the song
// itself is asked about: whether a tap may play it and whether a row greys it.
struct SongPlayRules {
    const ListeningFilters *filters = nullptr;
    // The songs the user already heard, for "only new" (none: none heard).
    const KnownSongs *known = nullptr;
    // No song of the list is rated other than liked: "only new" lets known
    // songs through.
    bool allLoved = false;
    // The song is the one playing now: "only new" lets it through.
    bool currentPlay = false;
};

// Why a song does not play; several reasons can hold at once.
enum class SongPlayBlock : std::uint8_t {
    // The catalogue has the recording but cannot play it.
    unavailable = 1U << 0U,
    // Not read in the user's own storefront, or without an id.
    elsewhere = 1U << 1U,
    // Without attributes, a duration or play parameters.
    incomplete = 1U << 2U,
    // A listening filter keeps it out.
    filtered = 1U << 3U,
};

// The answer of `Song::playability`: the set of reasons, empty when the song
// plays.
class SongPlayability {
public:
    [[nodiscard]] bool playable() const { return blocks_ == 0; }
    [[nodiscard]] bool has(SongPlayBlock block) const {
        return (blocks_ & static_cast<std::uint8_t>(block)) != 0;
    }
    void add(SongPlayBlock block) { blocks_ |= static_cast<std::uint8_t>(block); }

    bool operator==(const SongPlayability &other) const = default;

private:
    std::uint8_t blocks_ = 0;
};

} // namespace lirva::app::apple
