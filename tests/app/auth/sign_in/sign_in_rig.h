#pragma once

// The sign-in on the virtual clock: the auth cache in a temporary folder,
// the secrets in memory, the host's "/music" end on a messenger pair (the
// real host dispatcher with a scripted music authorisation, or the
// scriptable channel peer), and the music service's web API at a loopback
// HTTPS server.
#include "app/auth/lirva/auth_lirva_repository.h"
#include "app/auth/sign_in/auth_provider.h"
#include "app/auth/sign_in/auth_storage.h"
#include "app/auth/sign_in/auth_store.h"
#include "app/l10n/custom_localization.h"
#include "app/services/common/audio_service.h"
#include "app/services/http_client_base/http_client_base.h"
#include "app/services/http_client_base/retry_runner.h"
#include "app/services/http_service_base/http_service.h"
#include "app/services/network/https/https_exception.h"
#include "cache/feature_databases.h"
#include "cache/shared_isolate_pool.h"
#include "host/music/music_channel_handler.h"
#include "host/platform/bundle_info.h"
#include "host/platform/in_memory_music_catalog.h"
#include "host/platform/music_service.h"
#include "host/platform/simulated_music_player.h"
#include "host/platform/url_opener.h"
#include "tests/support/loopback_https_server.h"
#include "tests/support/music_channel_peer.h"
#include "tests/support/recording_logger.h"
#include "tests/support/run_task.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/channel_names.h"
#include "toolkit/method_channel.h"
#include "utils/logger_di.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace lirva::app::auth::sign_in::rig {

using host::platform::AuthorizationStatus;
using host::platform::CloudServiceController;
using host::platform::CloudServiceReply;

// How the scripted music service answers the host's controller.
enum class SignInHostMode {
    granted,        // authorised, catalogue playback, a token
    denied,         // the user refused
    restricted,     // access is restricted on this computer
    noSubscription, // authorised, but no catalogue playback
    neverAnswers,   // the token request never completes
};

struct SignInHostRecord {
    int tokenRequests = 0;
    int renewals = 0;
    QString token = QStringLiteral("user-token-1");
    // After a renewal the service issues this one.
    QString renewedToken = QStringLiteral("user-token-2");
    bool renewed = false;
};

// Completes on the calling thread, as the host hops to its main thread.
class SignInHostController final : public CloudServiceController {
public:
    SignInHostController(SignInHostMode mode, std::shared_ptr<SignInHostRecord> record)
        : mode_(mode), record_(std::move(record)) {}
    void requestCapabilities(Completion<quint64> completion) override {
        CloudServiceReply<quint64> reply;
        reply.value = mode_ == SignInHostMode::noSubscription ? 256 : 257;
        completion(reply);
    }
    void requestUserToken(QString, Completion<QString> completion) override {
        ++record_->tokenRequests;
        if (mode_ == SignInHostMode::neverAnswers) {
            return;
        }
        CloudServiceReply<QString> reply;
        reply.value = record_->renewed ? record_->renewedToken : record_->token;
        completion(reply);
    }
    void requestStorefrontCountryCode(Completion<QString> completion) override {
        CloudServiceReply<QString> reply;
        reply.value = QStringLiteral("us");
        completion(reply);
    }

private:
    SignInHostMode mode_;
    std::shared_ptr<SignInHostRecord> record_;
};

class SignInHostAuthorization final : public host::platform::MusicAuthorization {
public:
    explicit SignInHostAuthorization(SignInHostMode mode) : mode(mode) {}
    [[nodiscard]] AuthorizationStatus status() const override {
        switch (mode) {
        case SignInHostMode::denied:
            return AuthorizationStatus::Denied;
        case SignInHostMode::restricted:
            return AuthorizationStatus::Restricted;
        default:
            return AuthorizationStatus::Authorized;
        }
    }
    [[nodiscard]] QCoro::Task<AuthorizationStatus> requestAsync() override { co_return status(); }
    [[nodiscard]] QCoro::Task<AuthorizationStatus> requestRenewalAsync() override {
        ++record->renewals;
        if (renewalAnswer) {
            co_return *renewalAnswer;
        }
        record->renewed = true;
        co_return status();
    }
    [[nodiscard]] QCoro::Task<bool> canPlayCatalogContentAsync() override { co_return true; }
    [[nodiscard]] QCoro::Task<QString> userTokenAsync(QString) override { co_return QString(); }
    [[nodiscard]] std::shared_ptr<CloudServiceController> createCloudServiceController() override {
        return std::make_shared<SignInHostController>(mode, record);
    }

    SignInHostMode mode;
    std::shared_ptr<SignInHostRecord> record = std::make_shared<SignInHostRecord>();
    // What the user answers the renewal prompt, when not the mode's status
    // (NotDetermined: they closed it).
    std::optional<AuthorizationStatus> renewalAnswer;
};

class SignInHostOpener final : public host::platform::UrlOpener {
public:
    [[nodiscard]] bool canOpenUrl(const QUrl &) const override { return false; }
    bool openUrl(const QUrl &) override { return false; }
    [[nodiscard]] std::optional<QString> applicationLocation(const QString &) const override {
        return std::nullopt;
    }
    [[nodiscard]] QCoro::Task<bool> openApplicationAsync(QString) override { co_return false; }
};

