/*
 * Assembles the settings screen: a frame with its own bar, and below it one scroll area whose
 * centred column holds the sections from top to bottom. The constructor sets up the frame, then
 * the content, and last sends a load event to the bloc, by which time the sections exist. Each
 * section is built from the page's stored `deps_`. Pointers are kept to just two sections, and the
 * public openers and row getters forward to them.
 */
#include "app/screens/settings/settings_page.h"

#include "app/screens/settings/about_section.h"
#include "app/screens/settings/account_section.h"
#include "app/screens/settings/artist_privacy_section.h"
#include "app/screens/settings/filter_section.h"
#include "app/screens/settings/language_region_section.h"
#include "app/screens/settings/media_keys_section.h"
#include "app/screens/settings/playback_section.h"
#include "app/screens/settings/settings_bar.h"
#include "app/screens/settings/settings_style.h"
#include "app/screens/settings/sound_section.h"
#include "app/screens/settings/support_section.h"
#include "app/settings/settings_bloc.h"
#include "app/ui/layout_items.h"
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/page_frame.h"
#include "app/ui/plain_scroll_area.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::settings {

SettingsPage::SettingsPage(ui::UiContext ui, SettingsPageDeps deps, QWidget *parent)
    : QWidget(parent), ui_(ui), deps_(std::move(deps)) {
    setObjectName(QStringLiteral("SettingsPage"));
    setupFrame();
    setupContent();
    // Every opening loads the settings again; the sections follow.
    if (deps_.bloc) {
        // Without a bloc the page still appears; it just requests no load.
        deps_.bloc->add(std::make_shared<app::settings::LoadSettingsEvent>());
    }
}

SettingsPage::~SettingsPage() = default;

void SettingsPage::setupFrame() {
    ui::PageFrame frame;
    frame.scaffoldKey = QStringLiteral("settings_scaffold");
    frame.showPlayControl = false;
    // The frame keeps the builder, which may run after this constructor step, so it holds a
    // QPointer that turns null once the page is destroyed.
    const QPointer<SettingsPage> self(this);
    // The builder's own flag and callback go unused: the arrow calls `onBack` from the page's deps
    // instead.
    frame.customAppBarBuilder = [self](bool, std::function<void()>, QWidget *parent) -> QWidget * {
        if (!self) {
            return nullptr;
        }
        return new SettingsBar(
            self->ui_,
            [self]() {
                // Tested at the click, not when the bar is built: with the page gone or `onBack`
                // empty the arrow does nothing.
                if (self && self->deps_.onBack) {
                    self->deps_.onBack();
                }
            },
            parent);
    };
    ui::PageFrame::attach(*this, std::move(frame));
}

void SettingsPage::setupContent() {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settings_scroll"));
    ui::scrollVerticallyOnly(*scroll);
    ui::OverlayScrollBar::install(ui_.theme, scroll);
    auto *body = new QWidget(scroll);
    auto *centre = new QHBoxLayout(body);
    centre->setContentsMargins(SettingsStyle::kSide, SettingsStyle::kTop, SettingsStyle::kSide,
                               SettingsStyle::kBottom);
    auto *columnHost = new QWidget(body);
    // In a body 1000 wide the side margins leave 968; the column stops at 780 and the two
    // stretches share the other 188, which centres it.
    columnHost->setMaximumWidth(SettingsStyle::kMaxWidth);
    auto *column = ui::marginlessColumn(columnHost);
    centre->addStretch(0);
    centre->addWidget(columnHost, 1);
    centre->addStretch(0);
    languageRegion_ = new LanguageRegionSection(ui_, deps_, columnHost);
    playback_ = new PlaybackSection(ui_, deps_, columnHost);
    column->addWidget(languageRegion_);
    column->addWidget(playback_);
    column->addWidget(new SoundSection(ui_, deps_, columnHost));
    column->addWidget(new MediaKeysSection(ui_, deps_, columnHost));
    column->addWidget(new FilterSection(ui_, deps_, columnHost));
    column->addWidget(new ArtistPrivacySection(ui_, deps_, columnHost));
    column->addWidget(new AccountSection(ui_, deps_, columnHost));
    column->addWidget(new SupportSection(ui_, deps_, columnHost));
    column->addWidget(new AboutSection(ui_, deps_, columnHost));
    // Takes the spare height, so the sections stay together at the top of a tall window.
    column->addStretch(1);
    // setWidget() takes ownership of `body` and switches its background fill on, so the call that
    // switches it off has to come after this one.
    scroll->setWidget(body);
    // The scroll area paints its widget's background; the page's shows.
    body->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
}

// The constructor always builds both kept sections, so this and the forwarders below need no null
// check.
void SettingsPage::openStorefronts() {
    languageRegion_->openStorefronts();
}

void SettingsPage::openLanguages() {
    languageRegion_->openLanguages();
}

components::SettingsListRow *SettingsPage::storefrontRow() const {
    return languageRegion_->storefrontRow();
}

components::SettingsListRow *SettingsPage::languageRow() const {
    return languageRegion_->languageRow();
}

components::SettingsSwitchRow *SettingsPage::themeRow() const {
    return playback_->themeRow();
}

} // namespace lirva::app::screens::settings
