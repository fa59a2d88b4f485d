#pragma once

#include "app/base/di/di_delegate.h"

#include <memory>
#include <vector>

namespace lirva::app::base::di {

// The ordered delegate lists the configurator walks. Every read builds the
// list anew, with new delegate objects.
class DelegateSource {
public:
    virtual ~DelegateSource() = default;

    [[nodiscard]] virtual std::vector<std::shared_ptr<CriticalDIDelegate>>
    criticalDelegates() const = 0;
    [[nodiscard]] virtual std::vector<std::shared_ptr<ServiceBaseDIDelegate>>
    serviceBaseDelegates() const = 0;
    [[nodiscard]] virtual std::vector<std::shared_ptr<ScreenBaseDIDelegate>>
    screenBaseDelegates() const = 0;
    [[nodiscard]] virtual std::vector<std::shared_ptr<ServiceUserDIDelegate>>
    serviceUserDelegates() const = 0;
    [[nodiscard]] virtual std::vector<std::shared_ptr<ScreenUserDIDelegate>>
    screenUserDelegates() const = 0;
    [[nodiscard]] virtual std::vector<std::shared_ptr<ContextDIDelegate>>
    contextDelegates() const = 0;
};

} // namespace lirva::app::base::di
