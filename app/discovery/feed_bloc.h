#pragma once

#include "app/apple/album/album.h"
#include "app/apple/artist/artist.h"
#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

#include <functional>
#include <vector>

namespace lirva::utils {
class Logger;
}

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

private:
    FeedProviderDeps deps_;
};

class FeedBloc;

class FeedEvent : public bloc::QvBlocEvent<FeedBloc, FeedState> {};

// Loads while the bloc holds no feed; with one it only ends the loading
// mark (a new page loads afresh).
class LoadFeedEvent final : public FeedEvent {
public:
    QCoro::Task<void> applyAsync(FeedBloc &bloc, bloc::Emitter<FeedState> emitter) override;
};

// A new bloc (and provider) for each page; one event at a time.
class FeedBloc final : public bloc::QvBloc<FeedEvent, FeedState> {
public:
    explicit FeedBloc(std::shared_ptr<FeedProvider> provider);

    [[nodiscard]] FeedProvider &provider() const { return *provider_; }

private:
    std::shared_ptr<FeedProvider> provider_;
};

} // namespace lirva::app::discovery
