#pragma once

namespace lirva::toolkit {

// The host's keeper of the app's credentials in the desktop's secret store
// (opened beside "/identity", whose worker it shares): its channel and the
// words both ends use.
// Method calls: "read" {"key"} -> text or null; "write" {"key", "value"} ->
// null; "delete" {"key"} -> null. A write the host cannot keep, because no
// secret store exists on this desktop, fails with kUnavailableCode; any
// other failure of the store with kFailedCode.
namespace secure_storage {
inline constexpr auto kChannel = "lirva.plugins/secure_storage";
inline constexpr auto kRead = "read";
inline constexpr auto kWrite = "write";
inline constexpr auto kDelete = "delete";
inline constexpr auto kUnavailableCode = "secure_storage_unavailable";
inline constexpr auto kFailedCode = "secure_storage_failed";
// The item in which the host keeps the music-service user token the user
// gave it; signing out deletes it, so that the next sign-in asks again.
inline constexpr auto kMusicUserTokenKey = "musicUserToken";
} // namespace secure_storage

} // namespace lirva::toolkit
