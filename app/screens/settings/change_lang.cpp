/*
 * Builds the filterable language list that is shown in a sheet. Text from the search field arrives
 * in setQuery, which rebuilds all rows from filterLanguages, and a tap on a row hands that row's
 * locale to the callback given at construction. setupLayout has to run before rebuildList, since
 * it provides the rows_ layout that rebuildList fills. Nothing here switches the language or
 * closes the sheet; both are left to the callback.
 */
#include "app/screens/settings/change_lang.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/input_search.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/settings/settings_sheet_list.h"
#include "app/screens/settings/settings_style.h"
#include "app/settings/language_choices.h"
#include "app/ui/layout_items.h"
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::settings {

namespace {

constexpr int kLanguageSearchDebounceMs = 600;

// One language of the list.
class LanguageRow final : public components::AppleInteractiveSurface {
public:
    LanguageRow(ui::UiContext ui, const QString &label, bool current, std::function<void()> onTap,
                QWidget *parent)
        : AppleInteractiveSurface(ui, parent), current_(current) {
        label_ = new QLabel(label, this);
        // The label covers the row, so it must let presses fall through to the surface that
        // handles the tap.
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        setChild(label_);
        // An item without an alignment fills its layout cell, so the label takes the full width of
        // the row.
        layout()->itemAt(0)->setAlignment({});
        setInset(QMargins(SettingsStyle::kEntryPadding * 2, SettingsStyle::kEntryPadding,
                          SettingsStyle::kEntryPadding * 2, SettingsStyle::kEntryPadding));
        setCornerRadius(SettingsStyle::kEntryRadius);
        setMinimumExtent({0, SettingsStyle::kEntryMinHeight});
        setOnTap(std::move(onTap));
        setSemanticLabel(label);
        // Only the part before the first space goes into the name: "DE - Deutsch" gives
        // "language_DE".
        setObjectName(QStringLiteral("language_") + label.section(QLatin1Char(' '), 0, 0));
        // With the row as context object the connection ends with the row, which matters because
        // every new query replaces the rows.
        connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { applyTheme(); });
        applyTheme();
    }
    [[nodiscard]] QString text() const { return label_->text(); }

private:
    void applyTheme() {
        const auto &t = ui().theme.theme();
        label_->setFont(current_ ? SettingsStyle::currentLanguageFont(t)
                                 : SettingsStyle::languageFont(t));
        ui::setTextColor(*label_, t.colors.onSurface);
    }

    QLabel *label_ = nullptr;
    // Fixed for the life of the row; applyTheme reads it again on each theme change to pick the
    // font.
    bool current_;
};

} // namespace

ChangeLang::ChangeLang(ui::UiContext ui, std::optional<l10n::LocaleId> current,
                       std::function<void(const l10n::LocaleId &)> onChoose, QWidget *parent)
    : QWidget(parent), ui_(ui), current_(std::move(current)), onChoose_(std::move(onChoose)) {
    setObjectName(QStringLiteral("change_lang"));
    // The sheet's name for a reader: it has no title line of its own.
    setAccessibleName(l10n::CustomLocalization().settingChooseLang());
    setupLayout();
    rebuildList();
}

void ChangeLang::setupLayout() {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(SettingsStyle::kSheetPadding, SettingsStyle::kSheetPadding,
                               SettingsStyle::kSheetPadding, SettingsStyle::kSheetPadding);
    column->setSpacing(SettingsStyle::kSheetGap);
    search_ = settingsSheetSearch(
        ui_, l10n::CustomLocalization().search(), kLanguageSearchDebounceMs,
        QStringLiteral("filter_lang"), [this](const QString &text) { setQuery(text); }, this);
    column->addWidget(search_);
    // The stretch of 1 gives the list the height that the search field leaves over.
    column->addWidget(settingsSheetList(ui_, list_, rows_, this), 1);
}

void ChangeLang::setQuery(const QString &query) {
    // An unchanged text returns early, so the rows are not torn down and built again for nothing.
    if (query == query_) {
        return;
    }
    query_ = query;
    rebuildList();
}

void ChangeLang::rebuildList() {
    // Rows are replaced as a whole, never patched, so the layout has to be emptied before the new
    // matches are added.
    ui::deleteLayoutItems(*rows_);
    for (const l10n::LocaleId &locale : app::settings::filterLanguages(query_)) {
        // Without a current locale no row is marked, and all use the normal font.
        const bool current = current_ && *current_ == locale;
        rows_->addWidget(new LanguageRow(
            ui_, app::settings::langLabel(locale, true), current,
            [this, locale]() {
                // Resets the stored filter only; this handler does not rebuild the rows. The
                // locale is captured by value because the loop's reference is gone by the time of
                // a tap.
                query_.clear();
                if (onChoose_) {
                    onChoose_(locale);
                }
            },
            list_));
    }
    // Takes up the spare height, so a few matches stay at the top instead of spreading out.
    rows_->addStretch(1);
}

QStringList ChangeLang::shownLabels() const {
    QStringList labels;
    for (int i = 0; i < rows_->count(); ++i) {
        // The closing stretch has no widget, so the cast yields null and it is skipped.
        // LanguageRow has no Q_OBJECT of its own, hence dynamic_cast and not qobject_cast.
        if (const auto *row = dynamic_cast<LanguageRow *>(rows_->itemAt(i)->widget())) {
            labels.append(row->text());
        }
    }
    return labels;
}

QSize ChangeLang::sizeHint() const {
    // A dialog as wide as a comfortable list; a sheet takes the window's width.
    return {SettingsStyle::kSheetWidth, QWidget::sizeHint().height()};
}

} // namespace lirva::app::screens::settings
