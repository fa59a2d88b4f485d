#pragma once

#include <functional>
#include <vector>

class QWidget;

namespace lirva::app::ui {

// The order in which Tab reaches the controls of a part of a window: the
// order a reader meets them, as the layouts place them (a grid row by row,
// a row from its leading edge), rather than the order in which they were
// made. Controls that a page makes later (the tiles of a shelf that loaded)
// or that moved between parents (a page put into its slot) take their
// place where they show, not at the end.
struct ReadingOrder {
    // The controls under `root` that Tab stops at now (shown, enabled,
    // taking focus by Tab), in reading order. Under a widget, the items of
    // its layout come in reading order (a grid row by row), then the children that no
    // layout places; `regions`, when given, orders those children of `root`
    // itself (the side bar, the content, the player bar placed by hand).
    // Other windows (dialogs, menus) are not part of it.
    [[nodiscard]] static std::vector<QWidget *>
    controls(const QWidget *root, const std::vector<QWidget *> &regions = {});

    // The control Tab (next) or Shift+Tab moves to from `from` in `order`,
    // around the ends; none when `from` is not in it (nor inside one of its
    // controls).
    [[nodiscard]] static QWidget *step(const std::vector<QWidget *> &order, const QWidget *from,
                                       bool next);
    // The control Tab or Shift+Tab moves to past `part` as a whole (a page
    // that orders its own controls, at its ends); none when nothing of it
    // is in `order`.
    [[nodiscard]] static QWidget *stepPast(const std::vector<QWidget *> &order, const QWidget *part,
                                           bool next);

    // Keeps Tab under `root` in reading order (for the root's
    // focusNextPrevChild and for parts inside it that order their own
    // controls); `regions` orders the children of `root` placed by hand.
    // It lasts as long as `root`.
    static void keep(QWidget *root, std::function<std::vector<QWidget *>()> regions = {});
    // Moves the keyboard from `from` (past all of it when `past`) to the
    // next or previous control of the nearest root kept around it; false
    // when there is none, or nothing to move to.
    static bool moveOn(const QWidget *from, bool next, bool past = false);
};

} // namespace lirva::app::ui
