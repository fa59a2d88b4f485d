#pragma once

#include "app/ui/kit_accessible.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

class QBoxLayout;
class QLabel;

namespace lirva::app::components {
class LirvaIcon;
}

namespace lirva::app::screens::intro {

// A feature's title, announced as one heading. A title with one " → " in it
// shows its two halves with an arrow icon between them (mirrored right to
// left by the layout).
class IntroTitle final
    : public QWidget
    , public ui::KitAccessible {
    Q_OBJECT
public:
    IntroTitle(ui::UiContext ui, const QString &title, QWidget *parent = nullptr);

    void setCentred(bool centred);
    void setTitleFont(const QFont &font, const QColor &color);
    [[nodiscard]] QString title() const { return title_; }
    [[nodiscard]] bool isSplit() const { return second_ != nullptr; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Heading; }

protected:
    void changeEvent(QEvent *event) override;

private:
    ui::UiContext ui_;
    QString title_;
    QBoxLayout *row_ = nullptr;
    QLabel *first_ = nullptr;
    components::LirvaIcon *arrow_ = nullptr;
    QLabel *second_ = nullptr;
};

} // namespace lirva::app::screens::intro
