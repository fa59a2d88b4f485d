#pragma once

#include "app/core/di/di_delegate.h"

#include <QtCore/QSizeF>

namespace lirva::app::core::ui {

// The reference screen a width belongs to; keeps nothing.
class RelativeSize {
public:
    [[nodiscard]] static QSizeF getSize(double width);
};

// Registers the reference-size service and hands it each new screen.
class RelativeSizeDi final : public di::ContextDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override { return QStringLiteral("RelativeSizeDi"); }
    void build(const di::ScreenInfo &screenInfo) override { Q_UNUSED(screenInfo); }
    [[nodiscard]] static RelativeSize &service();
};

} // namespace lirva::app::core::ui
