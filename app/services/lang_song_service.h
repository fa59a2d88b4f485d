#pragma once

#include <QtCore/QString>

#include <optional>

namespace lirva::app::services::reporting {
class AnalyticService;
}

namespace lirva::app::services {

class ArtistRatings;

namespace settings {
class SettingsStore;
}

// What the song filter reads of a catalogue song.
struct SongFilterFacts {
    bool isExplicit = false;
    // False when the song came without its attributes.
    bool hasAttributes = true;
    std::optional<QString> name;
    // Whether `name` holds a Cyrillic letter, when the caller knows it
    // already (a song's checks' facts): then `name` is not read.
    std::optional<bool> nameHasCyrillic;
    // The user's own rating of the song (1 liked).
    std::optional<int> personalRating;
    std::optional<QString> artistId;
};

// The listening filters: skip explicit songs, skip songs titled in Cyrillic
// unless the user likes the song or its artist.
class LangSongService {
public:
    LangSongService(ArtistRatings &artists, reporting::AnalyticService &analytics,
                    settings::SettingsStore &settings);

    [[nodiscard]] bool canPlay(const SongFilterFacts &song) const;
    // The same rule for a caller that reads the two switches itself (they
    // live in the settings store too); `artistRating` is the rating of the
    // song's artist.
    [[nodiscard]] static bool allows(const SongFilterFacts &song, bool skipExplicit,
                                     bool skipCyrillic, int artistRating);
    void skipCyrillic(bool value);
    void skipExplicit(bool value);

    [[nodiscard]] bool isSkippingCyrillic() const { return skipCyrillic_; }
    [[nodiscard]] bool isSkippingExplicit() const { return skipExplicit_; }

    // One or more of а-я, А-Я, Ё, ё.
    [[nodiscard]] static bool containsCyrillic(const QString &text);

private:
    ArtistRatings &artists_;
    reporting::AnalyticService &analytics_;
    settings::SettingsStore &settings_;
    bool skipCyrillic_;
    bool skipExplicit_;
};

} // namespace lirva::app::services
