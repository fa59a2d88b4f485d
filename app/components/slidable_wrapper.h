#pragma once

#include "app/ui/motion.h"
#include "app/ui/ui_context.h"

#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

namespace lirva::app::components {

class BaseSlideAction;

// What the panes of a row do. Love and dislike are optional (artist rows
// have neither); every caller gives follow and unfollow.
struct SlidableHandlers {
    std::function<void()> like{};
    std::function<void()> dislike{};
    std::function<void()> follow;
    std::function<void()> unfollow;
};

// A list row that slides sideways to reveal rating actions: love and follow
// on the leading side, unfollow and dislike on the trailing side, each pane
// at most half the row wide. A drag that moves sideways first slides the row
// and is never also a click on it; one that moves up or down first is left to
// the list and never slides. A release snaps the row open or closed.
class SlidableWrapper final : public QWidget {
    Q_OBJECT

public:
    enum class Pane {
        none,
        start,
        end
    };

    SlidableWrapper(ui::UiContext ui, QWidget *child, SlidableHandlers handlers,
                    QWidget *parent = nullptr);

    [[nodiscard]] QWidget *child() const { return child_; }
    // How far the row has slid: positive reveals the start pane, negative the
    // end pane, in logical pixels.
    [[nodiscard]] double revealed() const { return revealed_; }
    [[nodiscard]] Pane openPane() const;
    [[nodiscard]] double paneExtent() const;
    [[nodiscard]] const std::vector<BaseSlideAction *> &startActions() const {
        return startActions_;
    }
    [[nodiscard]] const std::vector<BaseSlideAction *> &endActions() const { return endActions_; }

    void open(Pane pane);
    void close();

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum class Gesture {
        idle,
        pending,
        vertical,
        swiping
    };

    void watch(QWidget *widget);
    void buildActions();
    void relayout();
    void setRevealed(double value);
    void snapTo(double target);
    [[nodiscard]] double direction() const;
    [[nodiscard]] double clampRevealed(double value) const;
    bool onPress(QWidget *target, const QPointF &global, bool fromDoubleClick);
    bool onMove(QWidget *target, const QPointF &global);
    bool onRelease();

    ui::UiContext ui_;
    QWidget *child_;
    SlidableHandlers handlers_;
    std::vector<BaseSlideAction *> startActions_;
    std::vector<BaseSlideAction *> endActions_;
    ui::Motion motion_;
    double revealed_ = 0;
    // Where the row comes to rest (kept across resizes).
    Pane settled_ = Pane::none;
    Gesture gesture_ = Gesture::idle;
    QPointF pressGlobal_;
    double pressRevealed_ = 0;
    // The widget the press went to, while it believes it is pressed.
    QPointer<QWidget> pressedTarget_;
    bool pressSwallowed_ = false;
    // After a slide the next click must not pair with it into a double click.
    bool breakDoubleClick_ = false;
    bool forwarding_ = false;
};

} // namespace lirva::app::components
