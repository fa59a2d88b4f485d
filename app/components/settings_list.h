#pragma once

#include "app/components/apple_interactive_surface.h"
#include "app/components/glyph.h"
#include "app/ui/focus_rings.h"

#include <QtWidgets/QLabel>

#include <optional>
#include <vector>

namespace lirva::app::ui::theme {
struct AppTheme;
}

namespace lirva::app::components {

class LirvaIcon;

// The small upper-case heading of menus and settings sections.
class LirvaSectionLabel final : public QLabel {
    Q_OBJECT
public:
    LirvaSectionLabel(ui::UiContext ui, const QString &text, QMargins inset, int fontSize,
                      QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyTheme();
    void applyDirection();
    ui::UiContext ui_;
    QString text_;
    int fontSize_;
    QMargins inset_;
};

// The on/off switch (Qt has none): a pill track with a sliding knob.
class LirvaSwitch final
    : public QWidget
    , public ui::KitAccessible {
    Q_OBJECT
public:
    LirvaSwitch(ui::UiContext ui, bool value, std::function<void(bool)> onChanged,
                QWidget *parent = nullptr);
    void setValue(bool value);
    [[nodiscard]] bool value() const { return value_; }
    [[nodiscard]] qreal knobPosition() const { return knob_.value(); }
    [[nodiscard]] bool isFocusRingShown() const { return focused_ && ui::FocusRings::shown(); }

    QSize sizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }
    void accessibleState(QAccessible::State &state) const override;
    bool accessiblePressable() const override { return static_cast<bool>(onChanged_); }
    void accessiblePress() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    ui::UiContext ui_;
    bool value_;
    bool focused_ = false;
    std::function<void(bool)> onChanged_;
    ui::Motion knob_;
};

struct SettingsRowOptions {
    QString title;
    QString subtitle{};
    QWidget *extra = nullptr;
    std::optional<Glyph> glyph{};
    std::optional<QColor> tint{};
    // A view at the start in place of the glyph's badge (a playlist's
    // artwork); the row takes it over.
    QWidget *leading = nullptr;
    QWidget *trailing = nullptr;
    bool chevron = false;
    AppleInteractiveSurface::Handler onTap{};
    // A subtitle that reports a failure, in the theme's error colour.
    bool errorSubtitle = false;
    // A title that marks the chosen row: in this colour, and heavier.
    std::optional<QColor> emphasisTitle{};
};

// One grouped settings row; tappable when it has a handler.
class SettingsListRow final : public AppleInteractiveSurface {
    Q_OBJECT
public:
    SettingsListRow(ui::UiContext ui, SettingsRowOptions options, QWidget *parent = nullptr);

    // A row whose texts follow a state (a language, a status) changes them
    // in place; an empty subtitle hides its line.
    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;

    // The text of an action a row names at its end ("Connect",
    // "Disconnect"): one weight for every such action, in its own colour.
    [[nodiscard]] static QFont actionFont(const ui::theme::AppTheme &theme);

private:
    void applyTheme();
    QLabel *title_ = nullptr;
    QLabel *subtitle_ = nullptr;
    LirvaIcon *chevron_ = nullptr;
    bool errorSubtitle_ = false;
    std::optional<QColor> emphasisTitle_;
};

// A row with a switch; a tap anywhere on it turns the value around.
class SettingsSwitchRow final : public QWidget {
    Q_OBJECT
public:
    SettingsSwitchRow(ui::UiContext ui, const QString &title, const QString &subtitle, Glyph glyph,
                      std::optional<QColor> tint, bool value, std::function<void(bool)> onChanged,
                      QWidget *parent = nullptr);
    void setValue(bool value);
    [[nodiscard]] LirvaSwitch *switchView() const { return switch_; }
    [[nodiscard]] SettingsListRow *row() const { return row_; }

private:
    LirvaSwitch *switch_ = nullptr;
    SettingsListRow *row_ = nullptr;
    bool value_;
};

// Rows on one rounded card, with hairlines between them and an optional title.
class SettingsListSection final : public QWidget {
    Q_OBJECT
public:
    SettingsListSection(ui::UiContext ui, std::vector<QWidget *> rows, const QString &title = {},
                        QMargins inset = {}, QWidget *parent = nullptr);
    [[nodiscard]] int dividerCount() const { return dividers_; }

private:
    int dividers_ = 0;
};

} // namespace lirva::app::components
