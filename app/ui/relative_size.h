#pragma once

#include "app/base/di/di_delegate.h"

#include <QtCore/QSizeF>

#include <memory>

namespace lirva::app::ui {

// The reference screen a width belongs to; keeps nothing.
class RelativeSize {
public:
    [[nodiscard]] static QSizeF getSize(double width);
};

// Registers the reference-size service (service-base scope) and hands it
// each new screen (the context hook; the service keeps nothing of it).
class RelativeSizeDi final
    : public base::di::ServiceBaseDIDelegate
    , public base::di::ContextDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("RelativeSizeDi"); }
    void registerServiceBaseScope(base::di::ServiceContainer &container,
                                  base::di::Environment environment) override;
    void build(const base::di::ScreenInfo &screenInfo) override { Q_UNUSED(screenInfo); }
    [[nodiscard]] static RelativeSize &service();
    // The registered one.
    [[nodiscard]] static std::shared_ptr<RelativeSize>
    service(const base::di::ServiceContainer &container);
};

} // namespace lirva::app::ui
