#pragma once

#include "utils/scheduler.h"
#include "utils/shared_completion.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace lirva::app::base::di {

// A registration's identity: its type and an optional instance name.
class ServiceKey {
public:
    ServiceKey(const std::type_info &type, QString name) : m_info(&type), m_name(std::move(name)) {}

    template <typename T>
    [[nodiscard]] static ServiceKey of(QString name = {}) {
        return ServiceKey(typeid(T), std::move(name));
    }

    [[nodiscard]] std::type_index type() const { return std::type_index(*m_info); }
    [[nodiscard]] const QString &name() const { return m_name; }
    // The class name, and the instance name in quotes when there is one.
    [[nodiscard]] QString toString() const;

    friend bool operator<(const ServiceKey &a, const ServiceKey &b) {
        return a.type() != b.type() ? a.type() < b.type() : a.m_name < b.m_name;
    }
    friend bool operator==(const ServiceKey &a, const ServiceKey &b) {
        return a.type() == b.type() && a.m_name == b.m_name;
    }

private:
    const std::type_info *m_info;
    QString m_name;
};

class ServiceContainerError : public std::runtime_error {
public:
    explicit ServiceContainerError(const QString &what) : std::runtime_error(what.toStdString()) {}
};

class ServiceNotRegistered : public ServiceContainerError {
public:
    explicit ServiceNotRegistered(const ServiceKey &key)
        : ServiceContainerError(key.toString() + QStringLiteral(" is not registered")) {}
};

class ServiceAlreadyRegistered : public ServiceContainerError {
public:
    explicit ServiceAlreadyRegistered(const ServiceKey &key)
        : ServiceContainerError(key.toString() +
                                QStringLiteral(" is already registered in this scope")) {}
};

// An asynchronous singleton was asked for synchronously before it was ready
// (or after its creation failed).
class ServiceNotReady : public ServiceContainerError {
public:
    explicit ServiceNotReady(const ServiceKey &key)
        : ServiceContainerError(key.toString() + QStringLiteral(" is not ready")) {}
};

// The process-wide owner of every service. Registrations live in scopes; a
// pushed scope's registrations take precedence over earlier ones of the same
// key. Nothing is unregistered while the program runs; when it quits,
// tearDown() destroys the services while the event loop's objects (the
// scheduler their timers run on) still exist. Single-threaded: the UI loop
// only.
class ServiceContainer {
public:
    template <typename T>
    using Factory = std::function<std::shared_ptr<T>()>;
    template <typename T>
    using AsyncFactory = std::function<QCoro::Task<std::shared_ptr<T>>()>;

    ServiceContainer();
    ~ServiceContainer();
    ServiceContainer(const ServiceContainer &) = delete;
    ServiceContainer &operator=(const ServiceContainer &) = delete;

    [[nodiscard]] static ServiceContainer &instance();

    template <typename T>
    void registerSingleton(std::shared_ptr<T> value, QString name = {}) {
        add(ServiceKey::of<T>(std::move(name)),
            makeReady(std::static_pointer_cast<void>(std::move(value))));
    }

    // Created on first request, then kept.
    template <typename T>
    void registerLazySingleton(Factory<T> factory, QString name = {}) {
        add(ServiceKey::of<T>(std::move(name)),
            makeBuilt(eraseFactory<T>(std::move(factory)), true));
    }

    // A new object on every request.
    template <typename T>
    void registerFactory(Factory<T> factory, QString name = {}) {
        add(ServiceKey::of<T>(std::move(name)),
            makeBuilt(eraseFactory<T>(std::move(factory)), false));
    }

    // Creation starts once every key in `dependsOn` is ready (at once when
    // there is none). Each dependency must already be registered; a failed
    // dependency fails this singleton too.
    template <typename T>
    void registerSingletonAsync(AsyncFactory<T> factory, std::vector<ServiceKey> dependsOn = {},
                                QString name = {}) {
        addAsync(ServiceKey::of<T>(std::move(name)), eraseAsync<T>(std::move(factory)),
                 std::move(dependsOn));
    }

