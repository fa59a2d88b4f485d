/*
 * Builds the placeholder, buttons, loading bar and dialog frame used by the share tabs. The
 * widgets assemble their children in the constructor and repaint through applyTheme at each theme
 * change. For the three buttons the stored action_ is the source of truth: its presence sets the
 * tap handler, the enabled state and the colours together. Only the soft button can swap its
 * action later; the other two receive it once, at construction. For dialogs, shareDialogColumn
 * comes first to create the layout, the caller fills it, and paintShareDialog colours it, again
 * after each theme change since it subscribes to nothing.
 */
#include "app/screens/share_link/share_tab_parts.h"

#include "app/components/linear_progress.h"
#include "app/components/lirva_icon.h"
#include "app/components/onboarding/busy_indicator.h"
#include "app/components/state_panels.h"
#include "app/screens/share_link/share_sheet_parts.h"
#include "app/screens/share_link/share_tabs_style.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"

#include <QtCore/QEvent>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::share_link {

using components::Glyph;
using components::LirvaIcon;
using ui::theme::faded;

// ---------- empty state ----------

ShareTabEmptyState::ShareTabEmptyState(ui::UiContext ui, Glyph glyph, const QString &title,
                                       const QString &subtitle, QWidget *parent)
    : AppleInteractiveSurface(ui, parent) {
    setCornerRadius(kShareTabs.cardRadius);
    setInset(QMargins(kShareTabs.emptyPadding, kShareTabs.emptyPadding, kShareTabs.emptyPadding,
                      kShareTabs.emptyPadding));
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kShareTabs.emptyGap);
    icon_ = new LirvaIcon(glyph, kShareTabs.emptyGlyph, {}, content);
    title_ = new QLabel(title, content);
    title_->setObjectName(QStringLiteral("share_tab_empty_title"));
    // QLabel otherwise guesses the format from the content, and a text that looks like markup
    // would be rendered as rich text.
    title_->setTextFormat(Qt::PlainText);
    // Long texts wrap and make the box taller instead of forcing the tab wider.
    title_->setWordWrap(true);
    title_->setAlignment(Qt::AlignHCenter);
    subtitle_ = new QLabel(subtitle, content);
    subtitle_->setObjectName(QStringLiteral("share_tab_empty_subtitle"));
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setWordWrap(true);
    subtitle_->setAlignment(Qt::AlignHCenter);
    column->addWidget(icon_, 0, Qt::AlignHCenter);
    column->addWidget(title_);
    column->addWidget(subtitle_);
    layout()->addWidget(content);
    // Title and subtitle are read as one item, split by a line break. Neither has a setter, so
    // this label cannot fall out of step with the visible texts.
    setSemanticLabel(title + QLatin1Char('\n') + subtitle);
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
}

QString ShareTabEmptyState::title() const {
    return title_->text();
}

QString ShareTabEmptyState::subtitle() const {
    return subtitle_->text();
}

// Sets only colours and fonts, so it can run any number of times with the same result.
void ShareTabEmptyState::applyTheme() {
    const auto &t = ui().theme.theme();
    setIdleFill(t.colors.surfaceContainerLow);
    setIdleBorder(t.colors.outlineVariant);
    icon_->setColor(t.colors.onSurfaceVariant);
    ui::theme::TextStyle titleStyle = t.text.titleSmall;
    titleStyle.weight = QFont::Bold;
    title_->setFont(t.font(titleStyle));
    paintShareLabel(title_, t.colors.onSurface);
    subtitle_->setFont(t.font(t.text.bodySmall));
    paintShareLabel(subtitle_, t.colors.onSurfaceVariant);
}

// ---------- soft button ----------

ShareSoftButton::ShareSoftButton(ui::UiContext ui, Glyph glyph, const QString &label, Look look,
                                 QWidget *parent)
    : AppleInteractiveSurface(ui, parent), look_(look) {
    setAlwaysButton(); // unavailable ("Listen" before a code): a button all the same
    setCornerRadius(kShareTabs.actionRadius);
    setMinimumExtent(QSize(0, kShareTabs.actionHeight));
    setMinimumHeight(kShareTabs.actionHeight);
    setInset(QMargins(kShareTabs.actionPaddingX, 0, kShareTabs.actionPaddingX, 0));
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kShareTabs.actionGap);
    icon_ = new LirvaIcon(glyph, kShareTabs.actionGlyph, {}, row);
    spinner_ = new components::onboarding::BusyIndicator(ui, row);
    spinner_->setFixedSize(kShareTabs.buttonSpinner, kShareTabs.buttonSpinner);
    // A hidden widget takes no room in the row, so the glyph and the spinner can share one place
    // and only one of them shows at a time.
    spinner_->hide();
    label_ = new QLabel(label, row);
    label_->setTextFormat(Qt::PlainText);
    line->addStretch(1);
    line->addWidget(icon_);
    line->addWidget(spinner_);
    line->addWidget(label_);
    line->addStretch(1);
    layout()->addWidget(row);
    setSemanticLabel(label);
    // Leaves the new button disabled and paints it for the first time. The glyph and label must
    // exist by now, because applyTheme uses both.
    setAction({});
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
}

