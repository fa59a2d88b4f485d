#pragma once

#include "app/services/network/https/apis/apis_request.h"
#include "app/services/network/https/apis/spotify_models.h"
#include "app/services/network/https/base_https_service.h"

#include <QtCore/QStringList>

#include <optional>
#include <vector>

namespace lirva::app::services::network {

// Requests to the second streaming service's Web API: GETs in anonymous mode
// (the user's token when connected, else the anonymous one), always reaching
// the network.
template <typename T>
class AlbumSpotifyRequest : public ApisRequest<T> {
public:
    using ApisRequest<T>::ApisRequest;
};
template <typename T>
class TrackSpotifyRequest : public ApisRequest<T> {
public:
    using ApisRequest<T>::ApisRequest;
};

class GetAlbumSpotifyRequest final
    : public AlbumSpotifyRequest<std::optional<spotify::AlbumSpotify>> {
public:
    GetAlbumSpotifyRequest(const Api &api, const QString &id);
};

// One page of an album's tracks, 50 a page from `offset`.
class GetAlbumTracksSpotifyRequest final
    : public AlbumSpotifyRequest<std::optional<spotify::TracksSpotify>> {
public:
    GetAlbumTracksSpotifyRequest(const QString &albumId, const Api &api, qint64 offset);
};

// Up to 50 tracks by their ids, comma-joined.
class GetTrackSpotifyRequest final
    : public TrackSpotifyRequest<std::optional<spotify::TracksResponseSpotify>> {
public:
    GetTrackSpotifyRequest(const Api &api, const QString &ids);
};

class AlbumSpotifyHttpsService final : public BaseHttpsService {
public:
    using BaseHttpsService::BaseHttpsService;

    // `input` is an album id or a web link of the service's album page, whose
    // id part (before any query) is used. None when the answer is empty.
    [[nodiscard]] QCoro::Task<std::optional<spotify::AlbumSpotify>> getAlbumSpotify(QString input);
    [[nodiscard]] QCoro::Task<std::optional<spotify::TracksSpotify>>
    getAlbumTracksSpotify(QString albumId, qint64 offset);

    // The album id named by an id or a web link of the service.
    [[nodiscard]] static QString albumIdFrom(const QString &input);
    [[nodiscard]] Api api() const;
};

class TrackSpotifyHttpsService final : public BaseHttpsService {
public:
    static constexpr int kBatchSize = 50;

    using BaseHttpsService::BaseHttpsService;

    // The distinct ids in order, 50 a request, one request after another; the
    // tracks of every batch in batch order. A failing batch fails the call.
    [[nodiscard]] QCoro::Task<std::vector<spotify::TrackSpotify>>
    getTracksByListSpotify(QStringList ids);
    [[nodiscard]] Api api() const;

private:
    [[nodiscard]] QCoro::Task<std::vector<spotify::TrackSpotify>> getTrackSpotify(QString ids);
};

} // namespace lirva::app::services::network
