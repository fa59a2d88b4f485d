#pragma once

#include "app/base/di/di_delegate.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>

namespace lirva::app::auth::sign_in {
struct AuthBlocHooks;
class AuthBloc;
class AuthNavigate;
class AuthProvider;
class AuthStore;
class LoginBloc;
} // namespace lirva::app::auth::sign_in

namespace lirva::app::core::sign_in {

// The music-service sign-in, put together: in the service-base scope the
// auth cache database, `AuthStorage`, `AuthStore` (also the app's
// `AuthStoreReader`) and `AuthProvider`; in the screen-base scope the page
// of the route "intro"; in the screen-user scope `AuthBloc`
// (which starts the silent check outside the test environments),
// `AuthNavigate` (the start routing, also the app's initial-route resolver)
// and the re-authoriser's `MusicSignIn`. Entering home restores the saved
// play queue; a sign-out (a failed re-authorisation) keeps it.
class AuthDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    // A featured playlist of the music service's web player, opened by the
    // login screen's "Open Apple Music".
    static constexpr auto kMusicUrl = "https://music.apple.com/browse?app=music&ct=lirva";
    static constexpr auto kSupportAddress = "support@lirva.app";

    // `dataFolder`: where the auth cache database lives (the application's
    // data folder when empty).
    explicit AuthDi(QString dataFolder = {}) : dataFolder_(std::move(dataFolder)) {}

    [[nodiscard]] QString delegateName() const override { return QStringLiteral("AuthDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;

    [[nodiscard]] static std::shared_ptr<auth::sign_in::AuthStore>
    store(const base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<auth::sign_in::AuthProvider>
    provider(const base::di::ServiceContainer &container);
    [[nodiscard]] static std::shared_ptr<auth::sign_in::AuthBloc>
    bloc(const base::di::ServiceContainer &container);
    // The start routing (`AuthDi.navigate`).
    [[nodiscard]] static std::shared_ptr<auth::sign_in::AuthNavigate>
    navigate(const base::di::ServiceContainer &container);
    // What the authorisation state tells the rest of the app (the bloc's
    // hooks, as the bloc gets them).
    [[nodiscard]] static auth::sign_in::AuthBlocHooks
    blocHooks(base::di::ServiceContainer &container);

private:
    QString dataFolder_;
};

// The login route's page (screen-base scope) and the login screen's bloc, a
// lazy singleton that keeps its state between visits (screen-user scope).
class LoginDi final
    : public base::di::ScreenBaseDIDelegate
    , public base::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("LoginDi"); }
    void registerScreenBaseScope(base::di::ServiceContainer &container) override;
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;

    [[nodiscard]] static std::shared_ptr<auth::sign_in::LoginBloc>
    bloc(const base::di::ServiceContainer &container);
};

} // namespace lirva::app::core::sign_in
