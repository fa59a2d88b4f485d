/*
 * Fills one gallery page with settings sections: playback rows, an about row, the streaming
 * account in two states, a focused switch and a long label. Rows are built first and then handed
 * to a SettingsListSection as a list, whose order is the order they are given in. The sections go
 * into the host's own column, so the host must come with a QVBoxLayout. Handlers are empty or left
 * out, so the page shows states and changes no setting.
 */
#include "app/components/gallery/gallery_pages.h"
#include "app/components/gallery_pages/gallery_sample.h"
#include "app/components/settings_list.h"
#include "app/components/streaming_account_row.h"
#include "app/ui/theme/ui_kit_styles.h"

#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::gallery {

using gallery_pages::gallerySample;

void addSettingsGalleryPage(QWidget *host, ui::UiContext ui) {
    namespace kit = ui::theme::kit;
    // The cast gives null when the host has another layout or none, and the first addWidget below
    // would then fail. Whoever calls this has to set the column up beforehand.
    auto *column = qobject_cast<QVBoxLayout *>(host->layout());
    // Each section brings its own label; the page gives the gap above it.
    const QMargins section(0, kit::page.sectionGap, 0, 0);
    auto *first = new SettingsSwitchRow(
        ui, gallerySample(host, "Infinite playback", "تشغيل بلا نهاية"),
        gallerySample(host, "Keep playing similar songs", "واصل تشغيل أغانٍ مشابهة"), Glyph::shuffle,
        std::nullopt, true, {});
    // Differs from the first row in two ways: it has no subtitle and it starts switched off, so
    // both heights and both switch positions can be compared.
    auto *second =
        new SettingsSwitchRow(ui, gallerySample(host, "Show control panel", "إظهار لوحة التحكم"),
                              {}, Glyph::queueMusic, std::nullopt, false, {});
    auto *third = new SettingsListRow(ui, {.title = gallerySample(host, "Language", "اللغة"),
                                           .subtitle = gallerySample(host, "English", "العربية"),
                                           .glyph = Glyph::language,
                                           .chevron = true,
                                           .onTap = [] {}});
    column->addWidget(new SettingsListSection(ui, {first, second, third},
                                              gallerySample(host, "Playback", "التشغيل"), section));
    // Leaves out chevron and onTap, which the language row above sets, to show a row that only
    // informs.
    auto *plain = new SettingsListRow(
        ui, {.title = gallerySample(host, "Version", "الإصدار"),
             .subtitle = gallerySample(host, "0.1.0 (a row without a tap)", "0.1.0 (صف بلا نقرة)"),
             .glyph = Glyph::info});
    column->addWidget(
        new SettingsListSection(ui, {plain}, gallerySample(host, "About", "حول"), section));
    // The streaming account before and after its connection.
    const auto streamingRow = [&ui](bool connected) {
        // The inner lambda copies the flag because the row may ask for it long after this call has
        // ended. The outer one can hold ui by reference, since it is used only within this
        // function. Connecting is a coroutine that finishes at once with false, so no account is
        // contacted.
        return new StreamingAccountRow(ui,
                                       {.connected = [connected]() { return connected; },
                                        .connect = []() -> QCoro::Task<bool> { co_return false; }});
    };
    column->addWidget(new SettingsListSection(ui, {streamingRow(false), streamingRow(true)},
                                              gallerySample(host, "Account", "الحساب"), section));
    // The switch as the keyboard reaches it.
    auto *focused = new SettingsSwitchRow(ui, gallerySample(host, "Focused switch", "مفتاح محدد"),
                                          {}, Glyph::darkMode, std::nullopt, false, {});
    // The row is placed in its section before the event below is sent.
    column->addWidget(
        new SettingsListSection(ui, {focused}, gallerySample(host, "Focus", "التركيز"), section));
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    // The event goes to the switch inside the row, not to the row, because the switch is the part
    // that shows the focus here. It is sent directly, so the application's focus stays where it
    // was.
    QCoreApplication::sendEvent(focused->switchView(), &focusIn);
    // Stands in the column by itself, without a section, and so gets its margins here: the gap
    // above matches the sections, and the equal start and end insets narrow the room for the text.
    column->addWidget(new LirvaSectionLabel(
        ui,
        gallerySample(host, "A very long section label that has to be elided at narrow widths",
                      "عنوان قسم طويل جدًا لا بد من اختصاره عندما تضيق المساحة"),
        QMargins(kit::settings.labelStart, kit::page.sectionGap, kit::settings.labelStart, 0), 14));
}

} // namespace lirva::app::components::gallery
