// Throughput of the interceptor chain where no network is involved (cache
// hits) or one exchange serves many callers (coalescing), with allocations per
// request; and the longest stall of the UI loop while a 5 MB JSON reply is
// decoded.

#include "app/services/network/https/base_https_service.h"
#include "app/services/network/https/error_interceptors.h"
#include "app/services/network/https/http_client_builder.h"
#include "app/services/network/https/response_cache_store.h"
#include "tests/support/loopback_https_server.h"
#include "tests/support/run_task.h"
#include "utils/logger.h"
#include "utils/qt_scheduler.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Atomic because any thread of the process may allocate; the benchmarks read it before and after
// their loops and use only the difference.
std::atomic<long long> gPipelineBenchAllocations{0};

} // namespace

// Replaces the global operator new for the whole program, so the count covers the client, the
// loopback server and the benchmark's own code alike. Memory taken straight from malloc, as Qt's
// containers do, is not counted. Size 0 becomes 1 because malloc(0) may return null, which would
// be mistaken for a lack of memory. Relaxed order is enough, as the counter guards no other data.
void *operator new(std::size_t size) {
    gPipelineBenchAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void *memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

// Has to be replaced together with operator new: the memory comes from malloc and must go back
// through free.
void operator delete(void *memory) noexcept {
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept {
    std::free(memory);
}

namespace lirva::app::services::network {
namespace {

// Drops every record, so writing log output adds nothing to the times.
class PipelineBenchLogger final : public utils::Logger {
public:
    [[nodiscard]] QString name() const override { return QStringLiteral("serviceHttp"); }
    void log(const utils::LogRecord &) override {}
    void setLogLevel(utils::LogLevel) override {}
};

// The transform returns the decoded JSON as a copy, so a request pays for that copy but not for
// building any model. `m_refresh` is public so that a benchmark can set it before the first call;
// the cached benchmark leaves it false.
class PipelineBenchRequest : public HttpsRequest<utils::Json> {
public:
    explicit PipelineBenchRequest(QUrl uri) : m_uri(std::move(uri)) {}
    [[nodiscard]] QString className() const override { return QStringLiteral("BenchRequest"); }
    [[nodiscard]] QUrl uri() const override { return m_uri; }
    [[nodiscard]] HttpsMethod method() const override { return HttpsMethod::get; }
    [[nodiscard]] bool authorized() const override { return false; }
    [[nodiscard]] bool refresh() const override { return m_refresh; }
    [[nodiscard]] Transform transform() const override {
        return [](const utils::Json &map) { return map; };
    }
    bool m_refresh = false;

private:
    QUrl m_uri;
};

// Members are destroyed in reverse order, so the service goes first, while the server, logger and
// scheduler declared above it still exist. Keep `service` last.
struct PipelineBenchRig {
    PipelineBenchRig() {
        ClientEnvironment environment;
        environment.scheduler = &scheduler;
        environment.settings.sslConfiguration =
            test::TestCertificate::instance().clientConfiguration();
        CacheOptions cache;
        // Each rig has a new store, so no run starts with replies cached by an earlier one.
        cache.store = std::make_shared<ResponseCacheStore>();
        service = std::make_unique<BaseHttpsService>(
            nullptr, HttpClientBuilder(logger).build(environment, cache, {}),
            QStringLiteral("Bench"), logger);
    }

    utils::QtScheduler scheduler;
    PipelineBenchLogger logger;
    test::LoopbackHttpsServer server;
    std::unique_ptr<BaseHttpsService> service;
};

void BM_CachedGets(benchmark::State &state) {
    PipelineBenchRig rig;
    rig.server.route(QStringLiteral("/cached"), [](const test::ScriptedRequest &) {
        return test::ScriptedReply::json(200, R"({"data":[{"id":"1","type":"songs"}]})");
    });
    auto request =
        std::make_shared<const PipelineBenchRequest>(rig.server.url(QStringLiteral("/cached")));
    (void)test::runTask(rig.service->invokeSingleResponse<utils::Json>(request));
    // Read after the warming request above, so that filling the cache is left out of the
    // allocations per request.
    const long long before = gPipelineBenchAllocations.load();
    for (auto _ : state) {
        for (int index = 0; index < 1000; ++index) {
            benchmark::DoNotOptimize(
                test::runTask(rig.service->invokeSingleResponse<utils::Json>(request)));
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["allocations_per_request"] =
        static_cast<double>(gPipelineBenchAllocations.load() - before) /
        static_cast<double>(state.iterations() * 1000);
}
BENCHMARK(BM_CachedGets)->Unit(benchmark::kMillisecond);

// QCoro tasks start running when they are called, so the first loop has all 1,000 requests under
// way before the second awaits any. Awaiting inside the first loop would send them one after
// another, leaving nothing to coalesce. The service is a plain pointer and must outlive the task;
// the request is kept alive by its shared pointer.
QCoro::Task<void> pipelineBenchCoalesced(BaseHttpsService *service,
                                         std::shared_ptr<const PipelineBenchRequest> request) {
    std::vector<QCoro::Task<utils::Json>> callers;
    // Room for all callers at once, so that a growing vector adds no allocations of its own to the
    // count.
    callers.reserve(1000);
    for (int index = 0; index < 1000; ++index) {
        callers.push_back(service->invokeSingleResponse<utils::Json>(request));
    }
    for (auto &caller : callers) {
        benchmark::DoNotOptimize(co_await std::move(caller));
    }
}

void BM_CoalescedGets(benchmark::State &state) {
    PipelineBenchRig rig;
    rig.server.route(QStringLiteral("/same"), [](const test::ScriptedRequest &) {
        return test::ScriptedReply::json(200, R"({"data":[{"id":"1","type":"songs"}]})");
    });
    auto request = std::make_shared<PipelineBenchRequest>(rig.server.url(QStringLiteral("/same")));
    request->m_refresh = true;
    // There is no warming request here, so the allocations of the first exchange are in the count
    // and spread over all requests.
    const long long before = gPipelineBenchAllocations.load();
    for (auto _ : state) {
        test::runTask(pipelineBenchCoalesced(rig.service.get(), request));
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    // The total over all turns, not per turn: with perfect sharing, 20 turns give 20 exchanges for
    // 20,000 requests.
    state.counters["exchanges"] = static_cast<double>(rig.server.requests().size());
    state.counters["allocations_per_request"] =
        static_cast<double>(gPipelineBenchAllocations.load() - before) /
        static_cast<double>(state.iterations() * 1000);
}
BENCHMARK(BM_CoalescedGets)->Unit(benchmark::kMillisecond);

// The server on a thread of its own: its work (copying and encrypting 5 MB)
// is not the app's, and must not count as a stall of the app's UI loop.
class PipelineBenchThreadedServer {
public:
    // The server has to be created on the thread that will serve it, because Qt objects belong to
    // the thread that makes them. The anchor, moved to that thread, is the target that carries
    // calls there. The thread must be started first, or the blocking call would wait forever; once
    // it returns, `m_server` exists.
    PipelineBenchThreadedServer() {
        m_thread.start();
        m_anchor = new QObject();
        m_anchor->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_anchor, [this]() { m_server = std::make_unique<test::LoopbackHttpsServer>(); },
            Qt::BlockingQueuedConnection);
    }
    // The server is destroyed on its own thread while that thread's event loop still runs. Only
    // then is the loop told to quit and waited for, since a QThread must not be destroyed while
    // running.
    ~PipelineBenchThreadedServer() {
        QMetaObject::invokeMethod(
            m_anchor,
            [this]() {
                m_server.reset();
                delete m_anchor;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    PipelineBenchThreadedServer(const PipelineBenchThreadedServer &) = delete;
    PipelineBenchThreadedServer &operator=(const PipelineBenchThreadedServer &) = delete;

    // Blocks until the route is registered, so a request sent afterwards finds it. The path and
    // handler are captured by value.
    void route(const QString &path, test::ScriptedHandler handler) {
        QMetaObject::invokeMethod(
            m_anchor, [this, path, handler]() { m_server->route(path, handler); },
            Qt::BlockingQueuedConnection);
    }
    [[nodiscard]] QUrl url(const QString &path) const { return m_server->url(path); }

private:
    QThread m_thread;
    QObject *m_anchor = nullptr;
    std::unique_ptr<test::LoopbackHttpsServer> m_server;
};

void BM_LargeBodyUiStall(benchmark::State &state) {
    PipelineBenchRig rig;
    PipelineBenchThreadedServer server;
    const QByteArray body = R"({"p":")" + QByteArray(5'000'000, 'x') + R"("})";
    server.route(QStringLiteral("/large"), [body](const test::ScriptedRequest &) {
        return test::ScriptedReply::json(200, body);
    });
    auto request = std::make_shared<PipelineBenchRequest>(server.url(QStringLiteral("/large")));
    request->m_refresh = true;
    double longestStallMs = 0;
    for (auto _ : state) {
        // A 1 ms ticker on the UI loop: the widest gap between two ticks is
        // the longest time the loop could not paint.
        QTimer ticker;
        QElapsedTimer sinceTick;
        qint64 widest = 0;
        QObject::connect(&ticker, &QTimer::timeout, &ticker, [&sinceTick, &widest]() {
            // restart() returns the whole milliseconds since the last tick and begins the next
            // gap: ticks at 1, 2 and 40 ms give gaps of 1, 1 and 38, so `widest` is 38.
            widest = std::max(widest, sinceTick.restart());
        });
        sinceTick.start();
        ticker.start(1);
        benchmark::DoNotOptimize(
            test::runTask(rig.service->invokeSingleResponse<utils::Json>(request)));
        ticker.stop();
        longestStallMs = std::max(longestStallMs, static_cast<double>(widest));
    }
    state.counters["longest_ui_stall_ms"] = longestStallMs;
}
// The counter keeps the worst gap of all turns, so a fixed number of turns keeps runs comparable.
BENCHMARK(BM_LargeBodyUiStall)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace lirva::app::services::network
