#pragma once

#include "app/ui/ui_context.h"

#include <QtWidgets/QScrollArea>

#include <cstddef>
#include <functional>
#include <vector>

class QVBoxLayout;

namespace lirva::app::components::scaffold {

// Where the navigation lists were left, for the whole process: one offset
// shared by every rail and side bar, one by every drawer. Never stored.
struct NavigationScrollMemory {
    static double &sideOffset();
    static double &drawerOffset();
};

// The scrolling column of a navigation: it starts at a remembered offset
// and hands every change of its offset (and the last one, when it goes) to
// a callback, so the next navigation opens where this one was left.
class RememberedNavigationList final : public QScrollArea {
    Q_OBJECT

public:
    RememberedNavigationList(ui::UiContext ui, const QString &storageKey, double initialOffset,
                             std::function<void(double)> onOffset, QMargins padding,
                             QWidget *parent = nullptr);
    ~RememberedNavigationList() override;

    // The column the children go in.
    [[nodiscard]] QVBoxLayout *column() const { return column_; }
    // A section label with the side bar's label margins, keyed for tests.
    void addSectionLabel(const QString &text, const QString &key);
    // `entry` inset by `side` at both edges. An entry sits `neighbourGap`
    // below the one before it, except one that opens a group, whose gap
    // the divider or label above gives.
    void addEntryRow(QWidget *entry, bool opensGroup, int side, int neighbourGap);
    [[nodiscard]] double offset() const;

protected:
    // Up and Down move the keyboard to the entry above or below, as in a
    // list, instead of scrolling the column under it.
    void keyPressEvent(QKeyEvent *event) override;
    // An entry that takes the keyboard scrolls into full view, however it
    // came to have it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] std::vector<QWidget *> keyboardEntries() const;
    void rememberScrollOffset();
    void applyInitialOffset();

    ui::UiContext ui_;
    QVBoxLayout *column_ = nullptr;
    std::function<void(double)> onOffset_;
    double initialOffset_;
    bool initialApplied_ = false;
};

} // namespace lirva::app::components::scaffold
