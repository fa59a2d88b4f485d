#pragma once

#include <QtCore/QString>

namespace lirva::app::services::settings {

// The settings keys of the whole application, each used exactly as written
// here. Other features keep their own keys in the same database
// ("yearRange", "appleMusicLinkHistory", "playlistShare.v1.<uuid>"); none of
// them may reuse a name below.
namespace keys {
inline constexpr auto kAutoPlay = "autoPlay";
inline constexpr auto kInfinitePlayback = "infinitePlayback";
inline constexpr auto kOnlyNew = "onlyNew";
inline constexpr auto kAllPlVersion = "allPlVersion";
inline constexpr auto kIntro = "intro";
inline constexpr auto kShowControlPanel = "showControlPanel";
inline constexpr auto kLibrarySync = "librarySync";
inline constexpr auto kLoveToLibrary = "loveToLibrary";
inline constexpr auto kIsRotated = "isRotated";
inline constexpr auto kSkipRu = "skipRu";
inline constexpr auto kSkipExplicit = "skipExplicit";
inline constexpr auto kVibrationLevel = "vibration_level";
inline constexpr auto kRecentSongs = "recentSongs";
inline constexpr auto kNavigationWidth = "navigationWidth";
inline constexpr auto kHomeSc = "homeSc";
inline constexpr auto kLang = "lang";
inline constexpr auto kThemeMode = "themeModeV2";
inline constexpr auto kIsDark = "isDark";
inline constexpr auto kShuffle = "shuffle";
inline constexpr auto kPushToken = "pushToken";
inline constexpr auto kPushTokenServer = "pushTokenServer";
inline constexpr auto kStartTrial = "start_trial";
} // namespace keys

// Keys built from a value.
class KeyConfig {
public:
    // "toast" + the rating in decimal + "song": "toast1song", "toast-1song".
    [[nodiscard]] static QString toastSong(int rating) {
        return QStringLiteral("toast") + QString::number(rating) + QStringLiteral("song");
    }
};

// What a key reads as while it is unset.
namespace defaults {
inline constexpr bool kAutoPlay = true;
inline constexpr bool kInfinitePlayback = false;
inline constexpr bool kOnlyNew = false;
inline constexpr int kAllPlVersion = -1;
inline constexpr bool kIntro = false;
inline constexpr bool kLoveToLibrary = true;
inline constexpr bool kIsRotated = false;
inline constexpr bool kSkipRu = false;
inline constexpr bool kSkipExplicit = false;
inline constexpr int kVibrationLevel = 1;
inline constexpr int kShuffle = 0;
inline constexpr bool kStartTrial = false;
inline constexpr int kToastSong = 0;
// The side bar's width while "navigationWidth" is unset, and its bounds.
inline constexpr double kNavigationWidth = 240;
inline constexpr double kNavigationWidthMin = 208;
inline constexpr double kNavigationWidthMax = 360;
} // namespace defaults

} // namespace lirva::app::services::settings
