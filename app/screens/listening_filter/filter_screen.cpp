/*
 * Builds the column of listening filters and, for FilterPage, a title bar and a background around
 * it. The switch values live behind the functions in FilterScreenDeps: a tap goes through the
 * row's callback to a setter, and refresh() copies the getters' answers back into the rows. The
 * constructor creates the rows and labels first, then applies the theme and refreshes, because
 * both of those steps use them directly. Changing the only-new switch also starts an asynchronous
 * fetch, after which the values are read again. The year and genre sections work on shared blocs
 * of their own.
 */
#include "app/screens/listening_filter/filter_screen.h"

#include "app/components/icon_buttons.h"
#include "app/components/settings_list.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/listening_filter/genres_screen.h"
#include "app/screens/listening_filter/leading_label.h"
#include "app/screens/listening_filter/listening_filter_style.h"
#include "app/screens/listening_filter/year_range_view.h"
#include "app/ui/layout_items.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles.h"
#include "app/ui/widget_palette.h"
#include "utils/spawn.h"

#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::listening_filter {

namespace {

using components::Glyph;
using components::SettingsListSection;
using components::SettingsSwitchRow;
using Style = ListeningFilterStyle;
namespace kit = ui::theme::kit;

void filterLabelColor(QLabel *label, const QColor &color) {
    ui::setTextColor(*label, color);
}

// A switch row with lines under it, set in from the row's text column.
QWidget *filterRowWithNotes(SettingsSwitchRow *row, QLabel *notes, QWidget *parent) {
    // The layouts make this box the parent of the row and the notes, so both are deleted with it.
    auto *box = new QWidget(parent);
    auto *column = ui::marginlessColumn(box);
    column->addWidget(row);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, kit::settings.side, kit::settings.vertical);
    // The indent is summed from the row metrics, so the notes stay under the row's text when one
    // of those sizes changes.
    line->addSpacing(kit::settings.side + kit::settings.badge + kit::settings.gap);
    line->addWidget(notes, 1);
    column->addLayout(line);
    row->layout()->setContentsMargins(0, 0, 0, 0);
    return box;
}

} // namespace

