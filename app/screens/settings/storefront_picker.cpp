/*
 * Provides a sheet for searching and choosing a storefront, and a card that shows the chosen one.
 * In the sheet, typed text goes through the search field to setQuery(), and rebuildList() then
 * replaces the rows with the storefronts that pass the filter; a tap hands its storefront to
 * `onSelect_`. The card takes its storefront through setStorefront(), which updates flag, name and
 * spoken label together. Both draw flags with the same box and the same fallback, and both restyle
 * their labels when the theme changes.
 */
#include "app/screens/settings/storefront_picker.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/glyph.h"
#include "app/components/input_search.h"
#include "app/components/lirva_icon.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/settings/settings_sheet_list.h"
#include "app/screens/settings/settings_style.h"
#include "app/settings/settings_bloc.h"
#include "app/settings/storefront_selection.h"
#include "app/ui/layout_items.h"
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/widget_palette.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace lirva::app::screens::settings {

namespace {

// Each new query rebuilds the whole list, so the field waits for a pause in typing.
constexpr int kStorefrontSearchDebounceMs = 600;

// Flags are emoji: without a colour emoji face (a bare server, the tests)
// they would show as empty boxes, so the code stands in for them there.
bool storefrontFlagsDrawable() {
    // Worked out on the first call and kept for the life of the process, so a font added later is
    // not noticed. That call needs the application object to exist, as QFontDatabase does. A
    // family such as "Noto Color Emoji" is a match.
    static const bool drawable = []() {
        const QStringList families = QFontDatabase::families();
        return std::any_of(families.begin(), families.end(), [](const QString &family) {
            return family.contains(QLatin1String("Emoji"), Qt::CaseInsensitive);
        });
    }();
    return drawable;
}

// Without an emoji face the globe turns into two dots, and any other flag into the code in
// capitals: "us" is shown as "US".
QString storefrontShownFlag(const QString &code) {
    const QString flag = app::settings::storefrontFlag(code);
    if (storefrontFlagsDrawable()) {
        return flag;
    }
    return flag == QStringLiteral("🌐") ? QStringLiteral("··") : code.toUpper();
}

void storefrontTextColor(QLabel *label, const QColor &color) {
    ui::setTextColor(*label, color);
}

// The flag in its rounded box.
class StorefrontFlagBox final : public QWidget {
public:
    StorefrontFlagBox(ui::UiContext ui, QString flag, QWidget *parent)
        : QWidget(parent), ui_(ui), flag_(std::move(flag)) {
        setFixedSize(SettingsStyle::kFlagBox, SettingsStyle::kFlagBox);
        // Lets clicks through to the surface underneath, which handles the tap.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The box has a fixed size, so a new flag needs a repaint but no new layout.
    void setFlag(const QString &flag) {
        flag_ = flag;
        update();
    }

protected:
    // Font and colours are read from the theme at each paint, so the box stores nothing that a
    // theme change would make stale.
    void paintEvent(QPaintEvent *) override {
        const auto &t = ui_.theme.theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), SettingsStyle::kFlagRadius, SettingsStyle::kFlagRadius);
        p.fillPath(box, t.colors.surfaceContainerHigh);
        // Must use the same test as storefrontShownFlag(), so that emoji get the large flag font
        // and letter codes the smaller strong one.
        p.setFont(storefrontFlagsDrawable() ? SettingsStyle::flagFont(t)
                                            : SettingsStyle::strongFont(t));
        p.setPen(t.colors.onSurface);
        p.drawText(rect(), Qt::AlignCenter, flag_);
    }

private:
    ui::UiContext ui_;
    QString flag_;
};

// One storefront of the picker.
class StorefrontEntry final : public components::AppleInteractiveSurface {
public:
    // `current` is fixed for the entry's life; marking another storefront takes a new entry.
    StorefrontEntry(ui::UiContext ui, const StorefrontData &storefront, bool current,
                    std::function<void()> onTap, QWidget *parent)
        : AppleInteractiveSurface(ui, parent), current_(current) {
        // shownIds() reads the ids back from these object names, so the two have to change
        // together.
        setObjectName(storefront.id.toUpper());
        auto *content = new QWidget(this);
        // The content covers the surface, so it must let the mouse through or the entry would not
        // see its own taps.
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *row = ui::marginlessRow(content, SettingsStyle::kSheetGap);
        row->addWidget(new StorefrontFlagBox(ui, storefrontShownFlag(storefront.id), content));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        name_ = new QLabel(app::settings::storefrontName(storefront), content);
        subtitle_ = new QLabel(QStringLiteral("Apple Music · ") + storefront.id.toUpper(), content);
        texts->addWidget(name_);
        texts->addWidget(subtitle_);
        row->addLayout(texts, 1);
        // The colour given here is only a start: applyTheme() sets the final one at the end of the
        // constructor.
        mark_ = new components::LirvaIcon(current ? components::Glyph::check
                                                  : components::Glyph::forward,
                                          SettingsStyle::kMark, ui.theme.colors().primary, content);
        row->addWidget(mark_, 0, Qt::AlignVCenter);
        // Has to precede the alignment change below, which works on the layout item of this child.
        setChild(content);
        // The entry fills the line rather than sitting in its middle.
        layout()->itemAt(0)->setAlignment({});
        setInset(QMargins(SettingsStyle::kEntryPadding, SettingsStyle::kEntryPadding,
                          SettingsStyle::kEntryPadding * 2, SettingsStyle::kEntryPadding));
        setCornerRadius(SettingsStyle::kEntryRadius);
        setOnTap(std::move(onTap));
        setSemanticLabel(name_->text());
        connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { applyTheme(); });
        applyTheme();
    }

private:
    void applyTheme() {
        const auto &t = ui().theme.theme();
        name_->setFont(current_ ? SettingsStyle::strongFont(t) : SettingsStyle::bodyFont(t));
        storefrontTextColor(name_, t.colors.onSurface);
        subtitle_->setFont(SettingsStyle::smallFont(t));
        storefrontTextColor(subtitle_, t.hint);
        mark_->setColor(current_ ? t.colors.primary
                                 : ui::theme::UiKitColors::of(t.brightness).tertiaryLabel);
        // Only the current entry gets the faint tint. As `current_` does not change after
        // construction, there is no branch to take the tint away again.
        if (current_) {
            setIdleFill(ui::theme::faded(t.colors.primary, 0.08));
        }
    }

    bool current_;
    QLabel *name_ = nullptr;
    QLabel *subtitle_ = nullptr;
    components::LirvaIcon *mark_ = nullptr;
};

} // namespace

