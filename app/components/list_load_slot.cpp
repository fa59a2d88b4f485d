/*
 * Keeps one content widget in a marginless column over its owner and decides when to replace it. A
 * render asks accept first; when that answers true, a new widget goes to show, with placeholder
 * standing in for a missing list. The remembered failure and the retry flag link the steps: accept
 * updates them and placeholder reads them, so accept has to run first.
 */
#include "app/components/list_load_slot.h"

#include "app/components/linear_progress.h"
#include "app/components/state_panels.h"

#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace lirva::app::components {

ListLoadSlot::ListLoadSlot(ui::UiContext ui, QWidget *owner, Options options)
    : ui_(ui), owner_(owner), options_(std::move(options)), column_(new QVBoxLayout(owner)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
}

bool ListLoadSlot::accept(bool unchanged, bool loaded, const std::optional<QString> &loadError) {
    if (content_ != nullptr && !retrying_ && unchanged) {
        return false;
    }
    // With neither a list nor an error the earlier failure stays, so a plain reload keeps the
    // error panel up.
    if (loaded) {
        failure_.reset();
    } else if (loadError) {
        failure_ = loadError;
    }
    // The answer to a retry ends the wait, whichever it is.
    retrying_ = false;
    return true;
}

QWidget *ListLoadSlot::placeholder(QWidget *parent) {
    if (failure_ && !retrying_) {
        std::function<void()> onRetry;
        if (options_.onRetry) {
            onRetry = [this] { retry(); };
        }
        QWidget *error = errorStatePanel(ui_, *failure_, std::move(onRetry), parent);
        error->setObjectName(options_.errorKey);
        return error;
    }
    LinearProgressStyle style;
    style.height = kListLoadSlot.barHeight;
    auto *bar = new LinearProgress(ui_, style, parent);
    bar->setIndeterminate(true);
    bar->setObjectName(options_.loadingKey);
    bar->setFixedHeight(kListLoadSlot.barHeight);
    return bar;
}

void ListLoadSlot::show(QWidget *next) {
    if (content_ != nullptr) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = next;
    column_->addWidget(content_);
    content_->show();
}

void ListLoadSlot::retry() {
    if (!options_.onRetry) {
        return;
    }
    // Both fields change before placeholder reads them, so it picks the bar. The bar is shown
    // before onRetry, since an answer arriving inside that call must replace the bar, not be
    // covered by it.
    retrying_ = true;
    failure_.reset();
    show(placeholder(owner_));
    options_.onRetry();
}

} // namespace lirva::app::components
