#pragma once

// The remote API services, declared for the headers that only hold
// references to them (one header per service in this folder defines each).
namespace lirva::app::services::network {
class AlbumSpotifyHttpsService;
class CatalogAppleHttpsService;
class LibraryAppleHttpsService;
class PlaylistSpotifyHttpsService;
class RatingAppleHttpsService;
class TrackSpotifyHttpsService;
} // namespace lirva::app::services::network
