#include "app/components/expandable_search.h"
#include "app/components/gallery/gallery_pages.h"
#include "app/components/input_search.h"
#include "app/components/link_action_field.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>

namespace lirva::app::components::gallery {

void addInputsGalleryPage(QWidget *host, core::ui::UiContext ui) {
    auto *search =
        addGallerySection(host, ui, QStringLiteral("Search field: empty, with text, focused"));
    search->layout()->addWidget(
        new InputSearch(ui, {.hint = QStringLiteral("Search songs"), .showSearchGlyph = true}));
    search->layout()->addWidget(new InputSearch(ui, {.hint = QStringLiteral("Search"),
                                                     .initialText = QStringLiteral("Night drive"),
                                                     .showSearchGlyph = true}));
    auto *focused = new InputSearch(ui, {.hint = QStringLiteral("Focused")});
    search->layout()->addWidget(focused);
    focused->input()->field()->setFocus();
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(focused->input()->field(), &focusIn);

    auto *base = addGallerySection(host, ui, QStringLiteral("Text field: code of four, error"));
    base->layout()->addWidget(new InputBase(ui, {.hint = QStringLiteral("Code"),
                                                 .initialText = QStringLiteral("12"),
                                                 .fixedLength = 4,
                                                 .lineLimit = 1}));
    auto *error = new InputBase(
        ui,
        {.hint = QStringLiteral("Year"), .initialText = QStringLiteral("19x9"), .lineLimit = 1});
    error->setError(true);
    base->layout()->addWidget(error);

    auto *expandable = addGallerySection(
        host, ui, QStringLiteral("Expandable search: collapsed, compact, expanded"));
    expandable->layout()->addWidget(new ExpandableSearch(ui, {}));
    expandable->layout()->addWidget(new ExpandableSearch(ui, {.compact = true}));
    expandable->layout()->addWidget(new ExpandableSearch(
        ui, {.initialText = QStringLiteral("Jazz"), .hint = QStringLiteral("Search library")}));

    auto *links =
        addGallerySection(host, ui, QStringLiteral("Link field: idle, busy, error, disabled"));
    auto *column = new QVBoxLayout;
    column->setSpacing(16);
    delete links->layout();
    links->setLayout(column);
    column->addWidget(new LinkActionField(ui, {.label = QStringLiteral("Playlist link"),
                                               .hint = QStringLiteral("https://…"),
                                               .actionLabel = QStringLiteral("Import"),
                                               .onAction = [] {}}));
    column->addWidget(
        new LinkActionField(ui, {.label = QStringLiteral("Playlist link"),
                                 .initialText = QStringLiteral("https://example.invalid/list/42"),
                                 .actionLabel = QStringLiteral("Import"),
                                 .onAction = [] {},
                                 .readOnly = true,
                                 .busy = true}));
    column->addWidget(new LinkActionField(
        ui, {.label = QStringLiteral("Music link"),
             .initialText = QStringLiteral("not a link"),
             .actionLabel = QStringLiteral("Open"),
             .actionGlyph = Glyph::musicNote,
             .onAction = [] {},
             .errorText = QStringLiteral("This link does not lead to music.")}));
    column->addWidget(new LinkActionField(
        ui, {.label = QStringLiteral("Music link"), .actionLabel = QStringLiteral("Open")}));
}

} // namespace lirva::app::components::gallery
