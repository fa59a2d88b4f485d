/*
 * Shows a plus or a check mark for one playlist and replaces the whole button when that state
 * changes. A press only asks the library to add; the check mark appears at a later `refresh`,
 * which the parent has to call.
 */
#include "app/components/play_buttons/add_resource_button.h"

#include "app/l10n/custom_localization.h"

#include <QtWidgets/QHBoxLayout>

namespace lirva::app::components::play_buttons {

AddResourceButton::AddResourceButton(ui::UiContext ui, QString globalId,
                                     LibraryPlaylistAccess &library, QWidget *parent)
    : QWidget(parent), ui_(ui), globalId_(std::move(globalId)), library_(library) {
    setObjectName(QStringLiteral("add_resource_button"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    refresh();
}

void AddResourceButton::refresh() {
    if (!library_.isLoaded()) {
        // The filling is not awaited, so the lookup below may still miss the playlist and show the
        // plus until the next refresh.
        library_.fillStore();
    }
    const bool added = library_.containsGlobalId(globalId_);
    // The null check lets the first call build a button even though `added_` already starts as
    // false.
    if (button_ != nullptr && added == added_) {
        return;
    }
    added_ = added;
    if (button_ != nullptr) {
        button_->hide();
        // Deletion waits for the event loop, in case this runs inside the old button's own press;
        // hiding takes it out of the row now.
        button_->deleteLater();
    }
    const QString label = l10n::CustomLocalization().addToLibrary();
    IconButtonOptions options{.key = added_ ? QStringLiteral("add_resource_added")
                                            : QStringLiteral("add_resource_add"),
                              .onDark = true};
    // The check mark gets no action, so pressing it adds nothing.
    if (!added_) {
        // The icon button gives tap feedback first; the copy runs on its own.
        options.action = [this] { library_.addToLibrary(globalId_); };
    }
    button_ = new BaseIconButton(ui_, added_ ? Glyph::check : Glyph::add, label, std::move(options),
                                 this);
    layout()->addWidget(button_);
}

} // namespace lirva::app::components::play_buttons