// The action is stored first because the following steps all read action_: the tap handler gets a
// copy, the enabled state follows its presence, and applyTheme picks colours by it.
void ShareSoftButton::setAction(Handler action) {
    action_ = std::move(action);
    setOnTap(action_);
    setEnabled(static_cast<bool>(action_));
    applyTheme();
}

void ShareSoftButton::setLabel(const QString &label) {
    label_->setText(label);
    // The spoken name has to be updated with the visible text, as the two are stored separately.
    setSemanticLabel(label);
}

// Swaps only the mark. The label stays visible and the action stays live, so whether a press is
// accepted is still decided by setAction alone, unlike in ShareActionButton.
void ShareSoftButton::setBusy(bool busy) {
    busy_ = busy;
    icon_->setVisible(!busy);
    spinner_->setVisible(busy);
}

QString ShareSoftButton::label() const {
    return label_->text();
}

void ShareSoftButton::applyTheme() {
    const auto &t = ui().theme.theme();
    // The base colour serves both looks: as the ground itself when filled, or as a light tint
    // under content of the same colour.
    const QColor base = look_.destructive ? t.colors.error : t.colors.primary;
    QColor ground;
    QColor content;
    // A missing action is tested first and outranks the look: a filled or destructive button
    // without one gets the same faint ground as any other. With the default look its content is
    // onSurface at 0.30.
    if (!action_) {
        ground = faded(t.colors.onSurface, kShareTabs.disabledGround);
        content = faded(t.colors.onSurface, look_.disabledContent);
    } else if (look_.filled) {
        ground = base;
        content = t.colors.onPrimary;
    } else {
        ground = faded(base, kShareTabs.buttonTint);
        content = base;
    }
    setIdleFill(ground);
    icon_->setColor(content);
    ui::theme::TextStyle style = t.text.labelLarge;
    style.weight = QFont::DemiBold;
    label_->setFont(t.font(style));
    paintShareLabel(label_, content);
}

// ---------- icon action ----------

ShareIconAction::ShareIconAction(ui::UiContext ui, Glyph glyph, const QString &tooltip,
                                 Handler action, bool destructive, QWidget *parent)
    : AppleInteractiveSurface(ui, parent)
    , glyph_(glyph)
    , tooltip_(tooltip)
    , action_(std::move(action))
    , destructive_(destructive) {
    // Half the side as radius turns the square into a circle. Dividing by 2.0 keeps the fraction:
    // a side of 33 would give 16.5, not 16.
    setCornerRadius(kShareTabs.iconAction / 2.0);
    setMinimumExtent(QSize(kShareTabs.iconAction, kShareTabs.iconAction));
    setFixedSize(kShareTabs.iconAction, kShareTabs.iconAction);
    icon_ = new LirvaIcon(glyph, kShareTabs.iconActionGlyph, {}, this);
    setChild(icon_);
    // There is no visible text, so the tooltip doubles as the name for assistive technology.
    setSemanticLabel(tooltip);
    setTooltipText(tooltip);
    // Uses the member, because the `action` parameter was already moved from in the initialiser
    // list.
    setOnTap(action_);
    // Disabling sends EnabledChange, which reaches applyTheme at once, so icon_ has to be created
    // before this line.
    setEnabled(static_cast<bool>(action_));
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    // Still needed for a button that has an action: it was enabled from the start, so no change
    // event has painted it.
    applyTheme();
}

void ShareIconAction::changeEvent(QEvent *event) {
    AppleInteractiveSurface::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        applyTheme();
    }
}

void ShareIconAction::applyTheme() {
    const auto &t = ui().theme.theme();
    QColor color = destructive_ ? t.colors.error : t.colors.onSurfaceVariant;
    // Overrides the destructive colour too: without an action the glyph is faint onSurface, never
    // the error colour.
    if (!action_) {
        color = faded(t.colors.onSurface, kShareTabs.disabledContent);
    }
    icon_->setColor(color);
}

// ---------- card text button ----------

