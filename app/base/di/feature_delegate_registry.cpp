/*
 * Checks each Di class when it is added and builds the delegate lists from the stored factories on
 * request. The order given at construction decides both which lists a name belongs to and its
 * place in them; the sequence of add calls has no effect. Checking early lets the build step cast
 * and call without further tests.
 */
#include "app/base/di/feature_delegate_registry.h"

#include <algorithm>

namespace lirva::app::base::di {

// An entry is listed when its mask has the hook's bit. With critical and screenBase the mask is 1
// | 4 = 5, so screenBase (4) matches and serviceBase (2) does not.
QStringList FeatureDelegateRegistry::order(DelegateHook hook) const {
    QStringList names;
    for (const DelegateOrderEntry &entry : m_order) {
        if ((entry.hooks & static_cast<unsigned>(hook)) != 0U) {
            names.append(QString::fromLatin1(entry.name));
        }
    }
    return names;
}

void FeatureDelegateRegistry::add(const QString &name, Factory factory) {
    if (!factory) {
        throw DelegateRegistrationError(QStringLiteral("No factory for ") + name);
    }
    // This object serves only for inspection and is dropped when add returns; each list read later
    // calls the factory again. A Di class's constructor therefore runs at this point too, before
    // any scope is set up.
    const std::shared_ptr<DIDelegate> sample = factory();
    if (!sample || sample->delegateName() != name) {
        throw DelegateRegistrationError(QStringLiteral("The factory of ") + name +
                                        QStringLiteral(" makes another class"));
    }
    const auto entry = std::find_if(m_order.begin(), m_order.end(), [&name](const auto &listed) {
        return QLatin1String(listed.name) == name;
    });
    // An entry without hooks would appear in no list, so it is refused just like an unknown name.
    if (entry == m_order.end() || entry->hooks == 0U) {
        throw DelegateRegistrationError(name + QStringLiteral(" is in no delegate list"));
    }
    // The check goes one way: a listed hook must be implemented, but an implemented hook that is
    // not listed passes and is not called through these lists. Without it, the failed cast in
    // build would put a null pointer in the list.
    const auto requireHook = [&](DelegateHook hook, bool implements, const char *what) {
        if ((entry->hooks & static_cast<unsigned>(hook)) != 0U && !implements) {
            throw DelegateRegistrationError(name + QStringLiteral(" is listed for the ") +
                                            QLatin1String(what) +
                                            QStringLiteral(" hook but does not implement it"));
        }
    };
    requireHook(DelegateHook::critical, dynamic_cast<CriticalDIDelegate *>(sample.get()) != nullptr,
                "critical");
    requireHook(DelegateHook::serviceBase,
                dynamic_cast<ServiceBaseDIDelegate *>(sample.get()) != nullptr, "service-base");
    requireHook(DelegateHook::screenBase,
                dynamic_cast<ScreenBaseDIDelegate *>(sample.get()) != nullptr, "screen-base");
    requireHook(DelegateHook::serviceUser,
                dynamic_cast<ServiceUserDIDelegate *>(sample.get()) != nullptr, "service-user");
    requireHook(DelegateHook::screenUser,
                dynamic_cast<ScreenUserDIDelegate *>(sample.get()) != nullptr, "screen-user");
    requireHook(DelegateHook::context, dynamic_cast<ContextDIDelegate *>(sample.get()) != nullptr,
                "context");
    // QHash::insert would silently replace the earlier factory, so a repeated name is refused
    // first.
    if (m_factories.contains(name)) {
        throw DelegateRegistrationError(name + QStringLiteral(" was added twice"));
    }
    // Stored last, so an add that throws leaves the registry as it was.
    m_factories.insert(name, std::move(factory));
}

std::vector<std::shared_ptr<CriticalDIDelegate>>
FeatureDelegateRegistry::criticalDelegates() const {
    return build<CriticalDIDelegate>(DelegateHook::critical);
}
std::vector<std::shared_ptr<ServiceBaseDIDelegate>>
FeatureDelegateRegistry::serviceBaseDelegates() const {
    return build<ServiceBaseDIDelegate>(DelegateHook::serviceBase);
}
std::vector<std::shared_ptr<ScreenBaseDIDelegate>>
FeatureDelegateRegistry::screenBaseDelegates() const {
    return build<ScreenBaseDIDelegate>(DelegateHook::screenBase);
}
std::vector<std::shared_ptr<ServiceUserDIDelegate>>
FeatureDelegateRegistry::serviceUserDelegates() const {
    return build<ServiceUserDIDelegate>(DelegateHook::serviceUser);
}
std::vector<std::shared_ptr<ScreenUserDIDelegate>>
FeatureDelegateRegistry::screenUserDelegates() const {
    return build<ScreenUserDIDelegate>(DelegateHook::screenUser);
}
std::vector<std::shared_ptr<ContextDIDelegate>> FeatureDelegateRegistry::contextDelegates() const {
    return build<ContextDIDelegate>(DelegateHook::context);
}

} // namespace lirva::app::base::di
