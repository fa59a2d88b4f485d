#pragma once

#include "app/base/di/di_delegate.h"

#include <QtCore/QString>

#include <memory>

namespace lirva::cache {
class DriftManager;
}
namespace lirva::app::base::di {
class ServiceContainer;
}

namespace lirva::app::catalogue {

class SongProvider;
class SongRepository;

// Registers songs app-wide: the song store, the three song caches ("song",
// "songId", "songIsrc", entries kept seven days), the repository over them
// and the song provider, which is also the rating queue's sender; its three
// parts (lookups, personal ratings, library) are registered under their own
// types too. The
// repository and the provider are made on first use, when the sign-in
// state, the backend and the rating queue have registered; the artist
// ratings and the love-to-library setting are used when registered.
class SongDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    // `dataFolder`: where the cache databases live (the application's data
    // folder when empty).
    explicit SongDi(QString dataFolder = {}) : dataFolder_(std::move(dataFolder)) {}

    [[nodiscard]] QString delegateName() const override { return QStringLiteral("SongDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    // Nothing of the song feature belongs to these scopes yet; the song
    // card's bloc factory joins the screen-user scope when it lands.
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;

    [[nodiscard]] static std::shared_ptr<SongRepository>
    repository(base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<SongProvider>
    provider(base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<cache::DriftManager>
    songCacheManager(base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<cache::DriftManager>
    songIdCacheManager(base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<cache::DriftManager>
    songIsrcCacheManager(base::di::ServiceContainer &container);

private:
    QString dataFolder_;
};

} // namespace lirva::app::catalogue