ShareCardTextButton::ShareCardTextButton(ui::UiContext ui, Glyph glyph, const QString &label,
                                         Handler action, bool destructive, QWidget *parent)
    : AppleInteractiveSurface(ui, parent), action_(std::move(action)), destructive_(destructive) {
    setCornerRadius(kShareTabs.actionRadius);
    setMinimumHeight(kShareTabs.textButtonHeight);
    setInset(QMargins(kShareTabs.textButtonPaddingX, 0, kShareTabs.textButtonPaddingX, 0));
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kShareTabs.textButtonGap);
    icon_ = new LirvaIcon(glyph, kShareTabs.textButtonGlyph, {}, row);
    label_ = new QLabel(label, row);
    label_->setTextFormat(Qt::PlainText);
    line->addWidget(icon_);
    line->addWidget(label_);
    // The row goes in through setChild, while ShareSoftButton adds its row to the layout directly
    // and centres it with stretches.
    setChild(row);
    setSemanticLabel(label);
    setOnTap(action_);
    setEnabled(static_cast<bool>(action_));
    // Maximum keeps the button from growing past its content, so spare width in a card stays
    // outside it; Fixed does the same for the height.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
}

QString ShareCardTextButton::label() const {
    return label_->text();
}

void ShareCardTextButton::applyTheme() {
    const auto &t = ui().theme.theme();
    // The button has no fill of its own, so the accent is chosen against surfaceContainer. The
    // error colour is used as it is.
    QColor color = destructive_ ? t.colors.error
                                : ui::theme::AppTheme::accentOn(t.colors.primary,
                                                                t.colors.surfaceContainer, true);
    if (!action_) {
        color = faded(t.colors.onSurface, kShareTabs.disabledContent);
    }
    icon_->setColor(color);
    ui::theme::TextStyle style = t.text.labelLarge;
    style.weight = QFont::DemiBold;
    label_->setFont(t.font(style));
    paintShareLabel(label_, color);
}

// ---------- error and loading ----------

QWidget *shareTabLoadingBar(ui::UiContext ui, const QString &key, QWidget *parent) {
    components::LinearProgressStyle style;
    // The height is given to the style and, below, to the widget, so a layout cannot stretch the
    // bar's widget beyond it.
    style.height = kShareTabs.loadingBarHeight;
    auto *bar = new components::LinearProgress(ui, style, parent);
    bar->setIndeterminate(true);
    // `key` becomes the object name, by which the bar can be found among its parent's children.
    bar->setObjectName(key);
    bar->setFixedHeight(kShareTabs.loadingBarHeight);
    return bar;
}

// Call it once per dialog, and before anything else gives the dialog a layout: a widget accepts
// just one, and a second would not be installed.
QVBoxLayout *shareDialogColumn(QDialog &dialog, int width) {
    // A dialog is a window of its own: it writes in the language and reading
    // direction of the window it opens over.
    if (const QWidget *over = dialog.parentWidget()) {
        // Copied once: a later change of language or direction in the parent does not arrive here.
        // Without a parent the dialog keeps its own settings.
        dialog.setLocale(over->locale());
        dialog.setLayoutDirection(over->layoutDirection());
    }
    // Has to be set before the dialog is shown, as changing it on a visible dialog has no effect.
    dialog.setModal(true);
    // The background is filled with the palette's Window colour, the role paintShareDialog sets.
    dialog.setAutoFillBackground(true);
    dialog.setFixedWidth(width);
    // Installs itself as the dialog's layout and is owned by it, so the caller adds to the
    // returned column but must not delete it.
    auto *column = new QVBoxLayout(&dialog);
    column->setContentsMargins(kShareLink.dialogPadding, kShareLink.dialogPadding,
                               kShareLink.dialogPadding, kShareLink.dialogPadding);
    column->setSpacing(kShareLink.dialogGap);
    return column;
}

// Both labels must be non-null, since they are used without a check.
void paintShareDialog(ui::UiContext ui, QDialog &dialog, QLabel *title, QLabel *message) {
    const auto &t = ui.theme.theme();
    // Starts from the current palette so that only the Window role changes and the other roles
    // survive.
    QPalette ground = dialog.palette();
    ground.setColor(QPalette::Window, t.colors.surface);
    dialog.setPalette(ground);
    ui::theme::TextStyle titleStyle = t.text.titleLarge;
    titleStyle.weight = QFont::Bold;
    title->setFont(t.font(titleStyle));
    message->setFont(t.font(t.text.bodyMedium));
    for (QLabel *label : {title, message}) {
        // Read after the dialog's palette is set, so each label starts from what it inherits and
        // overrides just its text colour.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, t.colors.onSurface);
        label->setPalette(palette);
    }
}

} // namespace lirva::app::screens::share_link
