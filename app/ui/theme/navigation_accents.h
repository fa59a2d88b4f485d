#pragma once

#include <QtGui/QRgb>

// The fixed accent of each destination of the navigation menu. They are the
// same in both themes: each names its destination, like an app icon would.
namespace lirva::app::ui::theme::kit {

struct NavigationAccents {
    // Home wears the brand's own accent.
    QRgb home = 0xFFFF4D8D;
    QRgb recommendation = 0xFFFF4D8D;
    QRgb currentPlay = 0xFFFF8A65;
    QRgb shareLinks = 0xFF5B7CFF;
    QRgb feed = 0xFF46B7A7;
    QRgb notifications = 0xFFFFB84D;
    QRgb love = 0xFFFF5C8A;
    QRgb library = 0xFFFF6B7A;
    // The import's accent is written the way the imported service's own
    // colours arrive, as text, and read by the same colour parser.
    const char *spotifyText = "2ebd59";
    QRgb appleMusicLink = 0xFFFF375F;
    QRgb topPlaylists = 0xFFFFB648;
    QRgb search = 0xFF58A6FF;
    QRgb allPlaylists = 0xFF8B7BFF;
    QRgb recent = 0xFF2CC5D2;
    QRgb disliked = 0xFF8D96A8;
    QRgb devices = 0xFF35C8D0;
    QRgb settings = 0xFF7C879F;
    QRgb family = 0xFFA56BFF;
    QRgb friends = 0xFFC477FF;
    QRgb relationshipRequests = 0xFFFF73B7;
};
inline constexpr NavigationAccents navigationAccents{};

} // namespace lirva::app::ui::theme::kit
