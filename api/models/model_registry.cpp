#include "api/models/model_registry.h"

#include "api/models/accept_relationship_invite_request.h"
#include "api/models/add_album_user_dto.h"
#include "api/models/add_playlist_user_dto.h"
#include "api/models/add_rating_artist_user_dto.h"
#include "api/models/album.h"
#include "api/models/album_attributes.h"
#include "api/models/album_relationship.h"
#include "api/models/album_relationships.h"
#include "api/models/artist.h"
#include "api/models/artist_attributes.h"
#include "api/models/artist_relationship.h"
#include "api/models/artist_relationships.h"
#include "api/models/artwork.h"
#include "api/models/attributes.h"
#include "api/models/check_album_dto.h"
#include "api/models/check_artists_dto.h"
#include "api/models/check_playlist_dto.h"
#include "api/models/check_sync_response.h"
#include "api/models/connection_history_item.h"
#include "api/models/content_type_resource.h"
#include "api/models/create_custom_playlist_request.h"
#include "api/models/create_relationship_invite_request.h"
#include "api/models/create_share_link_request.h"
#include "api/models/curator.h"
#include "api/models/curator_attributes.h"
#include "api/models/curator_relationship.h"
#include "api/models/curator_relationships.h"
#include "api/models/editorial_notes.h"
#include "api/models/emulator_auth.h"
#include "api/models/family_playback_device_dto.h"
#include "api/models/family_playback_device_session_dto.h"
#include "api/models/friend_liked_song_dto.h"
#include "api/models/friend_playlist_dto.h"
#include "api/models/genre.h"
#include "api/models/genre_attributes.h"
#include "api/models/genre_relationship.h"
#include "api/models/heartbeat_share_session_request.h"
#include "api/models/host_observation_request.h"
#include "api/models/join_share_session_request.h"
#include "api/models/leave_share_session_request.h"
#include "api/models/music_video.h"
#include "api/models/music_video_attributes.h"
#include "api/models/music_video_relationship.h"
#include "api/models/music_video_relationships.h"
#include "api/models/native_apply_ack_dto.h"
#include "api/models/owner_playback_device_dto.h"
#include "api/models/owner_playback_device_session_dto.h"
#include "api/models/owner_playback_now_playing_dto.h"
#include "api/models/play_parameters.h"
#include "api/models/playback_command_request.h"
#include "api/models/playback_command_status.h"
#include "api/models/playback_command_type.h"
#include "api/models/playback_snapshot_dto.h"
#include "api/models/playlist.h"
#include "api/models/playlist_attributes.h"
#include "api/models/playlist_relationship.h"
#include "api/models/playlist_relationships.h"
#include "api/models/playlist_version.h"
#include "api/models/preview.h"
#include "api/models/public_share_history_item_dto.h"
#include "api/models/public_share_view_response.h"
#include "api/models/push_update.h"
#include "api/models/rating.h"
#include "api/models/rating_artist_user.h"
#include "api/models/rating_responce_dto.h"
#include "api/models/rating_song.h"
#include "api/models/rating_song_user.h"
#include "api/models/recent_album_user.h"
#include "api/models/recent_playlist_user.h"
#include "api/models/recent_song_user.h"
#include "api/models/register_owner_playback_device_request.h"
#include "api/models/relationship_dto.h"
#include "api/models/relationship_invite_dto.h"
#include "api/models/relationship_invite_preview_dto.h"
#include "api/models/relationship_invite_status.h"
#include "api/models/relationship_kind.h"
#include "api/models/relationship_person_dto.h"
#include "api/models/renew_host_lease_request.h"
#include "api/models/resume_share_session_request.h"
#include "api/models/session_mode.h"
#include "api/models/session_role.h"
#include "api/models/share_clock_response.h"
#include "api/models/share_command_status_dto.h"
#include "api/models/share_link.h"
#include "api/models/share_link_detail_response.h"
#include "api/models/share_local_playback_mode.h"
#include "api/models/share_session_capabilities_dto.h"
#include "api/models/share_session_context_dto.h"
#include "api/models/share_session_presence_dto.h"
#include "api/models/share_session_status.h"
#include "api/models/share_snapshot_response.h"
#include "api/models/shared_connection.h"
#include "api/models/shared_queue_item_dto.h"
#include "api/models/simple_playlist_data_dto.h"
#include "api/models/song.h"
#include "api/models/song_attributes.h"
#include "api/models/song_relationships.h"
#include "api/models/spotify_api_response.h"
#include "api/models/spotify_authorize_response.h"
#include "api/models/spotify_exchange_request.h"
#include "api/models/spotify_playlist_metadata_batch_request.h"
#include "api/models/spotify_playlist_refresh_response.h"
#include "api/models/spotify_refresh_request.h"
#include "api/models/spotify_seed_request.h"
#include "api/models/spotify_seed_response.h"
#include "api/models/station.h"
#include "api/models/station_attributes.h"
#include "api/models/station_relationship.h"
#include "api/models/store_front.h"
#include "api/models/submit_playback_command_response.h"
#include "api/models/sync_album.h"
#include "api/models/sync_album_dto.h"
#include "api/models/sync_album_relationships.h"
#include "api/models/sync_artist.h"
#include "api/models/sync_artist_dto.h"
#include "api/models/sync_curator_relationship.h"
#include "api/models/sync_playlist.h"
#include "api/models/sync_playlist_dto.h"
#include "api/models/sync_playlist_relationships.h"
#include "api/models/sync_song.h"
#include "api/models/sync_track_relationship.h"
#include "api/models/track_relationship.h"
#include "api/models/update_rating_artist.h"
#include "api/models/update_share_link_request.h"
#include "api/models/user_auth_dto.h"
#include "api/models/user_playlist_type.h"
#include "api/models/value_dto.h"
#include "api/models/version_request.h"
#include "api/models/ws_connect_request.h"
#include "api/models/ws_connect_response.h"