// When embedded, the content goes straight into the outer layout and scroll_ stays null, so
// callers of scroll() must expect null. Otherwise a scroll area wraps the same content and adds
// the page margins.
FilterScreen::FilterScreen(ui::UiContext ui, FilterScreenDeps deps, bool embedded, QWidget *parent)
    : QWidget(parent), ui_(ui), deps_(std::move(deps)) {
    setObjectName(QStringLiteral("filter_screen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget *content = setupContent();
    if (embedded) {
        outer->addWidget(content);
    } else {
        scroll_ = ui::plainScrollArea(this);
        scroll_->setObjectName(QStringLiteral("filter_scroll"));
        // The inner widget follows the viewport's width, so the rows reflow with the window
        // instead of needing a horizontal bar.
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *inner = new QWidget;
        inner->setAutoFillBackground(false);
        auto *column = new QVBoxLayout(inner);
        column->setContentsMargins(Style::kPageSide, Style::kPageTop, Style::kPageSide,
                                   Style::kPageBottom);
        column->addWidget(content);
        // Takes up the spare height when the content is shorter than the viewport, which keeps the
        // sections at the top.
        column->addStretch(1);
        scroll_->setWidget(inner);
        scroll_->viewport()->setAutoFillBackground(false);
        outer->addWidget(scroll_);
    }
    // Passing this as the context ends the connection when the screen is destroyed, so the lambda
    // cannot run on a dead screen.
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
    refresh();
}

// Puts the three switch rows in one section, then adds the years and the genres. A null bloc
// leaves out its whole section, and years_ or genres_ then stays null for the matching getter.
QWidget *FilterScreen::setupContent() {
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("filter_settings_content"));
    auto *column = ui::marginlessColumn(content);
    const QMargins section(0, 0, 0, Style::kSectionGap);
    column->addWidget(new SettingsListSection(
        ui_, {setupOnlyNew(), setupExplicit(), setupCyrillic()}, {}, section, content));
    if (deps_.years) {
        auto *box = new QWidget(content);
        auto *inset = new QVBoxLayout(box);
        inset->setContentsMargins(Style::kSectionInset, Style::kSectionInset, Style::kSectionInset,
                                  Style::kSectionInset);
        years_ = new YearRangeScreen(ui_, deps_.years, deps_.errorText, box);
        inset->addWidget(years_);
        column->addWidget(new SettingsListSection(ui_, {box}, {}, section, content));
    }
    if (deps_.genres) {
        auto *box = new QWidget(content);
        auto *inset = new QVBoxLayout(box);
        inset->setContentsMargins(Style::kSectionInset, Style::kSectionInset, Style::kSectionInset,
                                  Style::kSectionInset);
        genres_ = new GenresScreen(ui_, deps_.genres, deps_.errorText, box);
        inset->addWidget(genres_);
        column->addWidget(new SettingsListSection(ui_, {box}, {}, section, content));
    }
    return content;
}

QWidget *FilterScreen::setupOnlyNew() {
    const l10n::CustomLocalization texts;
    // The row's callback holds a guarded pointer, which turns null once the screen is gone, so a
    // late call does nothing.
    QPointer<FilterScreen> self(this);
    onlyNew_ = new SettingsSwitchRow(ui_, texts.onlyNew(), texts.onlyNewDescription(),
                                     Glyph::newspaper, std::nullopt, false, [self](bool on) {
                                         if (self) {
                                             self->onlyNewChanged(on);
                                         }
                                     });
    onlyNew_->setObjectName(QStringLiteral("filter_only_new"));
    count_ = new LeadingLabel;
    count_->setObjectName(QStringLiteral("filter_known_count"));
    return filterRowWithNotes(onlyNew_, count_, nullptr);
}

QWidget *FilterScreen::setupExplicit() {
    const l10n::CustomLocalization texts;
    QPointer<FilterScreen> self(this);
    explicit_ = new SettingsSwitchRow(ui_, texts.skipExplicit(), texts.restart(),
                                      Glyph::explicitMark, std::nullopt, false, [self](bool on) {
                                          if (!self) {
                                              return;
                                          }
                                          // This path does not go through refresh(), so the row is
                                          // moved here, before the optional haptic and the setter
                                          // run.
                                          self->explicit_->setValue(on);
                                          if (self->deps_.haptic) {
                                              self->deps_.haptic();
                                          }
                                          if (self->deps_.setSkipExplicit) {
                                              self->deps_.setSkipExplicit(on);
                                          }
                                      });
    explicit_->setObjectName(QStringLiteral("filter_skip_explicit"));
    return explicit_;
}

QWidget *FilterScreen::setupCyrillic() {
    const l10n::CustomLocalization texts;
    QPointer<FilterScreen> self(this);
    cyrillic_ = new SettingsSwitchRow(ui_, texts.skipCyrillic(), {}, Glyph::language, std::nullopt,
                                      false, [self](bool on) {
                                          if (!self) {
                                              return;
                                          }
                                          self->cyrillic_->setValue(on);
                                          if (self->deps_.haptic) {
                                              self->deps_.haptic();
                                          }
                                          if (self->deps_.setSkipCyrillic) {
                                              self->deps_.setSkipCyrillic(on);
                                          }
                                      });
    cyrillic_->setObjectName(QStringLiteral("filter_skip_cyrillic"));
    // The three texts share one label, each starting on a new line, so applyTheme() styles them
    // together. Word wrap lets long ones break further.
    cyrillicNotes_ = new LeadingLabel(texts.restart() + QLatin1Char('\n') + texts.first() +
                                      QLatin1Char('\n') + texts.doNotDoLove());
    cyrillicNotes_->setWordWrap(true);
    cyrillicNotes_->setObjectName(QStringLiteral("filter_skip_cyrillic_notes"));
    return filterRowWithNotes(cyrillic_, cyrillicNotes_, nullptr);
}

// Runs for both on and off: stores the choice, shows it, then fetches the listened songs if a
// loader was given.
void FilterScreen::onlyNewChanged(bool value) {
    if (deps_.haptic) {
        deps_.haptic();
    }
    if (deps_.setOnlyNew) {
        deps_.setOnlyNew(value);
    }
    // The row takes its value from the getter, not from the tap. It is read before the fetch so
    // the switch does not wait for it, and without a setter the row returns to what the getter
    // reports.
    refresh();
    if (!deps_.loadRecentSongs) {
        return;
    }
    // The switch is stored first: a failed fetch leaves it as set and the
    // count as it was.
    utils::spawn([](QPointer<FilterScreen> self,
                    std::function<QCoro::Task<void>()> load) -> QCoro::Task<void> {
        // The pointer and the function are parameters, so the coroutine frame keeps its own copies
        // while it is suspended. Captures would live in the lambda object, which is destroyed once
        // the call expression ends.
        co_await load();
        // The screen may have been closed during the wait, so the pointer is checked again before
        // use.
        if (self) {
            self->refresh();
        }
    }(QPointer<FilterScreen>(this), deps_.loadRecentSongs));
}

// Can be called at any time after construction. A missing getter reads as off, and a missing count
// as 0.
void FilterScreen::refresh() {
    onlyNew_->setValue(deps_.onlyNew && deps_.onlyNew());
    explicit_->setValue(deps_.skipExplicit && deps_.skipExplicit());
    cyrillic_->setValue(deps_.skipCyrillic && deps_.skipCyrillic());
    const int known = deps_.knownCount ? deps_.knownCount() : 0;
    // The default locale groups the digits, so 1234 becomes "1,234 ♬" in US English. At 0 the
    // label is both emptied and hidden, so it takes no room under the row.
    count_->setText(known > 0 ? QLocale().toString(known) + QStringLiteral(" ♬") : QString());
    count_->setVisible(known > 0);
}

// Fonts and colours are copied into the labels, so this has to run again after each theme change.
void FilterScreen::applyTheme() {
    const ui::theme::AppTheme &t = ui_.theme.theme();
    count_->setFont(Style::countFont(t));
    filterLabelColor(count_, Style::secondaryLabel(t));
    cyrillicNotes_->setFont(t.font(t.text.bodySmall));
    filterLabelColor(cyrillicNotes_, t.hint);
}

FilterPage::FilterPage(ui::UiContext ui, FilterScreenDeps deps, std::function<void()> onBack,
                       QWidget *parent)
    : QWidget(parent), ui_(ui) {
    setObjectName(QStringLiteral("filter_page"));
    const l10n::CustomLocalization texts;
    auto *column = ui::marginlessColumn(this);
    auto *bar = new QWidget(this);
    bar->setFixedHeight(Style::kBarHeight);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    auto *leading = new QWidget(bar);
    leading->setFixedWidth(Style::kBarLeading);
    auto *leadingRow = new QHBoxLayout(leading);
    leadingRow->setContentsMargins(0, 0, 0, 0);
    auto *back = new components::BackIconButton(ui_, std::move(onBack), false, false, leading);
    leadingRow->addWidget(back, 0, Qt::AlignCenter);
    title_ = new QLabel(texts.filter_title(), bar);
    title_->setObjectName(QStringLiteral("filter_title"));
    title_->setAlignment(Qt::AlignCenter);
    // An empty box as wide as the leading one balances the back button, so the stretched title is
    // centred on the whole bar and not just on the space left over.
    auto *trailing = new QWidget(bar);
    trailing->setFixedWidth(Style::kBarLeading);
    barRow->addWidget(leading);
    barRow->addWidget(title_, 1);
    barRow->addWidget(trailing);
    column->addWidget(bar);
    // Not embedded, so the screen brings its own scroll area and the bar above stays in place. The
    // deps are moved and must not be read after this.
    screen_ = new FilterScreen(ui_, std::move(deps), false, this);
    column->addWidget(screen_, 1);
    const auto tone = [this]() {
        const ui::theme::AppTheme &t = ui_.theme.theme();
        title_->setFont(t.font(t.text.headlineSmall));
        filterLabelColor(title_, t.colors.onSurface);
        // The background colour is looked up while painting, so a theme change needs a repaint as
        // well as the new title style.
        update();
    };
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, tone);
    tone();
}

void FilterPage::paintEvent(QPaintEvent *event) {
    Q_UNUSED(event);
    QPainter painter(this);
    // Picks the background by the current theme's brightness on every paint, so no colour is kept
    // that could go stale.
    const ui::theme::UiKitColors &kitColors =
        ui::theme::UiKitColors::of(ui_.theme.theme().brightness);
    painter.fillRect(rect(), kitColors.groupedBackground);
}

} // namespace lirva::app::screens::listening_filter