// The real host's "/music" dispatcher on the host end of the pair.
class SignInHostEnd {
public:
    SignInHostEnd(toolkit::BinaryMessenger &hostEnd, utils::Scheduler &scheduler,
                  SignInHostMode mode)
        : authorization(mode), player(scheduler) {
        handler = std::make_unique<host::music::MusicChannelHandler>(host::music::MusicPlatform{
            player,
            host::music::MusicServices{catalog, catalog, authorization},
            opener,
            bundleInfo,
            scheduler,
            host::music::SubscriptionOfferSettings{QStringLiteral("music.example.com"),
                                                   QStringLiteral("campaign")},
        });
        channel = std::make_unique<toolkit::MethodChannel>(
            hostEnd, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kMusic));
        channel->setMethodCallHandler([this](const toolkit::MethodCall &call,
                                             std::shared_ptr<toolkit::MethodResponder> responder) {
            calls << call.method;
            handler->handleMusicCall(call, [responder](const toolkit::MethodResult &result) {
                responder->respond(result);
            });
        });
    }
    ~SignInHostEnd() { channel->clearMethodCallHandler(); }

    [[nodiscard]] int count(const QString &method) const {
        return static_cast<int>(calls.count(method));
    }

    SignInHostAuthorization authorization;
    host::platform::SimulatedMusicPlayer player;
    host::platform::InMemoryMusicCatalog catalog;
    SignInHostOpener opener;
    host::platform::BundleInfo bundleInfo = host::platform::BundleInfo::desktopDefaults();
    std::unique_ptr<host::music::MusicChannelHandler> handler;
    std::unique_ptr<toolkit::MethodChannel> channel;
    QStringList calls;
};

// The rest of the app as the web road sees it: the stored credentials, and
// a failure that is to be thrown is thrown as the network error it is.
class SignInWebContext final : public services::http_service_base::HttpServiceContext {
public:
    QCoro::Task<QString> accountToken() override { co_return QStringLiteral("account"); }
    [[nodiscard]] services::http_service_base::MusicCredentials musicCredentials() const override {
        return stored;
    }
    QCoro::Task<std::optional<QString>> developerTokenAsync() override {
        // The sign-in's own developer token, as the app's context gives it.
        co_return stored.developerToken.isEmpty() ? QStringLiteral("dev-token")
                                                  : stored.developerToken;
    }
    QCoro::Task<void> httpErrorHandlerAsync(std::optional<services::network::HttpResponse>,
                                            std::exception_ptr error, QString,
                                            bool isThrow) override {
        if (isThrow && error) {
            const services::network::HttpsExceptionParser parser;
            const std::exception_ptr mapped = parser.parseError(error);
            std::rethrow_exception(mapped ? mapped : error);
        }
        co_return;
    }
    QCoro::Task<void>
    httpLirvaErrorHandlerAsync(std::optional<services::network::HttpResponse>) override {
        co_return;
    }
    QCoro::Task<void> httpErrorAsync(QString) override { co_return; }
    QCoro::Task<void> logEventAsync(QString, QVariantMap) override { co_return; }

    services::http_service_base::MusicCredentials stored;
};

class SignInRandom final : public utils::RandomSource {
public:
    [[nodiscard]] double nextUnit() override { return 0.5; }
};

