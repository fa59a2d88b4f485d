/*
 * Disables a modal's sibling widgets and restores them when the block ends. The count of blocks
 * and the earlier state live as properties on each widget, not in the block, so that several
 * blocks over one widget work together.
 */
#include "app/ui/modal_block.h"

#include <QtCore/QVariant>

namespace lirva::app::ui {

namespace {

// How many blocks hold a widget, and whether the first of them disabled it.
constexpr const char *kBlocks = "lirvaModalBlocks";
constexpr const char *kEnabledBefore = "lirvaModalEnabledBefore";
constexpr const char *kAboveModals = "lirvaAboveModals";

} // namespace

ModalBlock::ModalBlock(QWidget &modal) {
    QWidget *host = modal.parentWidget();
    if (host == nullptr) {
        return;
    }
    for (QObject *child : host->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget == nullptr || widget == &modal || widget->isWindow() || isAboveModals(*widget)) {
            continue;
        }
        const int blocks = widget->property(kBlocks).toInt();
        // Read by the first block only: a second would find the widget already disabled and record
        // that.
        if (blocks == 0) {
            // Only what was enabled of itself comes back enabled.
            const bool enabled = !widget->testAttribute(Qt::WA_Disabled);
            widget->setProperty(kEnabledBefore, enabled);
            if (enabled) {
                widget->setEnabled(false);
            }
        }
        widget->setProperty(kBlocks, blocks + 1);
        blocked_.emplace_back(widget);
    }
}

ModalBlock::~ModalBlock() {
    release();
}

void ModalBlock::release() {
    for (const QPointer<QWidget> &widget : blocked_) {
        if (widget.isNull()) {
            continue;
        }
        // With two modals open the count goes 2, 1, 0, and the widget is enabled only at 0.
        const int blocks = std::max(0, widget->property(kBlocks).toInt() - 1);
        widget->setProperty(kBlocks, blocks);
        if (blocks == 0 && widget->property(kEnabledBefore).toBool()) {
            widget->setEnabled(true);
        }
    }
    // Makes a second release, such as the destructor's, leave other blocks' counts alone.
    blocked_.clear();
}

void ModalBlock::markAboveModals(QWidget &widget) {
    widget.setProperty(kAboveModals, true);
}

bool ModalBlock::isAboveModals(const QWidget &widget) {
    return widget.property(kAboveModals).toBool();
}

} // namespace lirva::app::ui
