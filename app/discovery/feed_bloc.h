#pragma once

#include "app/apple/album/album.h"
#include "app/apple/artist/artist.h"
#include "bloc/event_transformer.h"
#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace lirva::utils {
class Logger;
class Scheduler;
} // namespace lirva::utils

namespace lirva::app::discovery {

// The feed's albums, newest release first.
struct FeedViewModel {
    std::vector<apple::Album> albums;

    bool operator==(const FeedViewModel &) const = default;
    [[nodiscard]] QString toString() const;
};

class FeedState final : public bloc::QvStateBase<FeedState, FeedViewModel> {
public:
    using QvStateBase::QvStateBase;
};

struct FeedProviderDeps {
    // Waits until the artist ratings are read.
    std::function<QCoro::Task<void>()> ratingsLoaded;
    // The ids of the artists the user likes.
    std::function<QStringList()> likedArtistIds;
    // Artists with their albums, in a storefront.
    std::function<QCoro::Task<std::vector<apple::Artist>>(QStringList ids, QString storeFront,
                                                          bool useCache)>
        artists;
    // Albums by id, in a storefront.
    std::function<QCoro::Task<std::vector<apple::Album>>(QStringList ids, QString storeFront,
                                                         bool useCache)>
        albums;
    // The account's storefront and the one the user browses.
    std::function<QString()> storeFront;
    std::function<QString()> selectedStoreFront;
    std::function<QDateTime()> now;
    utils::Logger *logger = nullptr;
};

// The albums of the artists the user likes, announced ones included,
// newest first, each name and id once. When the browsing storefront is not
// the account's, both storefronts' albums are merged and an album only one
// of them offers is marked "[XX] " with that storefront's code.
class FeedProvider {
public:
    explicit FeedProvider(FeedProviderDeps deps) : deps_(std::move(deps)) {}

    QCoro::Task<std::vector<apple::Album>> loadAlbumsAsync(bool useCache = true);

    // Whether the artists the user likes are no longer those the last load
    // was made for (none made yet: false).
    [[nodiscard]] bool likedArtistsChanged() const;

private:
    [[nodiscard]] QStringList likedArtistIds() const;

    FeedProviderDeps deps_;
    std::optional<QStringList> loadedFor_;
};

class FeedBloc;

class FeedEvent : public bloc::QvBlocEvent<FeedBloc, FeedState> {};

// Loads while the bloc holds no feed; with one it only ends the loading
// mark (a new page loads afresh), unless the artists the user likes changed
// since the feed was loaded: a feed the user comes back to after liking an
// artist loads again rather than stay without that artist's albums.
class LoadFeedEvent final : public FeedEvent {
public:
    QCoro::Task<void> applyAsync(FeedBloc &bloc, bloc::Emitter<FeedState> emitter) override;
};

// A new bloc (and provider) for each page; one event at a time, every load
// handled in turn (none dropped).
class FeedBloc final : public bloc::QvBloc<FeedEvent, FeedState> {
public:
    explicit FeedBloc(std::shared_ptr<FeedProvider> provider,
                      utils::Scheduler *scheduler = nullptr);
    ~FeedBloc() override;

    [[nodiscard]] FeedProvider &provider() const { return *provider_; }

protected:
    [[nodiscard]] bloc::EventTransformer<FeedEvent> transform() override;

private:
    std::shared_ptr<FeedProvider> provider_;
    utils::Scheduler *scheduler_ = nullptr;
};

} // namespace lirva::app::discovery
