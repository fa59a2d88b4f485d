#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtGui/QPixmap>

class QPainter;
class QWidget;

namespace lirva::app::ui {

// A frosted backdrop for a panel that lies over other views: a blurred grab
// of what lies behind it. The grab is made when first painted and again only
// after the views behind changed (they repainted or resized, or the owner
// says so), so an open panel costs one pixmap copy a frame.
class BackdropBlur final : public QObject {
    Q_OBJECT

public:
    // `behind` is the view under the panel; `sigma` the blur in logical pixels.
    BackdropBlur(QWidget *behind, qreal sigma, QObject *parent = nullptr);

    // Paints the blurred grab of `behind` under `panel`'s rectangle `area`
    // (in the panel's coordinates).
    void paint(QPainter &painter, const QWidget &panel, const QRect &area);
    void invalidate() { valid_ = false; }
    void setBehind(QWidget *behind);

    // How many grabs were blurred so far (the cost a caller can watch).
    [[nodiscard]] int grabCount() const { return grabs_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> behind_;
    qreal sigma_;
    QPixmap blurred_;
    QRect grabbedRect_;
    bool valid_ = false;
    bool grabbing_ = false;
    int grabs_ = 0;
};

} // namespace lirva::app::ui
