/*
 * Puts an InputBase in a search field and turns its edits, submits and clears into calls to the
 * owner. An edit goes to changed(), which stores the draft, reports it through onEditing and then
 * holds onChanged back for debounceMs. changed(), submit() and clear() stop the timer before they
 * do anything else, so an older text can't arrive after a newer event.
 */
#include "app/components/input_search.h"

#include "app/l10n/custom_localization.h"
#include "app/ui/theme/ui_kit_styles.h"

#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components {

namespace kit = ui::theme::kit;

// options_ is declared before draft_ and so is filled first. draft_ must read from options_, as
// the parameter has already been moved from.
InputSearch::InputSearch(ui::UiContext ui, InputSearchOptions options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
    , draft_(options_.initialText)
    , debounce_(ui.scheduler) {
    if (!options_.fieldKey.isEmpty()) {
        setObjectName(options_.fieldKey);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    InputBaseOptions base;
    base.onChanged = [this](const QString &text) { changed(text); };
    base.onSubmitted = [this](const QString &text) { submit(text); };
    base.onCleared = [this] { clear(); };
    base.hint = options_.hint;
    base.initialText = options_.initialText;
    base.readOnly = options_.readOnly;
    if (options_.showSearchGlyph) {
        base.trailingGlyph = Glyph::search;
        base.trailingLabel = l10n::CustomLocalization().search();
    }
    base.radius = options_.radius.value_or(kit::search.radius);
    base.height = kit::search.height;
    base.lineLimit = 1;
    base.fieldName = QStringLiteral("input_search");
    base.autofocus = options_.autofocus;
    base.clearButtonKey = options_.clearButtonKey;
    input_ = new InputBase(ui, std::move(base), this);
    layout->addWidget(input_);
}

void InputSearch::changed(const QString &text) {
    debounce_.stop();
    draft_ = text;
    if (options_.onEditing) {
        options_.onEditing(text);
    }
    // Without a delay the owner is called inside the edit itself, and isChangePending() stays
    // false.
    if (options_.debounceMs <= 0) {
        if (options_.onChanged) {
            options_.onChanged(text);
        }
        return;
    }
    // The handler is read when the timer fires: the owner's current one.
    debounce_.startSingleShot(options_.debounceMs, this, [this, text] {
        if (options_.onChanged) {
            options_.onChanged(text);
        }
    });
}

void InputSearch::submit(const QString &text) {
    debounce_.stop();
    const auto &handler = options_.onSubmitted ? options_.onSubmitted : options_.onChanged;
    if (handler) {
        handler(text);
    }
}

void InputSearch::clear() {
    debounce_.stop();
    draft_.clear();
    if (options_.onEditing) {
        options_.onEditing(QString());
    }
    if (options_.onCleared) {
        options_.onCleared();
    }
}

// A waiting change is dropped just when the text is new to the field. An owner that passes back
// the draft "ab" while its change still waits leaves the timer running.
void InputSearch::setInitialText(const QString &text) {
    if (text != options_.initialText && text != draft_) {
        debounce_.stop();
        draft_ = text;
    }
    options_.initialText = text;
    input_->setInitialText(text);
}

} // namespace lirva::app::components
