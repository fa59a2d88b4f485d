/*
 * Builds the closing lines of the settings page, the web address above the version, both centred
 * in one column. Both are the same kind of tappable text line, which draws itself from the current
 * theme and again whenever the theme changes. A flag tells them apart in looks, and the handlers
 * set on the address alone tell them apart in behaviour.
 */
#include "app/screens/settings/about_section.h"

#include "app/components/apple_interactive_surface.h"
#include "app/screens/settings/settings_rows.h"
#include "app/screens/settings/settings_style.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_styles.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::settings {
namespace {

// A line of text that may be tapped (the web site, the version).
class SettingsTextLine final : public components::AppleInteractiveSurface {
public:
    SettingsTextLine(ui::UiContext ui, const QString &text, bool link, QWidget *parent)
        : AppleInteractiveSurface(ui, parent), link_(link) {
        label_ = new QLabel(text, this);
        label_->setAlignment(Qt::AlignCenter);
        // Presses pass through the label to the surface beneath, which is where the tap handlers
        // are set.
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        setChild(label_);
        // A screen reader names the tappable line by the text it shows.
        setAccessibleName(text);
        setCornerRadius(SettingsStyle::kEntryRadius);
        connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { applyTheme(); });
        // The signal reports only later changes, so the first look has to be applied here.
        applyTheme();
    }

private:
    // The link flag decides both marks: a link is underlined in the primary text colour, plain
    // text is in the hint colour without a line.
    void applyTheme() {
        const auto &t = ui().theme.theme();
        QFont font = SettingsStyle::smallFont(t);
        font.setUnderline(link_);
        label_->setFont(font);
        settingsTextColor(label_, link_ ? t.primaryText : t.hint);
    }
    QLabel *label_ = nullptr;
    bool link_;
};

} // namespace

AboutSection::AboutSection(ui::UiContext ui, const SettingsPageDeps &deps, QWidget *parent)
    : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, ui::theme::kit::page.sectionGap, 0, 0);
    column->setSpacing(SettingsStyle::kVersionGap);
    auto *site = new SettingsTextLine(ui, deps.website.toString(), true, this);
    site->setObjectName(QStringLiteral("settings_website"));
    // The callback and the address are captured by value, since deps is only a reference borrowed
    // for the constructor while taps come later.
    site->setOnTap([openUrl = deps.openUrl, website = deps.website]() {
        if (openUrl) {
            openUrl(website);
        }
    });
    site->setOnDoubleTap([copy = deps.copyToClipboard, website = deps.website]() {
        if (copy) {
            copy(website.toString());
        }
    });
    auto *version =
        new SettingsTextLine(ui, QStringLiteral("version: ") + deps.version, false, this);
    version->setObjectName(QStringLiteral("settings_version"));
    column->addWidget(site, 0, Qt::AlignHCenter);
    column->addWidget(version, 0, Qt::AlignHCenter);
}

} // namespace lirva::app::screens::settings
