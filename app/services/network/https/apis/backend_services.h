#pragma once

#include "app/services/network/https/apis/catalog_apple_https_service.h"
#include "app/services/network/https/apis/library_apple_https_service.h"
#include "app/services/network/https/apis/playlist_spotify/playlist_spotify_https_service.h"
#include "app/services/network/https/apis/rating_apple_https_service.h"
#include "app/services/network/https/apis/spotify_https_services.h"
#include "app/services/network/https/base_https_service.h"

namespace lirva::app::services::network {

// One class per backend service, so that the container tells them apart by
// type. These have no operations here; the catalogue, library, ratings and
// Web API services and the playlist import have their own files.
#define LIRVA_BACKEND_HTTPS_SERVICE(Name)                                                          \
    class Name final : public BaseHttpsService {                                                   \
    public:                                                                                        \
        using BaseHttpsService::BaseHttpsService;                                                  \
    };

LIRVA_BACKEND_HTTPS_SERVICE(AppOverheadHttpsService)
LIRVA_BACKEND_HTTPS_SERVICE(AuthSpotifyHttpsService)
LIRVA_BACKEND_HTTPS_SERVICE(AuthSpotifyLirvaHttpsService)
LIRVA_BACKEND_HTTPS_SERVICE(PartnerSpotifyHttpsService)
LIRVA_BACKEND_HTTPS_SERVICE(TokenLirvaHttpsService)
LIRVA_BACKEND_HTTPS_SERVICE(AuthLirvaHttpsService)

#undef LIRVA_BACKEND_HTTPS_SERVICE

} // namespace lirva::app::services::network
