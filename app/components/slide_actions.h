#pragma once

#include "app/components/apple_interactive_surface.h"
#include "app/components/glyph.h"

#include <QtGui/QColor>

class QPainter;

namespace lirva::app::components {

// The four actions a swipe pane can hold.
enum class SlideActionKind {
    like,
    follow,
    unfollow,
    dislike
};

// What one action shows: its glyph and label on its colour, keyed by
// `objectName`. Widget rows and painted list rows take it from here.
struct SlideActionDef {
    Glyph glyph;
    QString label;
    QColor color;
    // Black or white, whichever reads on `color`.
    QColor foreground;
    QString objectName;
};

[[nodiscard]] SlideActionDef slideActionDef(SlideActionKind kind,
                                            const ui::theme::CustomTheme &theme);

// Paints an action as it rests (or hovered) in `box`: its colour, square
// corners, and the glyph over the label centred inside the inset.
void paintSlideAction(QPainter &painter, const QRect &box, const SlideActionDef &def,
                      const ui::theme::CustomTheme &theme, bool hovered);

// One action of a swipe pane: a square-cornered block of its colour with the
// glyph over the label. A press gives tap feedback, runs the handler and then
// closes the row (the row installs that step).
class BaseSlideAction : public AppleInteractiveSurface {
    Q_OBJECT

public:
    BaseSlideAction(ui::UiContext ui, Glyph glyph, QString label, QColor color, Handler onTap,
                    QWidget *parent = nullptr);
    BaseSlideAction(ui::UiContext ui, const SlideActionDef &def, Handler onTap,
                    QWidget *parent = nullptr);

    [[nodiscard]] Glyph glyph() const { return glyph_; }
    [[nodiscard]] const QString &label() const { return label_; }
    [[nodiscard]] const QColor &color() const { return color_; }
    [[nodiscard]] QColor foreground() const { return foreground_; }
    void setAfterTap(Handler afterTap) { afterTap_ = std::move(afterTap); }

    // Black or white, whichever reads on `background`.
    [[nodiscard]] static QColor foregroundFor(const QColor &background,
                                              const ui::theme::CustomTheme &theme);

private:
    void runTap();

    Glyph glyph_;
    QString label_;
    QColor color_;
    QColor foreground_;
    Handler onTap_;
    Handler afterTap_;
};

// Love: the accent heart.
class LikeAction final : public BaseSlideAction {
    Q_OBJECT
public:
    LikeAction(ui::UiContext ui, Handler onTap, QWidget *parent = nullptr);
};

// Follow the artist: the accent person badge with a mark.
class FollowAction final : public BaseSlideAction {
    Q_OBJECT
public:
    FollowAction(ui::UiContext ui, Handler onTap, QWidget *parent = nullptr);
};

// Unfollow the artist: the person badge with an x, on the on-surface colour.
class UnFollowAction final : public BaseSlideAction {
    Q_OBJECT
public:
    UnFollowAction(ui::UiContext ui, Handler onTap, QWidget *parent = nullptr);
};

// Dislike: the filled thumbs-down, on the on-surface colour.
class DislikeAction final : public BaseSlideAction {
    Q_OBJECT
public:
    DislikeAction(ui::UiContext ui, Handler onTap, QWidget *parent = nullptr);
};

} // namespace lirva::app::components
