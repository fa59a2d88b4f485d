#pragma once

#include "app/ui/kit_accessible.h"
#include "app/ui/motion.h"
#include "app/ui/ui_context.h"

#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace lirva::app::ui {

class ModalBlock;

enum class AdaptiveModalKind {
    sheet,
    dialog
};

// A bottom sheet below 600 pixels of window width (or an unknown width),
// a centred dialog from 600 on.
[[nodiscard]] AdaptiveModalKind adaptiveModalKind(double windowWidth);
// The largest content of the dialog in `window`: min(width − 64, 780) wide
// and max(height − 64, 0) high.
[[nodiscard]] QSizeF adaptiveDialogContentLimits(QSizeF window);

struct AdaptiveModalOptions {
    QColor background;
    // The sheet's or dialog's own default when none.
    std::optional<QColor> barrierColor;
    // A sheet as tall as the window allows; else as tall as its content.
    bool expand = true;
};

class AdaptiveModal;
using AdaptiveModalBuilder = std::function<QWidget *(AdaptiveModal &modal)>;

// A page shown over `host`'s window as a sheet or a dialog. It closes with
// a result through `close`, on Escape or a click on the barrier (no result).
class AdaptiveModal final
    : public QWidget
    , public KitAccessible {
    Q_OBJECT

public:
    // A reader meets it as a dialog, named by its title (its first line of
    // text, unless the content names it), and is told when it opens.
    [[nodiscard]] QAccessible::Role accessibleRole() const override { return QAccessible::Dialog; }

    AdaptiveModal(QWidget *window, UiContext ui, AdaptiveModalOptions options,
                  const AdaptiveModalBuilder &builder);
    ~AdaptiveModal() override;

    [[nodiscard]] AdaptiveModalKind kind() const { return kind_; }
    [[nodiscard]] QWidget *content() const { return content_; }
    [[nodiscard]] QRect panelGeometry() const;
    void close(const QVariant &result = {});

signals:
    void finished(const QVariant &result);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();

    UiContext ui_;
    AdaptiveModalOptions options_;
    AdaptiveModalKind kind_;
    QWidget *panel_ = nullptr;
    QWidget *content_ = nullptr;
    Motion open_;
    bool finished_ = false;
    // The page beneath takes no input while the modal is up.
    std::unique_ptr<ModalBlock> block_;
    // What had the keyboard when the page opened; it gets it back.
    QPointer<QWidget> opener_;
};

// Shows the page and completes with its result when it closes.
[[nodiscard]] QCoro::Task<QVariant> showAdaptiveModalPageAsync(QWidget *host, UiContext ui,
                                                               AdaptiveModalOptions options,
                                                               AdaptiveModalBuilder builder);

} // namespace lirva::app::ui
