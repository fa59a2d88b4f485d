/*
 * Builds the create and rename sheets as one widget whose kind decides the title, the button text,
 * the mode tiles and whether a blank name passes. The show functions wrap that widget in a maker,
 * which openNameSheet runs for a throwaway copy to measure and again for the real content. Typing
 * and submitting go through the same name check, and its result reaches the error label and the
 * field through setError. A submit that passes trims the name, calls the action for the kind and
 * then closes the sheet.
 */
#include "app/screens/share_link/share_link_name_sheets.h"

#include "app/components/input_base.h"
#include "app/components/kit_button.h"
#include "app/components/lirva_icon.h"
#include "app/components/sheet/bottom_sheet.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/share_link/share_link_name_sheet_style.h"
#include "app/screens/share_link/share_link_name_validation.h"
#include "app/screens/share_link/share_view_text.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles_sheet.h"

#include <QtCore/QEvent>
#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <memory>

namespace lirva::app::screens::share_link {

namespace {

using app::share_link::ShareLinkMode;
using components::Glyph;
using components::KitButton;
using components::LirvaIcon;
using components::sheet::BottomSheet;

const auto &nameSheetStyle = kShareLinkNameSheet;

using ContentMaker = std::function<QWidget *(std::function<void()> close)>;

// Opens the content `make` builds in a sheet over `context`'s window, as tall
// as the content wants within the window (the column scrolls past that).
BottomSheet *openNameSheet(QWidget *context, ui::UiContext ui, const QString &title,
                           const ContentMaker &make) {
    components::sheet::BottomSheetOptions options;
    options.accessibleName = title;
    const int available = context->window()->height();
    if (available > 0) {
        // This copy exists for its size hint alone and is destroyed at the end of the block. It
        // gets an empty close callback, so content has to cope with having none, and a maker must
        // be callable twice without side effects.
        const std::unique_ptr<QWidget> measure(make({}));
        // The copy has no parent to take a direction from, so it is given the opener's before it
        // is measured.
        measure->setLayoutDirection(context->layoutDirection());
        const int wanted = measure->sizeHint().height() + ui::theme::kit::bottomSheet.handleArea;
        // The sheet takes its height as a share of the window: 450 wanted in a window of 900 gives
        // 0.5, while 1200 in 900 is capped at 1.0 and the rest is reached by scrolling. A window
        // height of 0 skips the division and leaves the option at its default.
        options.heightFraction = std::min(1.0, static_cast<double>(wanted) / available);
    }
    // `make` is held by reference, and at both call sites it is a temporary that ends with the
    // call to openNameSheet. The builder may therefore run only while that call is on the stack;
    // one kept for later would need its own copy.
    return new BottomSheet(context, ui, options, [&make](BottomSheet &sheet) -> QWidget * {
        // The guarded pointer turns null when the sheet is destroyed, so a close that arrives late
        // does nothing.
        QPointer<BottomSheet> owner(&sheet);
        // A window lower than the content scrolls the column.
        auto *scroll = ui::plainScrollArea();
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        QWidget *content = make([owner] {
            if (owner) {
                owner->dismiss();
            }
        });
        // The scroll area takes ownership of the content and also turns its background filling on,
        // so the reset below has to come after this call.
        scroll->setWidget(content);
        // The column lies on the sheet's own surface.
        content->setAutoFillBackground(false);
        return scroll;
    });
}

} // namespace

// ---------- mode option ----------

ShareModeOption::ShareModeOption(ui::UiContext ui, Glyph glyph, const QString &title,
                                 const QString &subtitle, Handler onTap, QWidget *parent)
    : AppleInteractiveSurface(ui, parent) {
    auto *column = new QWidget(this);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(nameSheetStyle.fieldGap);
    icon_ = new LirvaIcon(glyph, nameSheetStyle.modeIcon, {}, column);
    title_ = new QLabel(title, column);
    subtitle_ = new QLabel(subtitle, column);
    subtitle_->setWordWrap(true);
    stack->addWidget(icon_, 0, Qt::AlignHCenter);
    stack->addWidget(title_);
    stack->addWidget(subtitle_);
    title_->setAlignment(Qt::AlignCenter);
    subtitle_->setAlignment(Qt::AlignCenter);
    layout()->addWidget(column);
    setInset(QMargins(nameSheetStyle.modePadding, nameSheetStyle.modePadding,
                      nameSheetStyle.modePadding, nameSheetStyle.modePadding));
    setCornerRadius(nameSheetStyle.modeRadius);
    setSemanticLabel(title);
    setAccessibleDescription(subtitle);
    setOnTap(std::move(onTap));
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    // The first styling has to happen here. A new tile has selected_ false, so setSelected(false)
    // returns early and would leave an unselected tile without colours or fonts.
    applyTheme();
}

void ShareModeOption::setSelected(bool selected) {
    if (selected_ == selected) {
        return;
    }
    selected_ = selected;
    applyTheme();
}

void ShareModeOption::applyTheme() {
    // Everything below is derived from selected_ and the current theme, with no memory of the
    // previous look, so this can be rerun whenever either of them changes.
    const auto &t = ui().theme.theme();
    setAccessibleChecked(selected_);
    const QColor fill = selected_ ? t.colors.primaryContainer : t.colors.surfaceContainerHighest;
    setIdleFill(fill);
    setIdleBorder(selected_ ? t.colors.primary : QColor(Qt::transparent));
    // The primary colour, deepened where it would not read on the tile.
    const QColor accent = ui::theme::AppTheme::accentOn(
        t.colors.primary, ui::theme::blendOver(fill, t.colors.surface), true);
    const QColor ink = selected_ ? accent : t.colors.onSurfaceVariant;
    icon_->setColor(ink);
    ui::theme::TextStyle titleStyle = t.text.titleSmall;
    titleStyle.weight = selected_ ? QFont::DemiBold : QFont::Normal;
    title_->setFont(t.font(titleStyle));
    subtitle_->setFont(t.font(t.text.bodySmall));
    setTextColor(title_, selected_ ? accent : t.colors.onSurface);
    setTextColor(subtitle_, t.colors.onSurfaceVariant);
}

// ---------- the sheet ----------

ShareLinkNameSheet::ShareLinkNameSheet(ui::UiContext ui, const QLocale &locale, Kind kind,
                                       const QString &initialName, std::function<void()> close,
                                       QWidget *parent)
    : QWidget(parent), ui_(ui), locale_(locale), kind_(kind), close_(std::move(close)) {
    setObjectName(kind == Kind::create ? QStringLiteral("share_create_link_sheet")
                                       : QStringLiteral("share_rename_link_sheet"));
    // The layout is installed before the setup calls because they add their rows through layout().
    // The order of those calls is the order of the rows on screen.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(nameSheetStyle.side, 0, nameSheetStyle.side, nameSheetStyle.bottom);
    column->setSpacing(nameSheetStyle.gap);
    setupTitle();
    setupField(initialName);
    if (kind_ == Kind::create) {
        setupModes();
    }
    setupButtons();
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    // This has to follow the setup calls, since the labels are used without a null check.
    // modeCaption_ is the exception, as a rename sheet has none.
    applyTheme();
}

ShareLinkNameSheet *ShareLinkNameSheet::forCreate(ui::UiContext ui, const QLocale &locale,
                                                  CreateLinkAction onCreate,
                                                  std::function<void()> close, QWidget *parent) {
    auto *sheet =
        new ShareLinkNameSheet(ui, locale, Kind::create, QString(), std::move(close), parent);
    // Setting the action after construction is early enough: the constructor never calls it, and
    // submit is its only reader.
    sheet->onCreate_ = std::move(onCreate);
    return sheet;
}

ShareLinkNameSheet *ShareLinkNameSheet::forRename(ui::UiContext ui, const QLocale &locale,
                                                  const QString &initialName,
                                                  RenameLinkAction onSave,
                                                  std::function<void()> close, QWidget *parent) {
    auto *sheet =
        new ShareLinkNameSheet(ui, locale, Kind::rename, initialName, std::move(close), parent);
    sheet->onSave_ = std::move(onSave);
    return sheet;
}

void ShareLinkNameSheet::setupTitle() {
    const l10n::CustomLocalization texts;
    title_ = new QLabel(
        kind_ == Kind::create ? texts.shareCreateInvitation() : shareLinkEditTitle(locale_), this);
    title_->setObjectName(QStringLiteral("share_link_sheet_title"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    layout()->addWidget(title_);
}

void ShareLinkNameSheet::setupField(const QString &initialName) {
    const l10n::CustomLocalization texts;
    auto *block = new QWidget(this);
    auto *stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(nameSheetStyle.fieldGap);
    fieldLabel_ = new QLabel(texts.shareNameLabel(), block);
    components::InputBaseOptions options;
    options.hint = texts.shareNameHint();
    options.initialText = initialName;
    options.fieldName = QStringLiteral("share_link_name_field");
    options.autofocus = true;
    options.height = nameSheetStyle.fieldHeight;
    options.lineLimit = 1;
    field_ = new components::InputBase(ui_, std::move(options), block);
    // The field cuts longer text instead of reporting it: of a pasted or initial name of 70 UTF-16
    // units, 64 remain. An overlong name thus never reaches the check.
    field_->field()->setMaxLength(nameSheetStyle.maxNameLength);
    field_->field()->setAccessibleName(texts.shareNameLabel());
    fieldLabel_->setBuddy(field_->field());
    errorLabel_ = new QLabel(block);
    errorLabel_->setObjectName(QStringLiteral("share_link_name_error"));
    errorLabel_->setWordWrap(true);
    // The line keeps its room while there is no error: the sheet is as tall
    // as its content, and a reason appearing must not squeeze the field.
    QSizePolicy keepRoom = errorLabel_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    errorLabel_->setSizePolicy(keepRoom);
    // This text is not shown, as setError replaces it before the label becomes visible. It gives
    // the hidden label the height of a real message while openNameSheet measures the sheet.
    errorLabel_->setText(shareLinkNameContentMessage(locale_));
    errorLabel_->hide();
    stack->addWidget(fieldLabel_);
    stack->addWidget(field_);
    stack->addWidget(errorLabel_);
    layout()->addWidget(block);
    // The connection is made after the initial name is handed to the field, so opening a rename
    // sheet with an empty name shows no error until the user types or submits.
    connect(field_->field(), &QLineEdit::textChanged, this,
            [this](const QString &text) { onTextChanged(text); });
    if (kind_ == Kind::rename) {
        // The keyboard's done key renames; the create field has no such key.
        connect(field_->field(), &QLineEdit::returnPressed, this, [this] { submit(); });
    }
}

void ShareLinkNameSheet::setupModes() {
    const l10n::CustomLocalization texts;
    modeCaption_ = new QLabel(texts.shareAccessMode(), this);
    layout()->addWidget(modeCaption_);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(nameSheetStyle.modeGap);
    // A tile does not select itself when tapped. The tap goes to selectMode, which updates both
    // tiles together and so keeps exactly one selected.
    control_ = new ShareModeOption(
        ui_, Glyph::touchApp, texts.shareControl(), texts.shareChangeTracks(),
        [this] { selectMode(ShareLinkMode::control); }, this);
    control_->setObjectName(QStringLiteral("share_create_link_mode_control"));
    listen_ = new ShareModeOption(
        ui_, Glyph::headphones, texts.shareListen(), texts.shareAudioOnly(),
        [this] { selectMode(ShareLinkMode::listen); }, this);
    listen_->setObjectName(QStringLiteral("share_create_link_mode_listen"));
    row->addWidget(control_, 1);
    row->addWidget(listen_, 1);
    // QLayout has no addLayout, hence the cast; it holds because the constructor installs a
    // QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
    // mode_ already starts as control, but the tile does not show it until this call. It comes
    // after both tiles are made because selectMode tests only control_ before using listen_ as
    // well.
    selectMode(ShareLinkMode::control);
}

void ShareLinkNameSheet::setupButtons() {
    const l10n::CustomLocalization texts;
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(nameSheetStyle.buttonGap);
    auto *cancel = new KitButton(
        ui_, texts.cancel(), KitButton::Kind::outlined,
        [this] {
            // close_ is empty in the copy that is built for measuring.
            if (close_) {
                close_();
            }
        },
        this);
    cancel->setObjectName(QStringLiteral("share_link_sheet_cancel"));
    auto *confirm = new KitButton(
        ui_, kind_ == Kind::create ? texts.shareCreate() : texts.done(), KitButton::Kind::filled,
        [this] { submit(); }, this);
    confirm->setObjectName(QStringLiteral("share_link_sheet_submit"));
    row->addWidget(cancel, 1);
    row->addWidget(confirm, 1);
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->addLayout(row);
    // The stretch takes up any height beyond what the rows need, so they stay together at the top.
    column->addStretch(1);
}

QLineEdit *ShareLinkNameSheet::nameField() const {
    return field_->field();
}

void ShareLinkNameSheet::selectMode(ShareLinkMode mode) {
    mode_ = mode;
    // A rename sheet has no tiles, and then only mode_ changes.
    if (control_ != nullptr) {
        control_->setSelected(mode == ShareLinkMode::control);
        listen_->setSelected(mode == ShareLinkMode::listen);
    }
}

void ShareLinkNameSheet::onTextChanged(const QString &text) {
    setError(validateShareLinkName(locale_, text, kind_ == Kind::create));
}

void ShareLinkNameSheet::setError(std::optional<QString> error) {
    // The whole optional is compared, text included. Three keystrokes that give the same message
    // cause one redraw, while a different message still replaces the one on show.
    if (error == error_) {
        return;
    }
    error_ = std::move(error);
    ++errorRedraws_;
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
    field_->setError(error_.has_value());
}

void ShareLinkNameSheet::submit() {
    const QString text = field_->field()->text();
    // The name is checked afresh because error_ reflects only edits made so far: a rename opened
    // with an empty name and submitted at once has no error recorded yet.
    std::optional<QString> error = validateShareLinkName(locale_, text, kind_ == Kind::create);
    if (error) {
        setError(std::move(error));
        return;
    }
    const QString trimmed = text.trimmed();
    // The action may close the window under the sheet: keep what we need.
    const std::function<void()> close = close_;
    // When creating, a name of three spaces passes the check, trims to nothing and takes the
    // default name, while "  Road trip " goes on as "Road trip". Renaming needs no such fallback,
    // since the check above has already refused a blank name.
    if (kind_ == Kind::create) {
        const QString name =
            trimmed.isEmpty() ? l10n::CustomLocalization().shareNewLinkDefaultName() : trimmed;
        if (onCreate_) {
            onCreate_(name, mode_);
        }
    } else if (onSave_) {
        onSave_(trimmed);
    }
    // The sheet closes after any name that passes, even when no action was set.
    if (close) {
        close();
    }
}

void ShareLinkNameSheet::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The labels are aligned for the direction in force when applyTheme runs, so a switch between
    // left-to-right and right-to-left has to run it again.
    if (event->type() == QEvent::LayoutDirectionChange) {
        applyTheme();
    }
}

void ShareLinkNameSheet::applyTheme() {
    const auto &t = ui_.theme.theme();
    ui::theme::TextStyle titleStyle = t.text.titleLarge;
    titleStyle.weight = QFont::Bold;
    title_->setFont(t.font(titleStyle));
    setTextColor(title_, t.colors.onSurface);
    fieldLabel_->setFont(t.font(t.text.labelLarge));
    setTextColor(fieldLabel_, t.colors.onSurfaceVariant);
    alignToLeadingEdge(fieldLabel_, layoutDirection());
    errorLabel_->setFont(t.font(t.text.bodySmall));
    setTextColor(errorLabel_, t.colors.error);
    alignToLeadingEdge(errorLabel_, layoutDirection());
    if (modeCaption_ != nullptr) {
        modeCaption_->setFont(t.font(t.text.labelLarge));
        setTextColor(modeCaption_, t.colors.onSurfaceVariant);
        alignToLeadingEdge(modeCaption_, layoutDirection());
    }
}

BottomSheet *showCreateLinkSheet(QWidget *context, ui::UiContext ui, CreateLinkAction onCreate) {
    const QLocale locale = context->locale();
    return openNameSheet(context, ui, l10n::CustomLocalization().shareCreateInvitation(),
                         [ui, locale, onCreate](std::function<void()> close) -> QWidget * {
                             // onCreate is copied, not moved, because the maker runs a second time
                             // after measuring and the real sheet needs the action too. `close`
                             // can be moved, as each run receives its own.
                             return ShareLinkNameSheet::forCreate(ui, locale, onCreate,
                                                                  std::move(close));
                         });
}

BottomSheet *showRenameLinkSheet(QWidget *context, ui::UiContext ui, const QString &currentName,
                                 RenameLinkAction onSave) {
    // The locale is read once from the opener and captured by value, so the sheet's title and the
    // content use the same language.
    const QLocale locale = context->locale();
    return openNameSheet(
        context, ui, shareLinkEditTitle(locale),
        [ui, locale, currentName, onSave](std::function<void()> close) -> QWidget * {
            return ShareLinkNameSheet::forRename(ui, locale, currentName, onSave, std::move(close));
        });
}

} // namespace lirva::app::screens::share_link
