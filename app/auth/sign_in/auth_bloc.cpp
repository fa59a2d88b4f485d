/*
 * Turns start-up, sign-in, storefront and sign-out events into the app-wide authentication state.
 * Each event's applyAsync reads or changes the store, runs the matching hooks and then emits a
 * view model. The store's signedOut signal comes back in as an event too, so a sign-out is handled
 * like the others. After an await, handlers check whether the emitter is done before they go on.
 * The login bloc is told to show its first step when the user turns out to be signed out, so it
 * must not be null.
 */
#include "app/auth/sign_in/auth_bloc.h"

#include "app/auth/sign_in/auth_provider.h"
#include "app/auth/sign_in/auth_store.h"
#include "app/auth/sign_in/login_bloc.h"

namespace lirva::app::auth::sign_in {

namespace {

const QString kAuthBlocTag = QString::fromLatin1(AuthBloc::kTag);

void authBlocRegisterDevice(const AuthBloc &bloc) {
    if (bloc.hooks().registerOwnerDevice) {
        bloc.hooks().registerOwnerDevice();
    }
}

} // namespace

AuthBloc::AuthBloc(AuthProvider &provider, AuthStore &store, std::shared_ptr<LoginBloc> login,
                   AuthBlocHooks hooks)
    : bloc::QvBloc<AuthEvent, AuthState>(AuthState::initial(false),
                                         QString::fromLatin1(kLoggerName))
    , provider_(provider)
    , store_(store)
    , login_(std::move(login))
    , hooks_(std::move(hooks)) {
    // The signal just queues an event. The connection is bound to context_, a member, so it cannot
    // call into a destroyed bloc.
    keepSubscription(QObject::connect(&store_, &AuthStore::signedOut, &context_,
                                      [this]() { add(std::make_shared<AuthSignedOutEvent>()); }));
}

AuthBloc::~AuthBloc() {
    // Closed here, while the members that handlers use still exist.
    close();
}

// Has a side effect besides building the view model: the listen hook runs on each call, a
// storefront change included, so the hook must cope with being called again.
AuthViewModel AuthBloc::authenticated(AuthModel model) const {
    if (hooks_.listen) {
        hooks_.listen();
    }
    return AuthViewModel::authenticated(std::move(model));
}

AuthState AuthBloc::onErrorState(const std::exception_ptr & /*error*/) {
    return state().copyWithoutError();
}

void AuthBloc::onErrorObserver(const std::exception_ptr &error, const AuthEvent &event,
                               const QString &stackTrace) {
    Q_UNUSED(event);
    logger().e(QStringLiteral("auth event failed"), error, kAuthBlocTag, stackTrace);
}

QCoro::Task<void> AuthStartAuthEvent::applyAsync(AuthBloc &bloc, bloc::Emitter<AuthState> emitter) {
    emitter(bloc.state().copyWithoutError());
    AuthStore &store = bloc.store();
    AuthProvider &provider = bloc.provider();
    bool signedIn = false;
    bool readable = true;
    try {
        const AuthModel loaded = co_await store.loadAsync();
        if (emitter.isDone()) {
            co_return;
        }
        // With this flag the stored record alone decides; otherwise the provider's silent check
        // does, after the record has been loaded.
        if (configTestEnvironment_) {
            signedIn = loaded.isSignedIn();
        } else {
            signedIn = co_await provider.authenticateSilentlyAsync();
        }
    } catch (const std::exception &error) {
        // A record that cannot be read leaves the user signed out rather
        // than the app on its splash screen: the login screen can sign in.
        readable = false;
        // signedIn is still false here, so control goes on to the signed-out branch below. A throw
        // from the silent check ends up here as well.
        bloc.logger().e(QStringLiteral("the stored authorisation could not be read"), error,
                        kAuthBlocTag);
    }
    if (emitter.isDone()) {
        co_return;
    }
    if (!signedIn) {
        bloc.login()->add(std::make_shared<LoggedInitialEvent>());
        // After a failed read or check the provider's code is left out, as it need not describe
        // this failure.
        const std::optional<QString> code =
            readable ? provider.appleMusicErrorCode() : std::nullopt;
        emitter(bloc.state().copyWithoutError(AuthViewModel::unauthenticated(code)));
        co_return;
    }
    authBlocRegisterDevice(bloc);
    // Takes the store's current model, since `loaded` was read before the silent check ran.
    emitter(bloc.state().copyWithoutError(bloc.authenticated(store.current())));
}

QCoro::Task<void> AuthSuccessEvent::applyAsync(AuthBloc &bloc, bloc::Emitter<AuthState> emitter) {
    // The event carries no model, so the record is read back from the store. Nothing checks
    // isSignedIn() here: the sign-in must be saved before this event is added.
    const AuthModel loaded = co_await bloc.store().loadAsync();
    if (emitter.isDone()) {
        co_return;
    }
    authBlocRegisterDevice(bloc);
    emitter(bloc.state().copyWithoutError(bloc.authenticated(loaded)));
}

QCoro::Task<void> AuthIntroEvent::applyAsync(AuthBloc &bloc, bloc::Emitter<AuthState> emitter) {
    emitter(bloc.state().copyWithoutError());
    if (bloc.hooks().leaveIntro) {
        bloc.hooks().leaveIntro();
    }
    co_return;
}

QCoro::Task<void> SetStoreFrontEvent::applyAsync(AuthBloc &bloc, bloc::Emitter<AuthState> emitter) {
    // The whole record is loaded, changed in one field and saved, which preserves its other
    // fields.
    AuthModel model = co_await bloc.store().loadAsync();
    if (emitter.isDone()) {
        co_return;
    }
    model.selectedStoreFront = storefront_;
    co_await bloc.store().saveAsync(model);
    // A handler stopped at this point has already saved the storefront; just the new state goes
    // unpublished.
    if (emitter.isDone()) {
        co_return;
    }
    emitter(bloc.state().copyWithoutError(bloc.authenticated(model)));
}

QCoro::Task<void> AuthSignedOutEvent::applyAsync(AuthBloc &bloc, bloc::Emitter<AuthState> emitter) {
    // The hook runs before the signed-out state is emitted, so what it clears is gone by the time
    // listeners react.
    if (bloc.hooks().signedOut) {
        bloc.hooks().signedOut();
    }
    // A login screen that never left its first look (the user was signed
    // in at start) must offer its connect button now.
    if (!bloc.login()->state().data()) {
        bloc.login()->add(std::make_shared<LoggedInitialEvent>());
    }
    emitter(bloc.state().copyWithoutError(
        AuthViewModel::unauthenticated(bloc.provider().lastAppleMusicErrorCode())));
    co_return;
}

} // namespace lirva::app::auth::sign_in