// The order matters: applyTheme() uses the labels made by both setup steps, and rebuildList()
// needs the list, its layout and the "no result" label. A tap does not change `currentId_`; the
// caller learns of the choice through `onSelect_`.
StorefrontPicker::StorefrontPicker(ui::UiContext ui, std::vector<StorefrontData> storefronts,
                                   QString currentId,
                                   std::function<void(const StorefrontData &)> onSelect,
                                   QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , storefronts_(std::move(storefronts))
    , currentId_(std::move(currentId))
    , onSelect_(std::move(onSelect)) {
    setObjectName(QStringLiteral("store_front_change"));
    // The sheet's name for a reader: it has no title line of its own.
    setAccessibleName(l10n::CustomLocalization().settingChooseCountry());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(SettingsStyle::kSheetPadding, SettingsStyle::kSheetPadding,
                               SettingsStyle::kSheetPadding, SettingsStyle::kSheetPadding);
    column->setSpacing(SettingsStyle::kSheetGap);
    setupHeader(column);
    setupList(column);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { applyTheme(); });
    applyTheme();
    rebuildList();
}

void StorefrontPicker::setupHeader(QVBoxLayout *column) {
    const l10n::CustomLocalization texts;
    title_ = new QLabel(texts.countryChoose(), this);
    hint_ = new QLabel(texts.countryChartsHint(), this);
    hint_->setWordWrap(true);
    column->addWidget(title_);
    column->addWidget(hint_);
    // The field is a child of the picker and is destroyed with it, so the callback can hold a
    // plain `this`.
    search_ = settingsSheetSearch(
        ui_, texts.countrySearch(), kStorefrontSearchDebounceMs, QStringLiteral("filter_store"),
        [this](const QString &text) { setQuery(text); }, this);
    column->addWidget(search_);
}

void StorefrontPicker::setupList(QVBoxLayout *column) {
    // The list and the "no result" label have the same stretch; rebuildList() shows one and hides
    // the other, so whichever is visible gets the space.
    column->addWidget(settingsSheetList(ui_, list_, rows_, this), 1);
    empty_ = new QLabel(l10n::CustomLocalization().searchNoResult(), this);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setObjectName(QStringLiteral("store_front_no_result"));
    column->addWidget(empty_, 1);
}

void StorefrontPicker::setQuery(const QString &query) {
    // An unchanged query keeps the present rows and spares a rebuild.
    if (query == query_) {
        return;
    }
    query_ = query;
    rebuildList();
}

