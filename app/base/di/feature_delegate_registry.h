#pragma once

#include "app/base/di/delegate_source.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <span>
#include <stdexcept>
#include <vector>

namespace lirva::app::base::di {

class DelegateRegistrationError : public std::logic_error {
public:
    explicit DelegateRegistrationError(const QString &what)
        : std::logic_error(what.toStdString()) {}
};

// The scopes a registration class takes part in: one bit per hook.
enum class DelegateHook : unsigned {
    critical = 1U << 0U,
    serviceBase = 1U << 1U,
    screenBase = 1U << 2U,
    serviceUser = 1U << 3U,
    screenUser = 1U << 4U,
    context = 1U << 5U,
};
[[nodiscard]] constexpr unsigned operator|(DelegateHook a, DelegateHook b) {
    return static_cast<unsigned>(a) | static_cast<unsigned>(b);
}
[[nodiscard]] constexpr unsigned operator|(unsigned a, DelegateHook b) {
    return a | static_cast<unsigned>(b);
}

// One registration class in the application's order: its name and the
// hooks (scopes) it takes part in.
struct DelegateOrderEntry {
    constexpr DelegateOrderEntry(const char *entryName, DelegateHook hook)
        : name(entryName), hooks(static_cast<unsigned>(hook)) {}
    constexpr DelegateOrderEntry(const char *entryName, unsigned entryHooks)
        : name(entryName), hooks(entryHooks) {}

    const char *name;
    unsigned hooks;
};

// The application's delegate lists. The composition root gives one order of
// Di class names with the hooks beside each; a feature adds its Di class by
// name (explicitly, from the one place that lists the features), and each
// scope's list holds, in that order, a new object of every name that was
// added and takes part in the scope. A name the order does not know, or a
// Di class that lacks a hook the order gives it, is refused when it is
// added.
class FeatureDelegateRegistry final : public DelegateSource {
public:
    using Factory = std::function<std::shared_ptr<DIDelegate>()>;

    // No order: every add is refused (a registry for code that adds none).
    FeatureDelegateRegistry() = default;
    explicit FeatureDelegateRegistry(std::span<const DelegateOrderEntry> order)
        : m_order(order.begin(), order.end()) {}

    // The names of the scope `hook`, in order.
    [[nodiscard]] QStringList order(DelegateHook hook) const;

    void add(const QString &name, Factory factory);
    template <typename T>
    void add() {
        add(T().delegateName(),
            []() -> std::shared_ptr<DIDelegate> { return std::make_shared<T>(); });
    }
    [[nodiscard]] bool contains(const QString &name) const { return m_factories.contains(name); }

    [[nodiscard]] std::vector<std::shared_ptr<CriticalDIDelegate>>
    criticalDelegates() const override;
    [[nodiscard]] std::vector<std::shared_ptr<ServiceBaseDIDelegate>>
    serviceBaseDelegates() const override;
    [[nodiscard]] std::vector<std::shared_ptr<ScreenBaseDIDelegate>>
    screenBaseDelegates() const override;
    [[nodiscard]] std::vector<std::shared_ptr<ServiceUserDIDelegate>>
    serviceUserDelegates() const override;
    [[nodiscard]] std::vector<std::shared_ptr<ScreenUserDIDelegate>>
    screenUserDelegates() const override;
    [[nodiscard]] std::vector<std::shared_ptr<ContextDIDelegate>> contextDelegates() const override;

private:
    template <typename Hook>
    [[nodiscard]] std::vector<std::shared_ptr<Hook>> build(DelegateHook hook) const {
        std::vector<std::shared_ptr<Hook>> list;
        for (const QString &name : order(hook)) {
            const auto it = m_factories.constFind(name);
            if (it != m_factories.constEnd()) {
                list.push_back(std::dynamic_pointer_cast<Hook>((*it)()));
            }
        }
        return list;
    }

    std::vector<DelegateOrderEntry> m_order;
    QHash<QString, Factory> m_factories;
};

} // namespace lirva::app::base::di
