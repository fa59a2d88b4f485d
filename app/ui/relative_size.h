#pragma once

#include "app/core/di/di_delegate.h"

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
    : public core::di::ServiceBaseDIDelegate
    , public core::di::ContextDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("RelativeSizeDi"); }
    void registerServiceBaseScope(core::di::ServiceContainer &container,
                                  core::di::Environment environment) override;
    void build(const core::di::ScreenInfo &screenInfo) override { Q_UNUSED(screenInfo); }
    [[nodiscard]] static RelativeSize &service();
    // The registered one.
    [[nodiscard]] static std::shared_ptr<RelativeSize>
    service(const core::di::ServiceContainer &container);
};

} // namespace lirva::app::ui