void StorefrontPicker::rebuildList() {
    // The trailing stretch has to go along with the old entries, or each rebuild would add another
    // one.
    ui::deleteLayoutItems(*rows_);
    const std::vector<StorefrontData> shown =
        app::settings::filterStorefronts(storefronts_, query_);
    for (const StorefrontData &storefront : shown) {
        // Case is ignored, so a stored "US" still marks the storefront "us".
        const bool current = storefront.id.toLower() == currentId_.toLower();
        // Each tap callback carries its own copy of the storefront, because `shown` ends with this
        // method.
        rows_->addWidget(new StorefrontEntry(
            ui_, storefront, current,
            [this, storefront]() {
                // Resets the stored query before the choice is handed over, without a rebuild
                // here, so this step leaves the rows as they are.
                query_.clear();
                if (onSelect_) {
                    onSelect_(storefront);
                }
            },
            list_));
    }
    // Holds a short result at the top of the list; shownIds() has to skip this item.
    rows_->addStretch(1);
    // Two steps up from the list: its parent is the viewport, since setWidget() moved it there,
    // and the viewport's parent is the scroll area. Wrapping the list in another widget would make
    // this hide the wrong one.
    list_->parentWidget()->parentWidget()->setVisible(!shown.empty());
    empty_->setVisible(shown.empty());
}

// Returns the ids in capitals and in the order on screen. The stretch has no widget, so the null
// test drops it.
QStringList StorefrontPicker::shownIds() const {
    QStringList ids;
    for (int i = 0; i < rows_->count(); ++i) {
        if (QWidget *row = rows_->itemAt(i)->widget()) {
            ids.append(row->objectName());
        }
    }
    return ids;
}

// Covers only the picker's own labels; each entry follows the theme through its own connection.
void StorefrontPicker::applyTheme() {
    const auto &t = ui_.theme.theme();
    title_->setFont(SettingsStyle::sheetTitleFont(t));
    storefrontTextColor(title_, t.colors.onSurface);
    hint_->setFont(SettingsStyle::smallFont(t));
    storefrontTextColor(hint_, t.hint);
    empty_->setFont(SettingsStyle::bodyFont(t));
    storefrontTextColor(empty_, t.hint);
}

// ---- the region card ----

TopChartsRegionCard::TopChartsRegionCard(ui::UiContext ui, std::optional<StorefrontData> storefront,
                                         std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), ui_(ui) {
    setObjectName(QStringLiteral("top_charts_region_card"));
    auto *surface = new components::AppleInteractiveSurface(ui, this);
    // `surface_` and `flag_` are cast back to their concrete types in setStorefront(), so nothing
    // but an AppleInteractiveSurface and a StorefrontFlagBox may be stored in them.
    surface_ = surface;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(surface);
    auto *content = new QWidget(surface);
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = ui::marginlessRow(content, SettingsStyle::kSheetGap);
    // The flag, like the name label below, starts blank and is filled by setStorefront() at the
    // end of the constructor.
    flag_ = new StorefrontFlagBox(ui, QString(), content);
    row->addWidget(flag_, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(SettingsStyle::kEntryGap);
    const l10n::CustomLocalization l10n;
    label_ = new QLabel(l10n.topPlTitle().toUpper(), content);
    name_ = new QLabel(content);
    hint_ = new QLabel(l10n.countryChartsHint(), content);
    hint_->setWordWrap(true);
    texts->addWidget(label_);
    texts->addWidget(name_);
    texts->addWidget(hint_);
    row->addLayout(texts, 1);
    // A plain widget that only lays out glyph and text; its coloured background is painted by the
    // card's paintEvent().
    chip_ = new QWidget(content);
    chip_->setObjectName(QStringLiteral("top_charts_region_change"));
    auto *chipRow = new QHBoxLayout(chip_);
    chipRow->setContentsMargins(SettingsStyle::kChipPadding, SettingsStyle::kEntryGap,
                                SettingsStyle::kChipPadding, SettingsStyle::kEntryGap);
    chipRow->setSpacing(SettingsStyle::kEntryGap);
    chipGlyph_ = new components::LirvaIcon(components::Glyph::language, SettingsStyle::kChipGlyph,
                                           ui.theme.colors().onSecondaryContainer, chip_);
    chipText_ = new QLabel(l10n.change(), chip_);
    chipRow->addWidget(chipGlyph_);
    chipRow->addWidget(chipText_);
    row->addWidget(chip_, 0, Qt::AlignVCenter);
    surface->setChild(content);
    surface->layout()->itemAt(0)->setAlignment({});
    surface->setInset(QMargins(SettingsStyle::kCardPadding, SettingsStyle::kCardPadding,
                               SettingsStyle::kCardPadding, SettingsStyle::kCardPadding));
    surface->setCornerRadius(SettingsStyle::kCardRadius);
    // Sets a floor for the height only; the width of 0 asks for nothing.
    surface->setMinimumExtent({0, SettingsStyle::kCardMinHeight});
    surface->setCursor(Qt::PointingHandCursor);
    surface->setOnTap(std::move(onTap));
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { applyTheme(); });
    // Must wait until the flag box, the name label and the surface exist, since it writes to all
    // three.
    setStorefront(std::move(storefront));
    applyTheme();
}

