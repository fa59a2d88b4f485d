#pragma once

#include "app/ui/kit_accessible.h"
#include "app/ui/ui_context.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace lirva::app::components {

class LirvaIcon;

// One genre as a capsule: a check mark when its songs play, a cross when
// they are kept out. The primary genre is always included and takes no tap.
class GenrePill final
    : public QWidget
    , public ui::KitAccessible {
    Q_OBJECT

public:
    GenrePill(ui::UiContext ui, QString name, bool enabled, std::function<void()> onTap,
              bool primary, QWidget *parent = nullptr);

    [[nodiscard]] bool isIncluded() const { return primary_ || enabled_; }
    [[nodiscard]] bool isPrimary() const { return primary_; }
    [[nodiscard]] const QString &name() const { return name_; }
    // The name's colour instead of the theme's (a pill over artwork).
    void setTextColor(std::optional<QColor> color);
    [[nodiscard]] QColor textColor() const;
    // The name, ", " and the state ("Always included", "Included", "Excluded").
    [[nodiscard]] QString accessibleText() const;

    QSize sizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }
    void accessibleState(QAccessible::State &state) const override;
    bool accessiblePressable() const override { return tappable(); }
    void accessiblePress() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    [[nodiscard]] bool tappable() const { return !primary_ && static_cast<bool>(onTap_); }
    void applyTheme();

    ui::UiContext ui_;
    QString name_;
    bool enabled_;
    bool primary_;
    std::function<void()> onTap_;
    std::optional<QColor> textColor_;
    LirvaIcon *glyph_ = nullptr;
    QLabel *label_ = nullptr;
};

} // namespace lirva::app::components
