/*
 * Stores, reads and deletes credentials through the host's method channel, with a per-run map as
 * the fallback. Each operation goes through hostStorageCall, which puts a time limit on the host's
 * answer. A write the host refuses as unavailable lands in the map, and a read looks there when
 * the host returns no string. The coroutines share ownership of the State rather than using the
 * object, so a pending call can outlive HostSecureStorage.
 */
#include "app/auth/sign_in/host_secure_storage.h"

#include "toolkit/method_call.h"
#include "toolkit/method_channel.h"
#include "toolkit/secure_storage_channel.h"
#include "utils/logger.h"
#include "utils/scheduler.h"
#include "utils/shared_completion.h"
#include "utils/spawn.h"

namespace lirva::app::auth::sign_in {

namespace storage = toolkit::secure_storage;

struct HostSecureStorage::State {
    std::unique_ptr<toolkit::MethodChannel> channel;
    // The scheduler and logger are not owned and must outlive every pending call, not just the
    // storage object.
    utils::Scheduler *scheduler;
    utils::Logger *logger;
    // Only what the host refused to keep, for this run.
    std::map<QString, QString> session;
    // Set at the first refusal and never reset. It limits the warning to one and feeds
    // keepsInMemory(), but does not redirect calls: later writes still try the host first.
    bool inMemory = false;
};

namespace {

using HostStorageState = HostSecureStorage::State;

QCoro::Task<void> hostStorageForward(std::shared_ptr<HostStorageState> state, QString method,
                                     toolkit::Value arguments,
                                     utils::SharedCompletion<toolkit::Value> done) {
    // This coroutine is spawned and nobody awaits it, so an exception has to be caught here and
    // handed to the waiter through the completion.
    try {
        toolkit::Value answer =
            co_await state->channel->invokeMethodAsync(std::move(method), std::move(arguments));
        done.complete(std::move(answer));
    } catch (...) {
        done.fail(std::current_exception());
    }
}

// One call, bounded: an answer that comes later is dropped.
QCoro::Task<toolkit::Value> hostStorageCall(std::shared_ptr<HostStorageState> state, QString method,
                                            toolkit::Value arguments) {
    utils::SharedCompletion<toolkit::Value> done;
    // The forwarder gets its own handle on the shared completion, so it can still finish after the
    // waiter has given up. Giving up does not cancel the request: a write that timed out here may
    // still be carried out by the host.
    utils::spawn(hostStorageForward(state, std::move(method), std::move(arguments), done));
    toolkit::Value answer =
        co_await done.waitAsync(state->scheduler, HostSecureStorage::kCallTimeoutMs);
    co_return answer;
}

toolkit::Value hostStorageKey(const QString &key) {
    toolkit::Value arguments = toolkit::Value::object();
    arguments["key"] = toolkit::toStdString(key);
    return arguments;
}

QCoro::Task<std::optional<QString>> hostStorageRead(std::shared_ptr<HostStorageState> state,
                                                    QString key) {
    toolkit::Value answer =
        co_await hostStorageCall(state, QString::fromLatin1(storage::kRead), hostStorageKey(key));
    // A string from the host wins over the map. Any other answer, such as null for an unknown key,
    // falls through to what this run holds in memory, and then to none.
    if (answer.is_string()) {
        const std::optional<QString> value = toolkit::toQString(answer.get<std::string>());
        co_return value;
    }
    const auto held = state->session.find(key);
    co_return held == state->session.end() ? std::nullopt : std::optional<QString>(held->second);
}

QCoro::Task<void> hostStorageWrite(std::shared_ptr<HostStorageState> state, QString key,
                                   std::optional<QString> value) {
    // No value means delete. The map entry goes first, so the copy in memory is gone even when the
    // host call fails or times out.
    if (!value) {
        state->session.erase(key);
        co_await hostStorageCall(state, QString::fromLatin1(storage::kDelete), hostStorageKey(key));
        co_return;
    }
    toolkit::Value arguments = hostStorageKey(key);
    arguments["value"] = toolkit::toStdString(*value);
    bool refused = false;
    try {
        co_await hostStorageCall(state, QString::fromLatin1(storage::kWrite), std::move(arguments));
    } catch (const toolkit::PlatformException &error) {
        // Only this code means that there is no store to write to. Other platform errors are
        // rethrown, and a timeout is not caught here at all, so in those cases the caller sees the
        // failure and the map keeps its previous entry.
        if (error.code() != QLatin1String(storage::kUnavailableCode)) {
            throw;
        }
        refused = true;
    }
    if (!refused) {
        // The host now holds the value. An older one left in the map would reappear on a read once
        // the host has no string for this key.
        state->session.erase(key);
        co_return;
    }
    if (!state->inMemory) {
        state->logger->w(QStringLiteral("no secret store on this desktop: credentials are kept in "
                                        "memory until the app quits"),
                         QString::fromLatin1(HostSecureStorage::kTag));
    }
    state->inMemory = true;
    state->session[key] = *value;
}

} // namespace

HostSecureStorage::HostSecureStorage(toolkit::BinaryMessenger &messenger,
                                     utils::Scheduler &scheduler, utils::Logger &logger)
    : m_state(std::make_shared<State>(State{std::make_unique<toolkit::MethodChannel>(
                                                messenger, QString::fromLatin1(storage::kChannel)),
                                            &scheduler,
                                            &logger,
                                            {},
                                            false})) {}

HostSecureStorage::~HostSecureStorage() = default;

QCoro::Task<std::optional<QString>> HostSecureStorage::readAsync(QString key) {
    return hostStorageRead(m_state, std::move(key));
}

QCoro::Task<void> HostSecureStorage::writeAsync(QString key, std::optional<QString> value) {
    return hostStorageWrite(m_state, std::move(key), std::move(value));
}

bool HostSecureStorage::keepsInMemory() const {
    return m_state->inMemory;
}

} // namespace lirva::app::auth::sign_in
