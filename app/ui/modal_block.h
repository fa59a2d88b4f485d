#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <vector>

namespace lirva::app::ui {

// While a modal sheet or dialog stands over a page, the page takes no input
// of any kind: every other child of the modal's host is disabled, so the
// mouse, the keyboard and the actions a screen reader offers all miss it
// (a press on the album's Copy under a sheet opened the playlist picker
// over it). A widget marked with `markAboveModals` (the snack bar) is left
// alone. Each widget is enabled again once the last block over it ends;
// one that was disabled before stays so.
class ModalBlock final {
public:
    explicit ModalBlock(QWidget &modal);
    ~ModalBlock();
    ModalBlock(const ModalBlock &) = delete;
    ModalBlock &operator=(const ModalBlock &) = delete;

    // Ends the block before the modal goes (the opener takes the keyboard
    // back while the modal slides away); ending it again does nothing.
    void release();

    // Floats over modals and stays usable while one is open.
    static void markAboveModals(QWidget &widget);
    [[nodiscard]] static bool isAboveModals(const QWidget &widget);

private:
    std::vector<QPointer<QWidget>> blocked_;
};

} // namespace lirva::app::ui
