#pragma once

#include "app/base/di/delegate_source.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <stdexcept>

namespace lirva::app::base::di {

class DelegateRegistrationError : public std::logic_error {
public:
    explicit DelegateRegistrationError(const QString &what)
        : std::logic_error(what.toStdString()) {}
};

// The application's delegate lists. Each scope has a fixed order of Di class
// names; a feature adds its Di class by name (explicitly, from the one place
// that lists the features), and the lists hold, in that fixed order, a new
// object of every name that was added. A name no list knows, or a Di class
// that lacks the hook of a list that names it, is refused when it is added.
class FeatureDelegateRegistry final : public DelegateSource {
public:
    using Factory = std::function<std::shared_ptr<DIDelegate>()>;

    // The fixed orders.
    [[nodiscard]] static const QStringList &criticalOrder();
    [[nodiscard]] static const QStringList &serviceBaseOrder();
    [[nodiscard]] static const QStringList &screenBaseOrder();
    [[nodiscard]] static const QStringList &serviceUserOrder();
    [[nodiscard]] static const QStringList &screenUserOrder();
    [[nodiscard]] static const QStringList &contextOrder();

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
    [[nodiscard]] std::vector<std::shared_ptr<Hook>> build(const QStringList &order) const {
        std::vector<std::shared_ptr<Hook>> list;
        for (const QString &name : order) {
            const auto it = m_factories.constFind(name);
            if (it != m_factories.constEnd()) {
                list.push_back(std::dynamic_pointer_cast<Hook>((*it)()));
            }
        }
        return list;
    }

    QHash<QString, Factory> m_factories;
};

} // namespace lirva::app::base::di
