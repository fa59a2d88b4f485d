#pragma once

#include "app/ui/motion.h"
#include "app/ui/ui_context.h"
#include "utils/shared_completion.h"

#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace lirva::app::ui {
class ModalBlock;
}

namespace lirva::app::components::sheet {

struct BottomSheetOptions {
    // Share of the window's height the sheet takes; the kit's default when
    // none, and kept within the kit's bounds.
    std::optional<double> heightFraction;
    // What assistive technology calls the sheet.
    QString accessibleName;
    // The widget the sheet and its scrim cover: the opener's window when
    // none (a preview inside a page passes its frame).
    QWidget *host = nullptr;
};

class BottomSheet;
// Makes the sheet's content; the sheet owns it. The content closes the sheet
// with `BottomSheet::finish` (a result) or `dismiss` (none).
using BottomSheetBuilder = std::function<QWidget *(BottomSheet &sheet)>;

// A modal sheet that slides in from the bottom edge of its opener's window
// and covers the rest of it with a scrim. It closes without a result on
// Escape, a click on the scrim or a drag down past a share of its height;
// with a result when its content says so. Keyboard focus stays inside while
// it is open and goes back to the opener when it closes. The result is
// delivered exactly once, also when the window goes away first.
class BottomSheet final : public QWidget {
    Q_OBJECT

public:
    // `opener` (never null) is what gets the keyboard back when the sheet
    // closes.
    BottomSheet(QWidget *opener, ui::UiContext ui, BottomSheetOptions options,
                const BottomSheetBuilder &builder);
    ~BottomSheet() override;
    BottomSheet(const BottomSheet &) = delete;
    BottomSheet &operator=(const BottomSheet &) = delete;

    // Closes with `result`; only the first close of a sheet counts.
    void finish(const QVariant &result);
    // Closes without a result.
    void dismiss();

    [[nodiscard]] QWidget *content() const { return content_; }
    // The sheet itself, in the window's coordinates (where it stands now,
    // also while it slides).
    [[nodiscard]] QRect panelGeometry() const;
    [[nodiscard]] QWidget *panel() const { return panel_; }
    [[nodiscard]] double heightFraction() const { return fraction_; }
    [[nodiscard]] bool isClosing() const { return closing_; }
    // Completes once with what `finished` carries; it outlives the sheet, so
    // an opener waiting on it hears of a sheet destroyed with its window.
    [[nodiscard]] utils::SharedCompletion<std::optional<QVariant>> completion() const {
        return completion_;
    }

signals:
    // The result, or none for a sheet closed without one.
    void finished(const std::optional<QVariant> &result);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void close(std::optional<QVariant> result);
    void complete();
    void relayout();
    void onStep();
    void focusFirst();
    [[nodiscard]] QRect restingPanelRect() const;
    [[nodiscard]] bool handleDrag(QEvent *event);

    ui::UiContext ui_;
    QPointer<QWidget> opener_;
    double fraction_;
    QWidget *panel_ = nullptr;
    QWidget *content_ = nullptr;
    // How much of the sheet shows: 0 hidden below the edge, 1 fully in.
    ui::Motion shown_;
    std::optional<QVariant> result_;
    utils::SharedCompletion<std::optional<QVariant>> completion_;
    bool closing_ = false;
    bool delivered_ = false;
    bool dragging_ = false;
    double dragStartY_ = 0;
    double dragStartShown_ = 0;
    // The page beneath takes no input while the sheet is up.
    std::unique_ptr<ui::ModalBlock> block_;
};

// Opens a sheet over `opener`'s window and completes when it closes: with
// the content's result, or none when the user dismissed it.
[[nodiscard]] QCoro::Task<std::optional<QVariant>> openBottomSheet(QWidget *opener,
                                                                   ui::UiContext ui,
                                                                   BottomSheetOptions options,
                                                                   BottomSheetBuilder builder);

} // namespace lirva::app::components::sheet
