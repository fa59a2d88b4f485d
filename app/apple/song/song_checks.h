#pragma once

#include "app/apple/song/song_attributes.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace lirva::app::apple {

// Whether `text` holds a Cyrillic letter (А-Я, а-я, Ё, ё).
[[nodiscard]] bool containsCyrillic(QStringView text);

// The 32 bits of a seeded 64-bit hash that a song list's indexes and the
// genre check compare (a list's `SongRowIndex::hashOf` is this of Qt's hash).
[[nodiscard]] constexpr std::uint32_t foldSongHash(std::size_t hash) {
    return static_cast<std::uint32_t>(hash ^ (hash >> 32U));
}

// What every playability check, every listening filter and a song list's
// indexes read of a song, made once from its texts (`Song::checks`): a long
// queue's check and a long list's build read each song's few lines of these
// instead of its texts, each a block of its own, and its members spread over
// its 1.2 KB. The hashes are Qt's, with the process's seed they were made
// with (`seed`): a look-up by them finds the candidates, and the caller
// compares the texts of those alone.
// Aligned to a line of 64 bytes, so that a filter's facts are one line of
// each song.
struct alignas(64) SongChecks {
    // The genres hashed; a song with more is checked by its texts.
    static constexpr std::size_t kGenres = 4;

    // Of the attributes: made again after any change to them (see
    // SongAttributesField). What a filter reads lies in the first 64 bytes.
    bool fresh = false;
    bool hasAttributes = false;
    bool hasDuration = false;
    bool hasPlayParams = false;
    // Content rating "explicit".
    bool isExplicit = false;
    bool hasName = false;
    bool nameHasCyrillic = false;
    bool hasRating = false;
    bool hasIsrcKey = false;
    // Genre names there (an empty list included).
    bool hasGenres = false;
    // Every genre name is hashed in `genreHashes`.
    bool genresHashed = false;
    std::uint8_t genreCount = 0;
    // The release year of `SongAttributes::releaseDateTime`.
    bool hasReleaseYear = false;
    std::int32_t releaseYear = 0;
    std::array<std::uint32_t, kGenres> genreHashes{};
    std::size_t seed = 0;
    qint64 rating = 0;
    // Of `isrcKey(isrc)`.
    std::size_t isrcKeyHash = 0;

    // Of the song's id, trimmed (none when it is blank), read by a list's
    // index alone (`Song::checksWithId`): the id it was made from is held,
    // so the song's own cannot change in place without being told from it (a
    // shared text is copied before it is written).
    bool hasIdKey = false;
    std::size_t idSeed = 0;
    std::size_t idHash = 0;
    std::optional<QString> idFrom;

    // The facts of `attributes` with `seed`; the id's are left as they are.
    void makeFrom(const std::optional<SongAttributes> &attributes, std::size_t hashSeed);
    void makeIdFrom(const std::optional<QString> &id, std::size_t hashSeed);
    // Whether the id's facts are those of `id` with `hashSeed`.
    [[nodiscard]] bool idIsFrom(const std::optional<QString> &id, std::size_t hashSeed) const;
    // Every fact equal (not `fresh` nor what the id's were made from).
    [[nodiscard]] bool sameFacts(const SongChecks &other) const;
};

// A song's attributes (a `std::optional<SongAttributes>` in every use) with
// the song's `SongChecks` beside them: any access that may change them (a
// non-const `->`, `*`, `value`, `emplace`, `reset`, an assignment) marks the
// facts stale, and the next check makes them again. So a song changed
// through its members checks as its new members say. A reference into the
// attributes is not held across a check to be written after it (the check
// cannot see such a write); debug builds make the facts afresh at every check
// and stop at one that differs.
class SongAttributesField : public std::optional<SongAttributes> {
    using Base = std::optional<SongAttributes>;

public:
    SongAttributesField() = default;
    SongAttributesField(const SongAttributesField &other) = default;
    SongAttributesField(SongAttributesField &&other) noexcept
        : Base(std::move(static_cast<Base &>(other))), checks_(std::move(other.checks_)) {
        other.checks_.fresh = false;
    }
    SongAttributesField &operator=(const SongAttributesField &other) {
        if (this != &other) {
            Base::operator=(static_cast<const Base &>(other));
            checks_ = other.checks_;
        }
        return *this;
    }
    SongAttributesField &operator=(SongAttributesField &&other) noexcept {
        if (this != &other) {
            Base::operator=(std::move(static_cast<Base &>(other)));
            checks_ = std::move(other.checks_);
            other.checks_.fresh = false;
        }
        return *this;
    }
    ~SongAttributesField() = default;

    template <typename U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, SongAttributesField>) SongAttributesField &
    operator=(U &&value) {
        stale();
        Base::operator=(std::forward<U>(value));
        return *this;
    }

    [[nodiscard]] const SongAttributes *operator->() const { return Base::operator->(); }
    [[nodiscard]] SongAttributes *operator->() {
        stale();
        return Base::operator->();
    }
    [[nodiscard]] const SongAttributes &operator*() const & { return Base::operator*(); }
    [[nodiscard]] SongAttributes &operator*() & {
        stale();
        return Base::operator*();
    }
    [[nodiscard]] SongAttributes &&operator*() && {
        stale();
        return std::move(Base::operator*());
    }
    [[nodiscard]] const SongAttributes &value() const & { return Base::value(); }
    [[nodiscard]] SongAttributes &value() & {
        stale();
        return Base::value();
    }
    template <typename... Args>
    SongAttributes &emplace(Args &&...args) {
        stale();
        return Base::emplace(std::forward<Args>(args)...);
    }
    void reset() noexcept {
        stale();
        Base::reset();
    }
    void swap(SongAttributesField &other) noexcept { std::swap(*this, other); }

    // Compared as the attributes alone.
    friend bool operator==(const SongAttributesField &a, const SongAttributesField &b) {
        return static_cast<const Base &>(a) == static_cast<const Base &>(b);
    }
    friend bool operator==(const SongAttributesField &a, const Base &b) {
        return static_cast<const Base &>(a) == b;
    }

    // The facts of these attributes, made again where they changed since;
    // those of the song's id are not asked.
    [[nodiscard]] const SongChecks &checks() const;
    // The same with the facts of `id` (the song's).
    [[nodiscard]] const SongChecks &checksWithId(const std::optional<QString> &id) const;

private:
    void stale() noexcept {
        if (checks_.fresh) {
            checks_.fresh = false;
        }
    }

    mutable SongChecks checks_;
};

} // namespace lirva::app::apple