    template <typename T>
    [[nodiscard]] std::shared_ptr<T> get(const QString &name = {}) const {
        return std::static_pointer_cast<T>(getErased(ServiceKey::of<T>(name)));
    }

    // Waits for an asynchronous singleton (immediate for the other kinds).
    template <typename T>
    [[nodiscard]] QCoro::Task<std::shared_ptr<T>> getAsync(QString name = {}) {
        const ServiceKey key = ServiceKey::of<T>(std::move(name));
        utils::SharedCompletion<bool> ready = readiness(key);
        co_await ready.waitAsync();
        co_return std::static_pointer_cast<T>(getErased(key));
    }

    template <typename T>
    [[nodiscard]] bool isRegistered(const QString &name = {}) const {
        return isRegistered(ServiceKey::of<T>(name));
    }
    [[nodiscard]] bool isRegistered(const ServiceKey &key) const;
    [[nodiscard]] bool isReady(const ServiceKey &key) const;
    // Whether a singleton (lazy or not) has been made: what only needs doing
    // to a service someone used asks this instead of making it.
    template <typename T>
    [[nodiscard]] bool isBuilt(const QString &name = {}) const {
        return isBuilt(ServiceKey::of<T>(name));
    }
    [[nodiscard]] bool isBuilt(const ServiceKey &key) const;

    // Completes when every asynchronous registration made so far is ready;
    // fails with the first failure (in registration order) once the others
    // have settled. With a scheduler and a limit, throws TimeoutError when the
    // limit passes first.
    [[nodiscard]] QCoro::Task<void> allReady(utils::Scheduler *scheduler = nullptr,
                                             qint64 timeoutMs = -1);

    void pushNewScope(QString name = {});
    [[nodiscard]] std::size_t scopeCount() const { return m_scopes.size(); }
    [[nodiscard]] QString currentScopeName() const { return m_scopes.back().name; }

    // Destroys every service, the one created last first, and drops every
    // registration and every pushed scope: what depends on another service
    // is gone before it. A service that something outside still holds lives
    // on with that holder. The container is empty and usable afterwards.
    void tearDown();

    // Tests only: the same as tearDown().
    void reset();

private:
    using ErasedFactory = std::function<std::shared_ptr<void>()>;
    using ErasedAsyncFactory = std::function<QCoro::Task<std::shared_ptr<void>>()>;

    struct Entry;
    struct Scope {
        QString name;
        std::map<ServiceKey, std::shared_ptr<Entry>> entries;
        std::vector<std::shared_ptr<Entry>> order;
    };

    template <typename T>
    static ErasedFactory eraseFactory(Factory<T> factory) {
        return [factory = std::move(factory)]() -> std::shared_ptr<void> { return factory(); };
    }
    template <typename T>
    static QCoro::Task<std::shared_ptr<void>> runErased(AsyncFactory<T> factory) {
        std::shared_ptr<T> value = co_await factory();
        co_return std::static_pointer_cast<void>(std::move(value));
    }
    template <typename T>
    static ErasedAsyncFactory eraseAsync(AsyncFactory<T> factory) {
        return [factory = std::move(factory)]() { return runErased<T>(factory); };
    }

    static std::shared_ptr<Entry> makeReady(std::shared_ptr<void> value);
    static std::shared_ptr<Entry> makeBuilt(ErasedFactory factory, bool keep);

    void add(const ServiceKey &key, std::shared_ptr<Entry> entry);
    void addAsync(const ServiceKey &key, ErasedAsyncFactory factory,
                  std::vector<ServiceKey> dependsOn);
    [[nodiscard]] std::shared_ptr<Entry> find(const ServiceKey &key) const;
    [[nodiscard]] std::shared_ptr<void> getErased(const ServiceKey &key) const;
    [[nodiscard]] utils::SharedCompletion<bool> readiness(const ServiceKey &key) const;

    std::vector<Scope> m_scopes;
    // Numbers the services in the order they come into being (an
    // asynchronous singleton's creation may finish after the container is
    // gone, hence shared).
    std::shared_ptr<std::uint64_t> m_creationClock = std::make_shared<std::uint64_t>(0);
};

} // namespace lirva::app::base::di
