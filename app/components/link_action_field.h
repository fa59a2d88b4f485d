/*
 * Declares a labelled link input and the action button it holds, with one options struct to set up
 * both. The button's isEnabledAction() is the one test behind its colours, cursor, focus policy,
 * accessible state and presses, so these can't disagree. The field drives the button through
 * setHandler(), setBusy() and setCompact().
 */
#pragma once

#include "app/components/glyph.h"
#include "app/components/input_search.h"
#include "app/ui/animation_clock.h"
#include "app/ui/focus_rings.h"
#include "app/ui/kit_accessible.h"

#include <memory>

class QLabel;

namespace lirva::app::components {

// Declared ahead because the field holds a pointer to the button, whose class comes further down.
class LinkActionButton;

struct LinkActionFieldOptions {
    QString label;
    QString hint{};
    QString initialText{};
    std::function<void(const QString &)> onChanged{};
    std::function<void(const QString &)> onSubmitted{};
    std::function<void()> onCleared{};
    QString actionLabel;
    Glyph actionGlyph = Glyph::link;
    // Without one the button is disabled.
    std::function<void()> onAction{};
    // The callers pass one loading state to both.
    bool readOnly = false;
    bool busy = false;
    // Empty hides the error line.
    QString errorText{};
    // Becomes the object name of the InputSearch; an empty key leaves that name unset.
    QString inputKey{};
    QString buttonKey{};
};

// A labelled link field with its action button beside it; the button turns
// into a square below 520 pixels of row width.
class LinkActionField final : public QWidget {
    Q_OBJECT

public:
    LinkActionField(ui::UiContext ui, LinkActionFieldOptions options, QWidget *parent = nullptr);

    void setBusy(bool busy);
    void setErrorText(const QString &text);

    [[nodiscard]] InputSearch *input() const { return input_; }
    [[nodiscard]] LinkActionButton *button() const { return button_; }
    [[nodiscard]] QLabel *errorLabel() const { return error_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyTheme();
    void applyDirection();

    ui::UiContext ui_;
    // Kept after construction: setBusy() and setErrorText() update their entries, while the others
    // stay as they were passed in.
    LinkActionFieldOptions options_;
    QLabel *label_ = nullptr;
    InputSearch *input_ = nullptr;
    LinkActionButton *button_ = nullptr;
    QLabel *error_ = nullptr;
};

// The filled action button: a spinner while busy, disabled without a handler.
class LinkActionButton final
    : public QWidget
    , public ui::KitAccessible {
    Q_OBJECT

public:
    LinkActionButton(ui::UiContext ui, QString label, Glyph glyph, QWidget *parent = nullptr);
    ~LinkActionButton() override;

    void setHandler(std::function<void()> handler);
    void setBusy(bool busy);
    void setCompact(bool compact);
    [[nodiscard]] bool isEnabledAction() const { return static_cast<bool>(handler_) && !busy_; }
    [[nodiscard]] bool isCompact() const { return compact_; }
    [[nodiscard]] bool isBusy() const { return busy_; }
    // A focused button that turns busy hides its ring but keeps focused_, so the ring comes back
    // after the work if the focus is still there.
    [[nodiscard]] bool isFocusRingShown() const {
        return focused_ && isEnabledAction() && ui::FocusRings::shown();
    }

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    void accessibleState(QAccessible::State &state) const override {
        state.disabled = !isEnabledAction();
    }
    // The same test as in accessiblePress(), so a press is offered exactly when it would run the
    // handler.
    bool accessiblePressable() const override { return isEnabledAction(); }
    void accessiblePress() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    ui::UiContext ui_;
    bool focused_ = false;
    QString label_;
    Glyph glyph_;
    std::function<void()> handler_;
    bool busy_ = false;
    bool compact_ = false;
    // The spinner's angle in whole degrees, 0 to 359; painted just while busy.
    int spin_ = 0;
    // Shared with other users of the same scheduler, so each acquire() here needs its own
    // release().
    std::shared_ptr<ui::AnimationClock> clock_;
    // The tick connection, live while busy_ is true.
    QMetaObject::Connection frames_;
};

} // namespace lirva::app::components
