/*
 * Stores type-erased services in a stack of scopes and creates, finds and destroys them. A
 * registration becomes an Entry in the top scope, and getErased() returns its value or runs its
 * factory according to the entry's kind. Asynchronous entries are filled by the createAsync()
 * coroutine, which reports through the readiness completion that getAsync() and allReady() wait
 * on. A creation clock numbers the values the container keeps, and tearDown() destroys them in
 * reverse of that order.
 */
#include "app/base/di/service_container.h"

#include "utils/type_name.h"

#include <algorithm>

namespace lirva::app::base::di {

// A ready entry has its value from the start, a lazy one gets it on first request, an asynchronous
// one when its coroutine finishes; a factory entry never stores one.
struct ServiceContainer::Entry {
    enum class Kind {
        ready,
        lazy,
        factory,
        async
    };

    ServiceKey key;
    Kind kind = Kind::ready;
    std::shared_ptr<void> value;
    // When `value` came into being, on the container's creation clock.
    std::uint64_t created = 0;
    ErasedFactory factory;
    // Complete for every kind but a pending asynchronous singleton.
    utils::SharedCompletion<bool> readiness;

    explicit Entry(ServiceKey k) : key(std::move(k)) {}
};

namespace {

// Parameters are taken by value because the coroutine may outlive the call that starts it.
// entryHandle keeps the entry alive, so a creation finishing after tearDown() still has its
// target.
QCoro::Task<void> createAsync(std::shared_ptr<void> entryHandle,
                              std::vector<utils::SharedCompletion<bool>> dependencies,
                              std::function<QCoro::Task<std::shared_ptr<void>>()> factory,
                              std::function<void(std::shared_ptr<void>)> onValue,
                              utils::SharedCompletion<bool> readiness) {
    try {
        for (const utils::SharedCompletion<bool> &dependency : dependencies) {
            co_await dependency.waitAsync();
        }
        std::shared_ptr<void> value = co_await factory();
        // The value must be stored before readiness completes: a waiter in getAsync() goes
        // straight on to getErased(), which throws ServiceNotReady while the value is empty.
        onValue(std::move(value));
        readiness.complete(true);
    } catch (...) {
        // addAsync() does not await the task, so errors travel through readiness. A failed
        // dependency throws from waitAsync() and lands here too, without the factory being run.
        readiness.fail(std::current_exception());
    }
    (void)entryHandle;
}

} // namespace

QString ServiceKey::toString() const {
    QString text = utils::shortTypeName(*m_info);
    if (!m_name.isEmpty()) {
        text += QStringLiteral(" \"") + m_name + QLatin1Char('"');
    }
    return text;
}

// At least one scope exists from here on; add() and currentScopeName() rely on that when they take
// the last one.
ServiceContainer::ServiceContainer() {
    m_scopes.push_back(Scope{QStringLiteral("baseScope"), {}, {}});
}

ServiceContainer::~ServiceContainer() {
    tearDown();
}

ServiceContainer &ServiceContainer::instance() {
    // Never destroyed by the exit handlers: by then the application object
    // and the scheduler the services' timers run on are gone. The program
    // tears it down while they still exist (Main, when the loop ends).
    static ServiceContainer *const container = new ServiceContainer();
    return *container;
}

std::shared_ptr<ServiceContainer::Entry> ServiceContainer::makeReady(std::shared_ptr<void> value) {
    auto entry = std::make_shared<Entry>(ServiceKey::of<void>());
    entry->kind = Entry::Kind::ready;
    entry->value = std::move(value);
    entry->readiness.complete(true);
    return entry;
}

std::shared_ptr<ServiceContainer::Entry> ServiceContainer::makeBuilt(ErasedFactory factory,
                                                                     bool keep) {
    auto entry = std::make_shared<Entry>(ServiceKey::of<void>());
    entry->kind = keep ? Entry::Kind::lazy : Entry::Kind::factory;
    entry->factory = std::move(factory);
    entry->readiness.complete(true);
    return entry;
}

// Only the top scope is checked for a duplicate; the same key in a lower scope is shadowed, not
// replaced. The throw comes before any change to the scope.
void ServiceContainer::add(const ServiceKey &key, std::shared_ptr<Entry> entry) {
    Scope &scope = m_scopes.back();
    if (scope.entries.contains(key)) {
        throw ServiceAlreadyRegistered(key);
    }
    entry->key = key;
    if (entry->value) {
        entry->created = ++*m_creationClock;
    }
    scope.entries.emplace(key, entry);
    scope.order.push_back(std::move(entry));
}

// Looks up every dependency before adding anything, so an unknown one throws and leaves the
// container unchanged. The completions stay those of the entries found now, even if a later scope
// shadows their keys.
void ServiceContainer::addAsync(const ServiceKey &key, ErasedAsyncFactory factory,
                                std::vector<ServiceKey> dependsOn) {
    std::vector<utils::SharedCompletion<bool>> dependencies;
    dependencies.reserve(dependsOn.size());
    for (const ServiceKey &dependency : dependsOn) {
        const std::shared_ptr<Entry> found = find(dependency);
        if (!found) {
            throw ServiceNotRegistered(dependency);
        }
        dependencies.push_back(found->readiness);
    }
    auto entry = std::make_shared<Entry>(key);
    entry->kind = Entry::Kind::async;
    // Registered before the coroutine starts, so a duplicate key throws without running the
    // factory.
    add(key, entry);
    std::weak_ptr<Entry> weak = entry;
    // Eager: runs up to its first suspension now, the rest on later turns.
    [[maybe_unused]] auto running = createAsync(
        entry, std::move(dependencies), std::move(factory),
        [weak, clock = m_creationClock](std::shared_ptr<void> value) {
            if (const auto target = weak.lock()) {
                target->value = std::move(value);
                target->created = ++*clock;
            }
        },
        entry->readiness);
}

std::shared_ptr<ServiceContainer::Entry> ServiceContainer::find(const ServiceKey &key) const {
    for (auto scope = m_scopes.rbegin(); scope != m_scopes.rend(); ++scope) {
        const auto it = scope->entries.find(key);
        if (it != scope->entries.end()) {
            return it->second;
        }
    }
    return nullptr;
}

bool ServiceContainer::isRegistered(const ServiceKey &key) const {
    return find(key) != nullptr;
}

bool ServiceContainer::isReady(const ServiceKey &key) const {
    const std::shared_ptr<Entry> entry = find(key);
    // A lazy entry counts as ready before it is built. The value test keeps an asynchronous entry
    // whose creation failed from counting as ready.
    return entry && entry->readiness.isCompleted() &&
           (entry->kind != Entry::Kind::async || entry->value);
}

bool ServiceContainer::isBuilt(const ServiceKey &key) const {
    const std::shared_ptr<Entry> entry = find(key);
    return entry && entry->value != nullptr;
}

std::shared_ptr<void> ServiceContainer::getErased(const ServiceKey &key) const {
    const std::shared_ptr<Entry> entry = find(key);
    if (!entry) {
        throw ServiceNotRegistered(key);
    }
    switch (entry->kind) {
    case Entry::Kind::ready:
        return entry->value;
    case Entry::Kind::lazy:
        if (!entry->value) {
            // If the factory throws, the entry stays unbuilt and the next request tries again.
            // With the clock at 4, a factory that first builds one other lazy service gives that
            // one 5 and its own 6, so tearDown() destroys the dependent first.
            std::shared_ptr<void> value = entry->factory();
            // The factory may have created other services first.
            entry->created = ++*m_creationClock;
            entry->value = std::move(value);
        }
        return entry->value;
    case Entry::Kind::factory:
        return entry->factory();
    case Entry::Kind::async:
        if (!entry->value) {
            throw ServiceNotReady(key);
        }
        return entry->value;
    }
    throw ServiceNotRegistered(key);
}

utils::SharedCompletion<bool> ServiceContainer::readiness(const ServiceKey &key) const {
    const std::shared_ptr<Entry> entry = find(key);
    if (!entry) {
        throw ServiceNotRegistered(key);
    }
    return entry->readiness;
}

QCoro::Task<void> ServiceContainer::allReady(utils::Scheduler *scheduler, qint64 timeoutMs) {
    // A copy taken before the first suspension: registrations made during the wait are not
    // included and cannot disturb the loop.
    std::vector<utils::SharedCompletion<bool>> pending;
    for (const Scope &scope : m_scopes) {
        for (const std::shared_ptr<Entry> &entry : scope.order) {
            if (entry->kind == Entry::Kind::async) {
                pending.push_back(entry->readiness);
            }
        }
    }
    const qint64 startMs = scheduler != nullptr ? scheduler->monotonicMs() : 0;
    std::exception_ptr firstFailure;
    for (const utils::SharedCompletion<bool> &readiness : pending) {
        try {
            qint64 remaining = -1;
            if (scheduler != nullptr && timeoutMs >= 0) {
                // The limit covers the whole wait: of 5000 ms, a first wait of 3000 leaves 2000
                // for the next. Clamping at 0 keeps a spent limit apart from -1, which stands for
                // no limit.
                remaining = std::max<qint64>(0, timeoutMs - (scheduler->monotonicMs() - startMs));
            }
            co_await readiness.waitAsync(scheduler, remaining);
        } catch (const utils::TimeoutError &) {
            throw;
        } catch (...) {
            if (!firstFailure) {
                firstFailure = std::current_exception();
            }
        }
    }
    if (firstFailure) {
        std::rethrow_exception(firstFailure);
    }
}

void ServiceContainer::pushNewScope(QString name) {
    if (name.isEmpty()) {
        // The base scope counts, so an unnamed first push becomes "scope1".
        name = QStringLiteral("scope") + QString::number(m_scopes.size());
    }
    m_scopes.push_back(Scope{std::move(name), {}, {}});
}

void ServiceContainer::tearDown() {
    std::vector<std::pair<std::uint64_t, std::shared_ptr<void>>> created;
    for (Scope &scope : m_scopes) {
        for (const std::shared_ptr<Entry> &entry : scope.order) {
            if (entry->value) {
                created.emplace_back(entry->created, std::move(entry->value));
            }
        }
    }
    // The registrations go first (their factories may hold services too),
    // then the services one by one, newest first.
    std::vector<Scope> scopes;
    // The fresh base scope is in place before anything is destroyed, so a destructor that calls
    // back finds a usable container.
    scopes.swap(m_scopes);
    m_scopes.push_back(Scope{QStringLiteral("baseScope"), {}, {}});
    scopes.clear();
    // A lazy service may be built after later registrations, so scope order is not creation order.
    // Numbers 3, 1, 2 become 1, 2, 3, and popping from the back destroys 3 first.
    std::stable_sort(created.begin(), created.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    while (!created.empty()) {
        created.pop_back();
    }
}

void ServiceContainer::reset() {
    tearDown();
}

} // namespace lirva::app::base::di