#include <algorithm>

namespace lirva::api::models {

namespace {

template <WireModel M>
std::optional<AnyModel> decodeModel(const Json &value) {
    detail::refuseTooDeepModel(value, M::kTypeName);
    auto model = M::fromJson(value);
    return model ? std::optional<AnyModel>(AnyModel(std::move(*model))) : std::nullopt;
}

template <WireEnum E>
std::optional<AnyModel> decodeEnum(const Json &value) {
    detail::refuseTooDeepModel(value, EnumTraits<E>::kTypeName);
    const auto constant = EnumCodec<E>::decode(value);
    return constant ? std::optional<AnyModel>(AnyModel(*constant)) : std::nullopt;
}

} // namespace

ModelRegistry::ModelRegistry() {
    const auto addModel = [this](std::string_view name, Decoder decode) {
        m_entries.emplace(name, Entry{decode, false});
        ++m_modelCount;
    };
    const auto addEnum = [this](std::string_view name, Decoder decode) {
        m_entries.emplace(name, Entry{decode, true});
        ++m_enumCount;
    };
    addModel(AcceptRelationshipInviteRequest::kTypeName,
             &decodeModel<AcceptRelationshipInviteRequest>);
    addModel(AddAlbumUserDto::kTypeName, &decodeModel<AddAlbumUserDto>);
    addModel(AddPlaylistUserDto::kTypeName, &decodeModel<AddPlaylistUserDto>);
    addModel(AddRatingArtistUserDto::kTypeName, &decodeModel<AddRatingArtistUserDto>);
    addModel(Album::kTypeName, &decodeModel<Album>);
    addModel(AlbumAttributes::kTypeName, &decodeModel<AlbumAttributes>);
    addModel(AlbumRelationship::kTypeName, &decodeModel<AlbumRelationship>);
    addModel(AlbumRelationships::kTypeName, &decodeModel<AlbumRelationships>);
    addModel(Artist::kTypeName, &decodeModel<Artist>);
    addModel(ArtistAttributes::kTypeName, &decodeModel<ArtistAttributes>);
    addModel(ArtistRelationship::kTypeName, &decodeModel<ArtistRelationship>);
    addModel(ArtistRelationships::kTypeName, &decodeModel<ArtistRelationships>);
    addModel(Artwork::kTypeName, &decodeModel<Artwork>);
    addModel(Attributes::kTypeName, &decodeModel<Attributes>);
    addModel(CheckAlbumDto::kTypeName, &decodeModel<CheckAlbumDto>);
    addModel(CheckArtistsDto::kTypeName, &decodeModel<CheckArtistsDto>);
    addModel(CheckPlaylistDto::kTypeName, &decodeModel<CheckPlaylistDto>);
    addModel(CheckSyncResponse::kTypeName, &decodeModel<CheckSyncResponse>);
    addModel(ConnectionHistoryItem::kTypeName, &decodeModel<ConnectionHistoryItem>);
    addModel(CreateCustomPlaylistRequest::kTypeName, &decodeModel<CreateCustomPlaylistRequest>);
    addModel(CreateRelationshipInviteRequest::kTypeName,
             &decodeModel<CreateRelationshipInviteRequest>);
    addModel(CreateShareLinkRequest::kTypeName, &decodeModel<CreateShareLinkRequest>);
    addModel(Curator::kTypeName, &decodeModel<Curator>);
    addModel(CuratorAttributes::kTypeName, &decodeModel<CuratorAttributes>);
    addModel(CuratorRelationship::kTypeName, &decodeModel<CuratorRelationship>);
    addModel(CuratorRelationships::kTypeName, &decodeModel<CuratorRelationships>);
    addModel(EditorialNotes::kTypeName, &decodeModel<EditorialNotes>);
    addModel(EmulatorAuth::kTypeName, &decodeModel<EmulatorAuth>);
    addModel(FamilyPlaybackDeviceDto::kTypeName, &decodeModel<FamilyPlaybackDeviceDto>);
    addModel(FamilyPlaybackDeviceSessionDto::kTypeName,
             &decodeModel<FamilyPlaybackDeviceSessionDto>);
    addModel(FriendLikedSongDto::kTypeName, &decodeModel<FriendLikedSongDto>);
    addModel(FriendPlaylistDto::kTypeName, &decodeModel<FriendPlaylistDto>);
    addModel(Genre::kTypeName, &decodeModel<Genre>);
    addModel(GenreAttributes::kTypeName, &decodeModel<GenreAttributes>);
    addModel(GenreRelationship::kTypeName, &decodeModel<GenreRelationship>);
    addModel(HeartbeatShareSessionRequest::kTypeName, &decodeModel<HeartbeatShareSessionRequest>);
    addModel(HostObservationRequest::kTypeName, &decodeModel<HostObservationRequest>);
    addModel(JoinShareSessionRequest::kTypeName, &decodeModel<JoinShareSessionRequest>);
    addModel(LeaveShareSessionRequest::kTypeName, &decodeModel<LeaveShareSessionRequest>);
    addModel(MusicVideo::kTypeName, &decodeModel<MusicVideo>);
    addModel(MusicVideoAttributes::kTypeName, &decodeModel<MusicVideoAttributes>);
    addModel(MusicVideoRelationship::kTypeName, &decodeModel<MusicVideoRelationship>);
    addModel(MusicVideoRelationships::kTypeName, &decodeModel<MusicVideoRelationships>);
    addModel(NativeApplyAckDto::kTypeName, &decodeModel<NativeApplyAckDto>);
    addModel(OwnerPlaybackDeviceDto::kTypeName, &decodeModel<OwnerPlaybackDeviceDto>);
    addModel(OwnerPlaybackDeviceSessionDto::kTypeName, &decodeModel<OwnerPlaybackDeviceSessionDto>);
    addModel(OwnerPlaybackNowPlayingDto::kTypeName, &decodeModel<OwnerPlaybackNowPlayingDto>);
    addModel(PlayParameters::kTypeName, &decodeModel<PlayParameters>);
    addModel(PlaybackCommandRequest::kTypeName, &decodeModel<PlaybackCommandRequest>);
    addModel(PlaybackSnapshotDto::kTypeName, &decodeModel<PlaybackSnapshotDto>);
    addModel(Playlist::kTypeName, &decodeModel<Playlist>);
    addModel(PlaylistAttributes::kTypeName, &decodeModel<PlaylistAttributes>);
    addModel(PlaylistRelationship::kTypeName, &decodeModel<PlaylistRelationship>);
    addModel(PlaylistRelationships::kTypeName, &decodeModel<PlaylistRelationships>);
    addModel(PlaylistVersion::kTypeName, &decodeModel<PlaylistVersion>);
    addModel(Preview::kTypeName, &decodeModel<Preview>);
    addModel(PublicShareHistoryItemDto::kTypeName, &decodeModel<PublicShareHistoryItemDto>);
    addModel(PublicShareViewResponse::kTypeName, &decodeModel<PublicShareViewResponse>);
    addModel(PushUpdate::kTypeName, &decodeModel<PushUpdate>);
    addModel(RatingArtistUser::kTypeName, &decodeModel<RatingArtistUser>);
    addModel(RatingResponceDto::kTypeName, &decodeModel<RatingResponceDto>);
    addModel(RatingSong::kTypeName, &decodeModel<RatingSong>);
    addModel(RatingSongUser::kTypeName, &decodeModel<RatingSongUser>);
    addModel(RecentAlbumUser::kTypeName, &decodeModel<RecentAlbumUser>);
    addModel(RecentPlaylistUser::kTypeName, &decodeModel<RecentPlaylistUser>);
    addModel(RecentSongUser::kTypeName, &decodeModel<RecentSongUser>);
    addModel(RegisterOwnerPlaybackDeviceRequest::kTypeName,
             &decodeModel<RegisterOwnerPlaybackDeviceRequest>);
    addModel(RelationshipDto::kTypeName, &decodeModel<RelationshipDto>);
    addModel(RelationshipInviteDto::kTypeName, &decodeModel<RelationshipInviteDto>);
    addModel(RelationshipInvitePreviewDto::kTypeName, &decodeModel<RelationshipInvitePreviewDto>);
    addModel(RelationshipPersonDto::kTypeName, &decodeModel<RelationshipPersonDto>);
    addModel(RenewHostLeaseRequest::kTypeName, &decodeModel<RenewHostLeaseRequest>);
    addModel(ResumeShareSessionRequest::kTypeName, &decodeModel<ResumeShareSessionRequest>);
    addModel(ShareClockResponse::kTypeName, &decodeModel<ShareClockResponse>);
    addModel(ShareCommandStatusDto::kTypeName, &decodeModel<ShareCommandStatusDto>);
    addModel(ShareLink::kTypeName, &decodeModel<ShareLink>);
    addModel(ShareLinkDetailResponse::kTypeName, &decodeModel<ShareLinkDetailResponse>);
    addModel(ShareSessionCapabilitiesDto::kTypeName, &decodeModel<ShareSessionCapabilitiesDto>);
    addModel(ShareSessionContextDto::kTypeName, &decodeModel<ShareSessionContextDto>);
    addModel(ShareSessionPresenceDto::kTypeName, &decodeModel<ShareSessionPresenceDto>);
    addModel(ShareSnapshotResponse::kTypeName, &decodeModel<ShareSnapshotResponse>);
    addModel(SharedConnection::kTypeName, &decodeModel<SharedConnection>);
    addModel(SharedQueueItemDto::kTypeName, &decodeModel<SharedQueueItemDto>);
    addModel(SimplePlaylistDataDto::kTypeName, &decodeModel<SimplePlaylistDataDto>);
    addModel(Song::kTypeName, &decodeModel<Song>);
    addModel(SongAttributes::kTypeName, &decodeModel<SongAttributes>);
    addModel(SongRelationships::kTypeName, &decodeModel<SongRelationships>);
    addModel(SpotifyApiResponse::kTypeName, &decodeModel<SpotifyApiResponse>);
    addModel(SpotifyAuthorizeResponse::kTypeName, &decodeModel<SpotifyAuthorizeResponse>);
    addModel(SpotifyExchangeRequest::kTypeName, &decodeModel<SpotifyExchangeRequest>);
    addModel(SpotifyPlaylistMetadataBatchRequest::kTypeName,
             &decodeModel<SpotifyPlaylistMetadataBatchRequest>);
    addModel(SpotifyPlaylistRefreshResponse::kTypeName,
             &decodeModel<SpotifyPlaylistRefreshResponse>);
    addModel(SpotifyRefreshRequest::kTypeName, &decodeModel<SpotifyRefreshRequest>);
    addModel(SpotifySeedRequest::kTypeName, &decodeModel<SpotifySeedRequest>);
    addModel(SpotifySeedResponse::kTypeName, &decodeModel<SpotifySeedResponse>);
    addModel(Station::kTypeName, &decodeModel<Station>);
    addModel(StationAttributes::kTypeName, &decodeModel<StationAttributes>);
    addModel(StationRelationship::kTypeName, &decodeModel<StationRelationship>);
    addModel(StoreFront::kTypeName, &decodeModel<StoreFront>);
    addModel(SubmitPlaybackCommandResponse::kTypeName, &decodeModel<SubmitPlaybackCommandResponse>);
    addModel(SyncAlbum::kTypeName, &decodeModel<SyncAlbum>);
    addModel(SyncAlbumDto::kTypeName, &decodeModel<SyncAlbumDto>);
    addModel(SyncAlbumRelationships::kTypeName, &decodeModel<SyncAlbumRelationships>);
    addModel(SyncArtist::kTypeName, &decodeModel<SyncArtist>);
    addModel(SyncArtistDto::kTypeName, &decodeModel<SyncArtistDto>);
    addModel(SyncCuratorRelationship::kTypeName, &decodeModel<SyncCuratorRelationship>);
    addModel(SyncPlaylist::kTypeName, &decodeModel<SyncPlaylist>);
    addModel(SyncPlaylistDto::kTypeName, &decodeModel<SyncPlaylistDto>);
    addModel(SyncPlaylistRelationships::kTypeName, &decodeModel<SyncPlaylistRelationships>);
    addModel(SyncSong::kTypeName, &decodeModel<SyncSong>);
    addModel(SyncTrackRelationship::kTypeName, &decodeModel<SyncTrackRelationship>);
    addModel(TrackRelationship::kTypeName, &decodeModel<TrackRelationship>);
    addModel(UpdateRatingArtist::kTypeName, &decodeModel<UpdateRatingArtist>);
    addModel(UpdateShareLinkRequest::kTypeName, &decodeModel<UpdateShareLinkRequest>);
    addModel(UserAuthDto::kTypeName, &decodeModel<UserAuthDto>);
    addModel(ValueDto::kTypeName, &decodeModel<ValueDto>);
    addModel(VersionRequest::kTypeName, &decodeModel<VersionRequest>);
    addModel(WSConnectRequest::kTypeName, &decodeModel<WSConnectRequest>);
    addModel(WSConnectResponse::kTypeName, &decodeModel<WSConnectResponse>);
    addEnum(EnumTraits<ContentTypeResource>::kTypeName, &decodeEnum<ContentTypeResource>);
    addEnum(EnumTraits<PlaybackCommandStatus>::kTypeName, &decodeEnum<PlaybackCommandStatus>);
    addEnum(EnumTraits<PlaybackCommandType>::kTypeName, &decodeEnum<PlaybackCommandType>);
    addEnum(EnumTraits<Rating>::kTypeName, &decodeEnum<Rating>);
    addEnum(EnumTraits<RelationshipInviteStatus>::kTypeName, &decodeEnum<RelationshipInviteStatus>);
    addEnum(EnumTraits<RelationshipKind>::kTypeName, &decodeEnum<RelationshipKind>);
    addEnum(EnumTraits<SessionMode>::kTypeName, &decodeEnum<SessionMode>);
    addEnum(EnumTraits<SessionRole>::kTypeName, &decodeEnum<SessionRole>);
    addEnum(EnumTraits<ShareLocalPlaybackMode>::kTypeName, &decodeEnum<ShareLocalPlaybackMode>);
    addEnum(EnumTraits<ShareSessionStatus>::kTypeName, &decodeEnum<ShareSessionStatus>);
    addEnum(EnumTraits<UserPlaylistType>::kTypeName, &decodeEnum<UserPlaylistType>);
}

const ModelRegistry &ModelRegistry::instance() {
    static const ModelRegistry registry;
    return registry;
}

ModelRegistry::Decoder ModelRegistry::find(std::string_view typeName) const {
    const auto it = m_entries.find(typeName);
    return it == m_entries.end() ? nullptr : it->second.decode;
}

bool ModelRegistry::isEnum(std::string_view typeName) const {
    const auto it = m_entries.find(typeName);
    return it != m_entries.end() && it->second.isEnum;
}

std::vector<std::string_view> ModelRegistry::typeNames() const {
    std::vector<std::string_view> names;
    names.reserve(m_entries.size());
    for (const auto &[name, entry] : m_entries) {
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace lirva::api::models