// An empty optional is allowed: code and name then both read "--". The value is stored first
// because code(), name() and accessibleText() all read it.
void TopChartsRegionCard::setStorefront(std::optional<StorefrontData> storefront) {
    storefront_ = std::move(storefront);
    static_cast<StorefrontFlagBox *>(flag_)->setFlag(storefrontShownFlag(code()));
    name_->setText(name());
    static_cast<components::AppleInteractiveSurface *>(surface_)->setSemanticLabel(
        accessibleText());
}

QString TopChartsRegionCard::code() const {
    return storefront_ ? storefront_->id.toUpper() : QStringLiteral("--");
}

// Falls back to the code when attributes or name are missing or the name is only spaces: id "de"
// with a blank name gives "DE". A usable name is returned trimmed.
QString TopChartsRegionCard::name() const {
    if (storefront_ && storefront_->attributes && storefront_->attributes->name &&
        !storefront_->attributes->name->trimmed().isEmpty()) {
        return storefront_->attributes->name->trimmed();
    }
    return code();
}

// Built from name(), so the spoken text uses the same fallback as the label. The title keeps its
// own case here, while the card shows it in capitals.
QString TopChartsRegionCard::accessibleText() const {
    const l10n::CustomLocalization l10n;
    return l10n.topPlTitle() + QStringLiteral(", ") + name() + QStringLiteral(", ") + l10n.change();
}

// A widget paints before its children, so the card and the chip's background end up beneath the
// labels and the flag.
void TopChartsRegionCard::paintEvent(QPaintEvent *) {
    const auto &t = ui_.theme.theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The outline is 1 wide and centred on its path, so the half-pixel inset keeps it inside the
    // widget: at a height of 92 the path runs from 0.5 to 91.5 and the line covers 0 to 92.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), SettingsStyle::kCardRadius,
                        SettingsStyle::kCardRadius);
    p.fillPath(card, t.colors.surfaceContainer);
    p.setPen(QPen(t.colors.outlineVariant, 1));
    p.drawPath(card);
    // The chip behind the "Change" label.
    const QRect chip = chip_->geometry().translated(chip_->parentWidget()->mapTo(this, QPoint()));
    // The chip's geometry is relative to its parent, hence the mapping to card coordinates above.
    // Half the height as radius gives fully round ends: a chip 24 high gets 12.
    QPainterPath chipPath;
    chipPath.addRoundedRect(QRectF(chip), chip.height() / 2.0, chip.height() / 2.0);
    p.fillPath(chipPath, t.colors.secondaryContainer);
}

void TopChartsRegionCard::applyTheme() {
    const auto &t = ui_.theme.theme();
    label_->setFont(SettingsStyle::labelFont(t));
    storefrontTextColor(label_, t.colors.primary);
    name_->setFont(SettingsStyle::sheetTitleFont(t));
    storefrontTextColor(name_, t.colors.onSurface);
    hint_->setFont(SettingsStyle::smallFont(t));
    storefrontTextColor(hint_, t.hint);
    chipText_->setFont(SettingsStyle::labelFont(t));
    storefrontTextColor(chipText_, t.colors.onSecondaryContainer);
    chipGlyph_->setColor(t.colors.onSecondaryContainer);
    // The card's fill, outline and chip background are drawn by this widget itself, so restyling
    // the labels alone would leave them in the old colours.
    update();
}

// Only the width is fixed; the height comes from the layout and so includes the header and the
// list's minimum height.
QSize StorefrontPicker::sizeHint() const {
    // A dialog as wide as a comfortable list; a sheet takes the window's width.
    return {SettingsStyle::kSheetWidth, QWidget::sizeHint().height()};
}

} // namespace lirva::app::screens::settings