class SignInRig {
public:
    SignInRig()
        : cache(std::make_unique<cache::AuthDriftManager>(folder.path(), scheduler))
        , secrets(std::make_shared<auth::lirva::MemorySecureStorage>())
        , storage(std::make_shared<AuthStorage>(*cache, secrets, logger))
        , store(std::make_unique<AuthStore>(storage, [this]() { return language; }))
        , client(scheduler, logger,
                 services::http_client_base::HttpClientBase::Settings{
                     music.url(QStringLiteral("/v1/")).toString(),
                     test::TestCertificate::instance().clientConfiguration(), false, &network})
        , web(client, context, runner, scheduler, logger,
              services::http_service_base::HttpService::Config{
                  music.url(QStringLiteral("/api/")).toString(),
                  music.url(QStringLiteral("/v1/")).toString(),
                  QStringLiteral("Environment.test")}) {
        l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("en")));
        toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
        audio = std::make_unique<services::common::AudioService>(
            appEnd, scheduler, utils::LoggerDi::logger(QStringLiteral("signInRig")),
            services::common::AudioServiceHooks{});
    }

    ~SignInRig() {
        if (peer) {
            peer->releasePending();
        }
        audio->dispose();
        settle();
        (void)test::runTask(cache->close());
    }

    void usePeer() { peer = std::make_unique<test::MusicChannelPeer>(hostEnd, scheduler); }
    void useHost(SignInHostMode mode) {
        host = std::make_unique<SignInHostEnd>(hostEnd, scheduler, mode);
    }

    // The music service's own storefront answer for the user.
    void serveStorefront(const QString &id = QStringLiteral("us")) {
        music.route(QStringLiteral("/v1/me/storefront"), [id](const test::ScriptedRequest &) {
            return test::ScriptedReply::json(
                200,
                QStringLiteral(R"({"data":[{"id":"%1","type":"storefronts","attributes":)"
                               R"({"name":"Store %1","supportedLanguageTags":["en-US","ru"]}}]})")
                    .arg(id)
                    .toUtf8());
        });
    }

    void makeProvider(bool testEnvironment = false) {
        AuthProviderDeps deps;
        deps.store = store.get();
        deps.audio = audio.get();
        deps.web = &web;
        deps.scheduler = &scheduler;
        deps.logger = &logger;
        deps.texts = &texts;
        deps.developerToken = [this]() -> QCoro::Task<QString> {
            ++developerCalls;
            if (!developerToken) {
                throw std::runtime_error("no developer token");
            }
            co_return *developerToken;
        };
        deps.refreshAccountToken = [this]() { ++accountRefreshes; };
        deps.logEvent = [this](QString name, toolkit::Value parameters) -> QCoro::Task<void> {
            events << name + QLatin1Char(' ') +
                          QString::fromStdString(parameters.value("type", std::string()));
            co_return;
        };
        deps.reportAuthError = [this](toolkit::Value) { ++authErrorReports; };
        deps.signedIn = [this]() { ++signedIn; };
        deps.testEnvironment = testEnvironment;
        provider = std::make_unique<AuthProvider>(std::move(deps));
    }

    // Runs `task` while the virtual clock moves `stepMs` at a time, the
    // loop being drained before every step (channel answers and loopback
    // replies arrive on later turns of the loop).
    template <typename T>
    T drive(QCoro::Task<T> task, qint64 stepMs = 1) {
        std::optional<test::detail::Stored<T>> value;
        std::exception_ptr error;
        bool done = false;
        QEventLoop loop;
        auto runner = test::detail::capture<T>(std::move(task), &value, &error, &done, &loop);
        // As driveUntil: the clock holds still while work is only slow in real
        // time (a reply on its way, the store's database on its threads).
        if (!driveUntil([&done] { return done; }, stepMs)) {
            throw test::TaskDidNotFinish();
        }
        if (error) {
            std::rethrow_exception(error);
        }
        if constexpr (!std::is_void_v<T>) {
            return std::move(*value);
        }
    }

    // Drains the loop and moves the clock `stepMs` at a time until
    // `condition` holds; false when the safety limit passed first.
    bool driveUntil(const std::function<bool()> &condition, qint64 stepMs = 10) {
        const QDeadlineTimer deadline(test::kTaskSafetyLimitMs * 3);
        while (!condition()) {
            if (deadline.hasExpired()) {
                return false;
            }
            for (int turn = 0; turn < 12; ++turn) {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            }
            if (!condition() && test::requestsOnTheirWay() == 0) {
                // Time holds still while the real database works: a slow
                // write at load must not let the flow's own timeouts pass.
                cache::SharedIsolatePool &pool = cache::SharedIsolatePool::instance();
                if (pool.hasUnfinishedJobs()) {
                    if (!pool.waitForWorkers(static_cast<int>(deadline.remainingTime()))) {
                        return false;
                    }
                    continue;
                }
                scheduler.advance(stepMs);
            }
        }
        return true;
    }

    // Runs what is due without moving the clock, until the database's
    // workers have finished what was posted and their answers have run.
    void settle() {
        const QDeadlineTimer deadline(test::kTaskSafetyLimitMs);
        do {
            for (int turn = 0; turn < 20; ++turn) {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                scheduler.runPending();
            }
        } while (cache::SharedIsolatePool::instance().hasUnfinishedJobs() &&
                 cache::SharedIsolatePool::instance().waitForWorkers(
                     static_cast<int>(deadline.remainingTime())));
    }

    utils::VirtualScheduler scheduler;
    QTemporaryDir folder;
    test::RecordingLogger logger{QStringLiteral("flowAuth")};
    std::unique_ptr<cache::AuthDriftManager> cache;
    std::shared_ptr<auth::lirva::MemorySecureStorage> secrets;
    std::shared_ptr<AuthStorage> storage;
    QString language = QStringLiteral("en");
    std::unique_ptr<AuthStore> store;
    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    std::unique_ptr<services::common::AudioService> audio;
    std::unique_ptr<test::MusicChannelPeer> peer;
    std::unique_ptr<SignInHostEnd> host;
    test::LoopbackHttpsServer music;
    SignInRandom random;
    services::http_client_base::RetryRunner runner{scheduler, random};
    SignInWebContext context;
    QNetworkAccessManager network;
    services::http_client_base::HttpClientBase client;
    services::http_service_base::HttpService web;
    l10n::CustomLocalization texts;
    std::optional<QString> developerToken = QStringLiteral("dev-token");
    int developerCalls = 0;
    int accountRefreshes = 0;
    int authErrorReports = 0;
    int signedIn = 0;
    QStringList events;
    std::unique_ptr<AuthProvider> provider;
};

} // namespace lirva::app::auth::sign_in::rig
