#pragma once

#include "app/services/settings/appearance.h"

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

namespace lirva::app::ui::theme {

using services::settings::Brightness;

// The brightness the desktop asks apps to use, and its changes.
class PlatformBrightness : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    [[nodiscard]] virtual Brightness current() const = 0;
    // Completes once the first answer is known (at once for a source that
    // answers synchronously); bounded by the source.
    virtual QCoro::Task<void> settle() { co_return; }

signals:
    void changed();
};

// The desktop's choice as its platform theme hands it to Qt: the
// application palette's window colour, dark when its lightness is below the
// middle. Desktop appearance switches arrive as palette changes.
class DesktopPlatformBrightness final : public PlatformBrightness {
    Q_OBJECT

public:
    explicit DesktopPlatformBrightness(QObject *parent = nullptr);
    [[nodiscard]] Brightness current() const override { return current_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] static Brightness read();
    Brightness current_;
};

// A brightness that tests (and the splash) set by hand.
class FixedPlatformBrightness final : public PlatformBrightness {
    Q_OBJECT

public:
    explicit FixedPlatformBrightness(Brightness brightness = Brightness::light,
                                     QObject *parent = nullptr)
        : PlatformBrightness(parent), current_(brightness) {}
    [[nodiscard]] Brightness current() const override { return current_; }
    void set(Brightness brightness) {
        if (brightness != current_) {
            current_ = brightness;
            Q_EMIT changed();
        }
    }

private:
    Brightness current_;
};

} // namespace lirva::app::ui::theme
