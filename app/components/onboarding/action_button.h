#pragma once

#include "app/components/apple_interactive_surface.h"
#include "app/components/glyph.h"

#include <QtCore/QMetaObject>

#include <memory>
#include <optional>

namespace lirva::app::ui {
class AnimationClock;
}

namespace lirva::app::components::onboarding {

// A labelled button of the kit: filled (the one main action of a screen),
// tonal (a second action) or plain (a quiet action that reads as a link).
// With a glyph before the label; while busy, a spinner takes the glyph's
// place and the button does nothing. Without a handler it is disabled (and
// announced so). Key it with setObjectName.
class ActionButton final : public AppleInteractiveSurface {
    Q_OBJECT
public:
    enum class Variant {
        filled,
        tonal,
        plain,
    };
    enum class Size {
        large,
        medium,
        small,
    };

    ActionButton(ui::UiContext ui, QString label, Variant variant = Variant::filled,
                 Size size = Size::medium, QWidget *parent = nullptr);
    ~ActionButton() override;

    void setLabel(const QString &label);
    void setGlyph(std::optional<Glyph> glyph);
    void setHandler(Handler handler);
    void setBusy(bool busy);
    // Only the glyph (or spinner) is shown; the label becomes the tooltip.
    void setIconOnly(bool iconOnly);
    // The content starts at the leading edge, in line with the text above
    // it (a plain button that reads as a link in a column of text).
    void setFlush(bool flush);

    [[nodiscard]] const QString &label() const { return label_; }
    [[nodiscard]] std::optional<Glyph> glyph() const { return glyph_; }
    [[nodiscard]] bool isBusy() const { return busy_; }
    [[nodiscard]] bool isEnabledAction() const { return static_cast<bool>(handler_) && !busy_; }
    // Presses the button as a click does (nothing when disabled).
    void press();

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    void accessibleState(QAccessible::State &state) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    [[nodiscard]] QFont labelFont() const;
    [[nodiscard]] int glyphSize() const;
    [[nodiscard]] int padding() const;

    QString label_;
    Variant variant_;
    Size size_;
    std::optional<Glyph> glyph_;
    Handler handler_;
    bool busy_ = false;
    bool iconOnly_ = false;
    bool flush_ = false;
    int spin_ = 0;
    std::shared_ptr<ui::AnimationClock> clock_;
    QMetaObject::Connection frames_;
};

} // namespace lirva::app::components::onboarding
