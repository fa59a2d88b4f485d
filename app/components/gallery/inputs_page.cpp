#include "app/components/expandable_search.h"
#include "app/components/gallery/gallery_pages.h"
#include "app/components/gallery_pages/gallery_sample.h"
#include "app/components/input_search.h"
#include "app/components/link_action_field.h"
#include "app/components/lookup/look_up_builder.h"
#include "app/components/lookup/lookup_input.h"
#include "app/ui/theme/ui_kit_styles.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>

namespace lirva::app::components::gallery {

using gallery_pages::gallerySample;

void addInputsGalleryPage(QWidget *host, ui::UiContext ui) {
    auto *search =
        addGallerySection(host, ui, QStringLiteral("Search field: empty, with text, focused"));
    search->layout()->addWidget(
        new InputSearch(ui, {.hint = gallerySample(host, "Search songs", "ابحث عن أغنية"),
                             .showSearchGlyph = true}));
    search->layout()->addWidget(
        new InputSearch(ui, {.hint = gallerySample(host, "Search", "بحث"),
                             .initialText = gallerySample(host, "Night drive", "قيادة ليلية"),
                             .showSearchGlyph = true}));
    auto *focused = new InputSearch(ui, {.hint = gallerySample(host, "Focused", "حقل نشط")});
    search->layout()->addWidget(focused);
    focused->input()->field()->setFocus();
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(focused->input()->field(), &focusIn);

    auto *base = addGallerySection(host, ui, QStringLiteral("Text field: code of four, error"));
    base->layout()->addWidget(new InputBase(ui, {.hint = gallerySample(host, "Code", "الرمز"),
                                                 .initialText = QStringLiteral("12"),
                                                 .fixedLength = 4,
                                                 .lineLimit = 1}));
    auto *error = new InputBase(ui, {.hint = gallerySample(host, "Year", "السنة"),
                                     .initialText = QStringLiteral("19x9"),
                                     .lineLimit = 1});
    error->setError(true);
    base->layout()->addWidget(error);

    auto *expandable = addGallerySection(
        host, ui, QStringLiteral("Expandable search: collapsed, compact, expanded"));
    expandable->layout()->addWidget(new ExpandableSearch(ui, {}));
    expandable->layout()->addWidget(new ExpandableSearch(ui, {.compact = true}));
    expandable->layout()->addWidget(new ExpandableSearch(
        ui, {.initialText = gallerySample(host, "Jazz", "جاز"),
             .hint = gallerySample(host, "Search library", "ابحث في المكتبة")}));

    auto *lookup = addGallerySection(
        host, ui, QStringLiteral("List lookup: field loaded, field failed, nothing found"));
    auto *lookupField = new lookup::LookupInput(ui, {});
    lookupField->setStatus(lookup::LookupStatus::data);
    lookup->layout()->addWidget(lookupField);
    auto *lookupFailed = new lookup::LookupInput(ui, {});
    lookupFailed->setStatus(lookup::LookupStatus::error);
    lookup->layout()->addWidget(lookupFailed);
    auto *lookupBuilder = new lookup::LookUpBuilder(ui, new QWidget);
    lookupBuilder->showFor(3, 0, gallerySample(host, "Harbor", "ميناء"));
    lookup->layout()->addWidget(lookupBuilder);

    auto *links =
        addGallerySection(host, ui, QStringLiteral("Link field: idle, busy, error, disabled"));
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ui::theme::kit::page.stackGap);
    delete links->layout();
    links->setLayout(column);
    const QString playlistLink = gallerySample(host, "Playlist link", "رابط قائمة التشغيل");
    const QString import = gallerySample(host, "Import", "استيراد");
    const QString musicLink = gallerySample(host, "Music link", "رابط الموسيقى");
    const QString open = gallerySample(host, "Open", "فتح");
    column->addWidget(new LinkActionField(ui, {.label = playlistLink,
                                               .hint = QStringLiteral("https://…"),
                                               .actionLabel = import,
                                               .onAction = [] {}}));
    column->addWidget(
        new LinkActionField(ui, {.label = playlistLink,
                                 .initialText = QStringLiteral("https://example.invalid/list/42"),
                                 .actionLabel = import,
                                 .onAction = [] {},
                                 .readOnly = true,
                                 .busy = true}));
    column->addWidget(new LinkActionField(
        ui, {.label = musicLink,
             .initialText = gallerySample(host, "not a link", "ليس رابطًا"),
             .actionLabel = open,
             .actionGlyph = Glyph::musicNote,
             .onAction = [] {},
             .errorText = gallerySample(host, "This link does not lead to music.",
                                        "هذا الرابط لا يؤدي إلى موسيقى.")}));
    column->addWidget(new LinkActionField(ui, {.label = musicLink, .actionLabel = open}));
}

} // namespace lirva::app::components::gallery
