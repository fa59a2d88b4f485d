#pragma once

#include "app/apple/common/resource.h"
#include "app/apple/song/song_attributes.h"
#include "app/apple/song/song_checks.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lirva::app::apple {

class SongPlayability;
class SongRelationships;
struct SongPlayRules;

// One song of the music service, the unit of everything that plays, rates,
// lists and caches music. Songs are shared (`std::shared_ptr<Song>`): a
// placeholder is filled in place once its ISRC is resolved (`fillFrom`, which
// tells the listeners), so every list holding it sees the change. A rating
// never changes a song: `withRating` makes a new one, which the song
// provider publishes, so that a song once handed out stays as it was.
class Song final : public Resource {
public:
    using Listener = std::function<void()>;

    Song() = default;
    // A copy is a new song: it has no listeners.
    Song(const Song &other);
    Song &operator=(const Song &other);
    ~Song() override;

    // The members lie in the order every playability check and every list
    // build reads them: the attributes, with the mark that there are any and
    // the facts the checks read of them right after it (see `checks`), then
    // the small members, so that a check of a long queue reads a few lines in
    // a row at the song's end, and the id at its start, instead of a dozen
    // lines and texts spread over its 1.2 KB.
    SongAttributesField attributes;
    LoadedState loadedIsrc = LoadedState::unload;
    // The user's own storefront when the song was read.
    std::optional<QString> userStoreFront;
    // The storefront the song was requested in.
    std::optional<QString> currentStoreFront;
    std::shared_ptr<const SongRelationships> relationships;

    // None for null. A map without "userStoreFront" takes the context's user
    // storefront, one without "currentStoreFront" the context's. Raises
    // utils::RequiredException for a bad "loadedIsrc" and ResourceReadError
    // for attributes or relationships that are no object.
    [[nodiscard]] static std::shared_ptr<Song> fromMap(const Json &map, const ReadContext &context);
    // A song known only by its ISRC, resolved later.
    [[nodiscard]] static std::shared_ptr<Song> placeholder(const QString &isrc);
    // Independent copies of `songs` (read back from their map form, each in
    // its own storefront), so a list handed on is not changed in place by
    // later fills; missing songs are left out.
    [[nodiscard]] static std::vector<std::shared_ptr<Song>>
    copiesOf(const std::vector<std::shared_ptr<Song>> &songs);
    // A placeholder from what the system player reports as playing.
    [[nodiscard]] static std::shared_ptr<Song>
    fromNowPlaying(const std::optional<QString> &id, const std::optional<QString> &title,
                   const std::optional<QString> &artist, const std::optional<QString> &albumTitle,
                   const std::optional<QString> &isrc);

    // Full form (caches, copies).
    [[nodiscard]] Json toMap() const override;
    // Compact form (the play queue cache): no load state, no relationships.
    [[nodiscard]] Json toSaveMap() const;
    // The song sent with a published playlist: "id" is the ISRC as
    // delivered. Throws std::logic_error for a song without attributes.
    [[nodiscard]] Json toSync() const;
    // The form the native player gets beside the ids.
    [[nodiscard]] Json toAndroidJson() const;

    // Resolved: an ISRC key, a name, an id and an artist or album id.
    [[nodiscard]] bool loaded() const;
    // Requested in the user's own storefront, with an id.
    [[nodiscard]] bool canUseSongId() const;
    // The one answer to "can this song play", for every row that greys it,
    // every queue that skips it and every tap that refuses it: read in the
    // user's own storefront with an id, with attributes, a duration and play
    // parameters, not unavailable, and, when `rules` carry the listening
    // filters, kept by them (ratings, language and explicit content, only
    // new, genres, release year). Defined in song_playability.cpp.
    [[nodiscard]] bool isPlayable() const;
    [[nodiscard]] bool isPlayable(const SongPlayRules &rules) const;
    // Every reason the song does not play under `rules`.
    [[nodiscard]] SongPlayability playability(const SongPlayRules &rules) const;
    [[nodiscard]] std::optional<QString> artistId() const;
    // The text `artistId` gives, without a copy (nullptr for none): the
    // listening check reads it for every candidate of a queue.
    [[nodiscard]] const QString *artistIdText() const;
    [[nodiscard]] std::optional<QString> albumId() const;
    [[nodiscard]] bool isExplicit() const;
    [[nodiscard]] std::optional<QString> isrcKey() const;
    // The id the player is given: the play parameters' catalogue id, else the id.
    [[nodiscard]] std::optional<QString> catalogueKey() const;
    [[nodiscard]] std::optional<qint64> rating() const;
    // What the playability checks and the listening filters read of this
    // song, made once after each change (see SongAttributesField).
    [[nodiscard]] const SongChecks &checks() const { return attributes.checks(); }
    // The same with the facts of its id, which a list's indexes read.
    [[nodiscard]] const SongChecks &checksWithId() const { return attributes.checksWithId(id); }

    // "artist - name (album - release) "; missing parts read "null".
    [[nodiscard]] QString shareTitle() const;
    [[nodiscard]] QString subject(const QString &siteName) const;
    // origin + "/song/" + storefront + "/" + ISRC key.
    [[nodiscard]] QString shareUrl(const QString &origin, const QString &storeFront) const;
    [[nodiscard]] QString toString() const;

    // Value equality over id, href, type, attributes, relationships, both
    // storefronts and the load state.
    bool operator==(const Song &other) const;

    // Replaces every field with the resolved song's, then tells the listeners.
    void fillFrom(const Song &resolved);
    // A new song with this personal rating (attributes are made when
    // missing); this one is left as it is.
    [[nodiscard]] std::shared_ptr<Song> withRating(qint64 rating) const;
    // The load state as resolved, told to the listeners.
    void setLoadedIsrc(LoadedState state);

    // Called after every change made through the methods above.
    [[nodiscard]] int subscribe(Listener listener);
    void unsubscribe(int id);

private:
    void notifyChanged();

    std::vector<std::pair<int, Listener>> listeners_;
    int nextListenerId_ = 0;
};

using SongPtr = std::shared_ptr<Song>;

// Asks the processor for the lines of `song` a playability check reads: the
// id's at its start, the first of its checks' facts, and those from its load
// state to its relationships, in a row (see the members' order). A long queue's
// songs lie anywhere in memory, and a check waited for each of them in turn;
// asking for all of a song's 1.2 KB took the processor's line buffers from the
// lines the check did read. Nothing for none.
void prefetchSongChecks(const Song *song);

} // namespace lirva::app::apple
