#include "app/base/di/feature_delegate_registry.h"

namespace lirva::app::base::di {

const QStringList &FeatureDelegateRegistry::criticalOrder() {
    static const QStringList order{
        QStringLiteral("LoggerDi"),       QStringLiteral("FirebaseDi"),
        QStringLiteral("CrashReportDi"),  QStringLiteral("ComputerDi"),
        QStringLiteral("AppSettingsDi"),  QStringLiteral("AnalyticServiceDi"),
        QStringLiteral("LocalizationDi"),
    };
    return order;
}

const QStringList &FeatureDelegateRegistry::serviceBaseOrder() {
    static const QStringList order{
        QStringLiteral("CurrentTimeServiceDi"),
        QStringLiteral("DeepLinkDi"),
        QStringLiteral("ApisServiceDi"),
        QStringLiteral("AuthDi"),
        QStringLiteral("AuthLirvaDi"),
        QStringLiteral("SettingsDi"),
        QStringLiteral("PushServiceDi"),
        QStringLiteral("ReviewServiceDi"),
        QStringLiteral("RelativeSizeDi"),
        QStringLiteral("ThemeDi"),
        QStringLiteral("CommonDi"),
        // The roads from the catalogue and the kit to the facade CommonDi
        // registers; before the catalogue, which asks for them.
        QStringLiteral("BackendAdaptersDi"),
        QStringLiteral("ArtistDi"),
        QStringLiteral("SongDi"),
        QStringLiteral("PlaylistDetailDi"),
        QStringLiteral("PlaylistRecentDi"),
        QStringLiteral("CurrentPlayDi"),
        QStringLiteral("ShareLinkDi"),
        QStringLiteral("SongRecentDi"),
        QStringLiteral("AlbumDi"),
        QStringLiteral("AllPlaylistDi"),
        QStringLiteral("RatingSongDi"),
        QStringLiteral("RecommendationDi"),
        QStringLiteral("LibraryDi"),
        QStringLiteral("AuthSpotifyDi"),
        QStringLiteral("AuthAppleDi"),
        QStringLiteral("SpotifyDi"),
        QStringLiteral("PartnerSpotifyDi"),
        QStringLiteral("TopPlaylistDi"),
        QStringLiteral("GenresDi"),
        QStringLiteral("CopyToLibraryDi"),
        QStringLiteral("YearRangeDi"),
        QStringLiteral("NotificationsDi"),
        QStringLiteral("FeedDi"),
        QStringLiteral("DevelopingDi"),
        QStringLiteral("LikedPlaylistDi"),
        QStringLiteral("RatingArtistDi"),
        QStringLiteral("AlbumRecentDi"),
        QStringLiteral("SearchDi"),
        QStringLiteral("AppleMusicLinkDi"),
    };
    return order;
}

const QStringList &FeatureDelegateRegistry::screenBaseOrder() {
    static const QStringList order{
        QStringLiteral("NavigationDi"),
        QStringLiteral("CustomSnackBarDi"),
        QStringLiteral("AuthDi"),
        QStringLiteral("SettingsDi"),
        QStringLiteral("SettingsPageDi"),
        QStringLiteral("AppDi"),
        QStringLiteral("ErrorDi"),
        QStringLiteral("UpdateDi"),
        QStringLiteral("LoginDi"),
        QStringLiteral("HomeDi"),
        QStringLiteral("SongDi"),
        QStringLiteral("ArtistDi"),
        QStringLiteral("CurrentPlayDi"),
        // The now-playing page, on the route current play registers.
        QStringLiteral("NowPlayingDi"),
        QStringLiteral("ShareLinkDi"),
        // The family, friends and invitations pages.
        QStringLiteral("RelationshipsDi"),
        // The invitation page, inside the shared-listening page.
        QStringLiteral("RelationshipInviteDi"),
        QStringLiteral("SongRecentDi"),
        QStringLiteral("AlbumDi"),
        QStringLiteral("AllPlaylistDi"),
        QStringLiteral("PlaylistDetailDi"),
        QStringLiteral("SongSliderDi"),
        QStringLiteral("RatingSongDi"),
        QStringLiteral("RecommendationDi"),
        QStringLiteral("LibraryDi"),
        QStringLiteral("SpotifyDi"),
        QStringLiteral("PartnerSpotifyDi"),
        QStringLiteral("TopPlaylistDi"),
        QStringLiteral("GenresDi"),
        QStringLiteral("CopyToLibraryDi"),
        QStringLiteral("YearRangeDi"),
        QStringLiteral("NotificationsDi"),
        QStringLiteral("FeedDi"),
        QStringLiteral("DevelopingDi"),
        // The pages of the search and of the music-link opener.
        QStringLiteral("SearchDi"),
        QStringLiteral("AppleMusicLinkDi"),
    };
    return order;
}

const QStringList &FeatureDelegateRegistry::serviceUserOrder() {
    static const QStringList order;
    return order;
}

const QStringList &FeatureDelegateRegistry::screenUserOrder() {
    static const QStringList order{
        QStringLiteral("AuthDi"),
        QStringLiteral("SettingsDi"),
        QStringLiteral("SettingsPageDi"),
        QStringLiteral("LoginDi"),
        QStringLiteral("HomeDi"),
        QStringLiteral("SongDi"),
        QStringLiteral("ArtistDi"),
        QStringLiteral("PlaylistDetailDi"),
        QStringLiteral("PlaylistRecentDi"),
        QStringLiteral("CurrentPlayDi"),
        QStringLiteral("PlaybackAdaptersDi"),
        QStringLiteral("ShareLinkDi"),
        QStringLiteral("SongRecentDi"),
        QStringLiteral("AlbumDi"),
        QStringLiteral("AllPlaylistDi"),
        QStringLiteral("SongSliderDi"),
        QStringLiteral("RatingSongDi"),
        QStringLiteral("RecommendationDi"),
        QStringLiteral("LibraryDi"),
        QStringLiteral("SpotifyDi"),
        QStringLiteral("PartnerSpotifyDi"),
        QStringLiteral("TopPlaylistDi"),
        QStringLiteral("GenresDi"),
        QStringLiteral("CopyToLibraryDi"),
        QStringLiteral("YearRangeDi"),
        QStringLiteral("NotificationsDi"),
        QStringLiteral("FeedDi"),
        QStringLiteral("DevelopingDi"),
        QStringLiteral("LikedAlbumDi"),
        QStringLiteral("LikedPlaylistDi"),
        QStringLiteral("RatingArtistDi"),
        QStringLiteral("AlbumRecentDi"),
        QStringLiteral("RecentDi"),
        QStringLiteral("AlbumSearchDi"),
        QStringLiteral("ArtistSearchDi"),
        QStringLiteral("PlaylistSearchDi"),
        QStringLiteral("SongSearchDi"),
        QStringLiteral("SearchDi"),
        QStringLiteral("CustomScaffoldDi"),
        QStringLiteral("CarPlayDi"),
    };
    return order;
}

const QStringList &FeatureDelegateRegistry::contextOrder() {
    static const QStringList order{QStringLiteral("RelativeSizeDi"), QStringLiteral("ThemeDi")};
    return order;
}

void FeatureDelegateRegistry::add(const QString &name, Factory factory) {
    if (!factory) {
        throw DelegateRegistrationError(QStringLiteral("No factory for ") + name);
    }
    const std::shared_ptr<DIDelegate> sample = factory();
    if (!sample || sample->delegateName() != name) {
        throw DelegateRegistrationError(QStringLiteral("The factory of ") + name +
                                        QStringLiteral(" makes another class"));
    }
    bool listed = false;
    const auto requireHook = [&](const QStringList &order, bool implements, const char *hook) {
        if (!order.contains(name)) {
            return;
        }
        listed = true;
        if (!implements) {
            throw DelegateRegistrationError(name + QStringLiteral(" is listed for the ") +
                                            QLatin1String(hook) +
                                            QStringLiteral(" hook but does not implement it"));
        }
    };
    requireHook(criticalOrder(), dynamic_cast<CriticalDIDelegate *>(sample.get()) != nullptr,
                "critical");
    requireHook(serviceBaseOrder(), dynamic_cast<ServiceBaseDIDelegate *>(sample.get()) != nullptr,
                "service-base");
    requireHook(screenBaseOrder(), dynamic_cast<ScreenBaseDIDelegate *>(sample.get()) != nullptr,
                "screen-base");
    requireHook(serviceUserOrder(), dynamic_cast<ServiceUserDIDelegate *>(sample.get()) != nullptr,
                "service-user");
    requireHook(screenUserOrder(), dynamic_cast<ScreenUserDIDelegate *>(sample.get()) != nullptr,
                "screen-user");
    requireHook(contextOrder(), dynamic_cast<ContextDIDelegate *>(sample.get()) != nullptr,
                "context");
    if (!listed) {
        throw DelegateRegistrationError(name + QStringLiteral(" is in no delegate list"));
    }
    if (m_factories.contains(name)) {
        throw DelegateRegistrationError(name + QStringLiteral(" was added twice"));
    }
    m_factories.insert(name, std::move(factory));
}

std::vector<std::shared_ptr<CriticalDIDelegate>>
FeatureDelegateRegistry::criticalDelegates() const {
    return build<CriticalDIDelegate>(criticalOrder());
}
std::vector<std::shared_ptr<ServiceBaseDIDelegate>>
FeatureDelegateRegistry::serviceBaseDelegates() const {
    return build<ServiceBaseDIDelegate>(serviceBaseOrder());
}
std::vector<std::shared_ptr<ScreenBaseDIDelegate>>
FeatureDelegateRegistry::screenBaseDelegates() const {
    return build<ScreenBaseDIDelegate>(screenBaseOrder());
}
std::vector<std::shared_ptr<ServiceUserDIDelegate>>
FeatureDelegateRegistry::serviceUserDelegates() const {
    return build<ServiceUserDIDelegate>(serviceUserOrder());
}
std::vector<std::shared_ptr<ScreenUserDIDelegate>>
FeatureDelegateRegistry::screenUserDelegates() const {
    return build<ScreenUserDIDelegate>(screenUserOrder());
}
std::vector<std::shared_ptr<ContextDIDelegate>> FeatureDelegateRegistry::contextDelegates() const {
    return build<ContextDIDelegate>(contextOrder());
}

} // namespace lirva::app::base::di
