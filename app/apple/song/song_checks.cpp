/*
 * Condenses a song's attributes and id into flags, numbers and seeded hashes, so that checks need
 * not read the texts again. The two groups go stale in different ways: the attributes' facts by
 * the `fresh` mark, the id's by comparing the held id with the current one, and both when the
 * process's hash seed changes. checks() renews the first group, and checksWithId() calls it and
 * then renews the second. Both return a reference to the same mutable member, so a later renewal
 * changes what an earlier caller still holds.
 */
#include "app/apple/song/song_checks.h"

#include "app/apple/common/isrc_key.h"

#include <QtCore/QHashFunctions>

namespace lirva::app::apple {

namespace {

// The same text: held together (so neither changed in place since) or of the
// same characters.
bool songChecksSameText(const QString &a, const QString &b) {
    // The buffer test comes first because it spares comparing characters.
    return (a.isSharedWith(b) && a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

} // namespace

bool containsCyrillic(QStringView text) {
    // А-Я and а-я (U+0410 to U+044F), Ё and ё: a plain scan.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Ё and ё lie outside the А to я range and need their own tests; a letter such as U+0456
        // does not count.
        if ((u >= 0x0410 && u <= 0x044F) || u == 0x0401 || u == 0x0451) {
            return true;
        }
    }
    return false;
}

void SongChecks::makeFrom(const std::optional<SongAttributes> &attributes, std::size_t hashSeed) {
    // The reset below clears every member, so the id's facts are set aside and put back; otherwise
    // each attribute change would force them to be made again.
    const std::optional<QString> heldId = std::move(idFrom);
    const bool idKey = hasIdKey;
    const std::size_t idHashSeed = idSeed;
    const std::size_t idKeyHash = idHash;
    *this = SongChecks{};
    idFrom = heldId;
    hasIdKey = idKey;
    idSeed = idHashSeed;
    idHash = idKeyHash;
    seed = hashSeed;
    // Set before the early return, so a song without attributes also counts as done and is not
    // worked out at every check.
    fresh = true;
    hasAttributes = attributes.has_value();
    if (!attributes) {
        return;
    }
    const SongAttributes &a = *attributes;
    hasDuration = a.durationInMillis.has_value();
    hasPlayParams = a.playParams.has_value();
    isExplicit = a.contentRating == QStringLiteral("explicit");
    hasName = a.name.has_value();
    nameHasCyrillic = a.name && containsCyrillic(*a.name);
    hasRating = a.rating.has_value();
    // No rating and a rating of 0 both give 0 here; hasRating tells them apart.
    rating = a.rating.value_or(0);
    if (const std::optional<QString> key = isrcKey(a.isrc)) {
        hasIsrcKey = true;
        isrcKeyHash = qHash(*key, hashSeed);
    }
    if (a.genreNames) {
        hasGenres = true;
        const qsizetype count = a.genreNames->size();
        // Five genres give genresHashed false and a count of 0, so the loop stays within the four
        // slots and hashes nothing. An empty list counts as hashed, with a count of 0.
        genresHashed = count <= qsizetype(kGenres);
        genreCount = genresHashed ? static_cast<std::uint8_t>(count) : 0;
        for (std::size_t i = 0; i < genreCount; ++i) {
            // Folding takes 0x0000000100000002 to 0x00000003.
            genreHashes[i] = foldSongHash(qHash(a.genreNames->at(qsizetype(i)), hashSeed));
        }
    }
    // A bare "2019" has no releaseDateTime, so it sets no release year.
    if (const std::optional<QDateTime> released = a.releaseDateTime()) {
        hasReleaseYear = true;
        releaseYear = released->date().year();
    }
}

void SongChecks::makeIdFrom(const std::optional<QString> &id, std::size_t hashSeed) {
    idFrom = id;
    idSeed = hashSeed;
    hasIdKey = false;
    idHash = 0;
    if (id) {
        // " 42 " and "42" get the same hash, while idFrom keeps the untrimmed text for idIsFrom to
        // compare.
        const QStringView trimmed = QStringView(*id).trimmed();
        if (!trimmed.isEmpty()) {
            hasIdKey = true;
            idHash = qHash(trimmed, hashSeed);
        }
    }
}

bool SongChecks::idIsFrom(const std::optional<QString> &id, std::size_t hashSeed) const {
    // Hashes made with another seed are of no use even for the same id.
    if (idSeed != hashSeed || id.has_value() != idFrom.has_value()) {
        return false;
    }
    return !id || songChecksSameText(*id, *idFrom);
}

// Unused genre slots are compared too; makeFrom leaves them at zero, so they match.
bool SongChecks::sameFacts(const SongChecks &other) const {
    return hasAttributes == other.hasAttributes && hasDuration == other.hasDuration &&
           hasPlayParams == other.hasPlayParams && isExplicit == other.isExplicit &&
           hasName == other.hasName && nameHasCyrillic == other.nameHasCyrillic &&
           hasRating == other.hasRating && rating == other.rating &&
           hasIsrcKey == other.hasIsrcKey && isrcKeyHash == other.isrcKeyHash &&
           hasGenres == other.hasGenres && genresHashed == other.genresHashed &&
           genreCount == other.genreCount && genreHashes == other.genreHashes &&
           hasReleaseYear == other.hasReleaseYear && releaseYear == other.releaseYear &&
           seed == other.seed && hasIdKey == other.hasIdKey && idHash == other.idHash &&
           idSeed == other.idSeed;
}

const SongChecks &SongAttributesField::checks() const {
    const std::size_t seed = QHashSeed::globalSeed();
    if (!checks_.fresh || checks_.seed != seed) {
        checks_.makeFrom(*this, seed);
    }
#ifndef NDEBUG
    // A write through a reference held across a check is the one change the
    // facts cannot see: every check of a debug build makes them afresh.
    SongChecks afresh;
    afresh.makeFrom(*this, seed);
    // makeFrom knows nothing of the id, so its facts are copied over to keep them out of this
    // comparison.
    afresh.hasIdKey = checks_.hasIdKey;
    afresh.idSeed = checks_.idSeed;
    afresh.idHash = checks_.idHash;
    if (!afresh.sameFacts(checks_)) {
        qFatal("SongChecks: a song's attributes changed through a reference held across a "
               "check");
    }
#endif
    return checks_;
}

const SongChecks &SongAttributesField::checksWithId(const std::optional<QString> &id) const {
    const std::size_t seed = QHashSeed::globalSeed();
    (void)checks();
    // Nothing marks a changed id as stale, so it is compared at every call, which is quick while
    // both texts share a buffer.
    if (!checks_.idIsFrom(id, seed)) {
        checks_.makeIdFrom(id, seed);
    }
#ifndef NDEBUG
    // Starting from a copy leaves only the id's facts able to differ.
    SongChecks afresh = checks_;
    afresh.makeIdFrom(id, seed);
    if (!afresh.sameFacts(checks_)) {
        qFatal("SongChecks: a song's id changed unseen");
    }
#endif
    return checks_;
}

} // namespace lirva::app::apple
