#pragma once

#include "app/services/network/https/base_https_service.h"

namespace lirva::app::services::network {

// One class per backend service, so that the container tells them apart by
// type; their operations live with their requests.
#define LIRVA_BACKEND_HTTPS_SERVICE(Name)                                                          \
    class Name final : public BaseHttpsService {                                                   \
    public:                                                                                        \
        using BaseHttpsService::BaseHttpsService;                                                  \
    };

LIRVA_BACKEND_HTTPS_SERVICE(AppOverheadHttpsService)
LIRVA_BACKEND_HTTPS_SERVICE(PlaylistSpotifyHttpsService)
LIRVA_BACKEND_HTTPS_SERVICE(AuthSpotifyHttpsService)
LIRVA_BACKEND_HTTPS_SERVICE(AuthSpotifyLirvaHttpsService)
LIRVA_BACKEND_HTTPS_SERVICE(PartnerSpotifyHttpsService)
LIRVA_BACKEND_HTTPS_SERVICE(AlbumSpotifyHttpsService)
LIRVA_BACKEND_HTTPS_SERVICE(TrackSpotifyHttpsService)
LIRVA_BACKEND_HTTPS_SERVICE(LibraryAppleHttpsService)
LIRVA_BACKEND_HTTPS_SERVICE(TokenLirvaHttpsService)
LIRVA_BACKEND_HTTPS_SERVICE(CatalogAppleHttpsService)
LIRVA_BACKEND_HTTPS_SERVICE(RatingAppleHttpsService)
LIRVA_BACKEND_HTTPS_SERVICE(AuthLirvaHttpsService)

#undef LIRVA_BACKEND_HTTPS_SERVICE

} // namespace lirva::app::services::network
