/*
 * Builds a panel for quick access to family devices, own devices and invitations: a fixed header
 * with a refresh button and progress bar, and below it one card of tiles per group. Rendering
 * turns the inputs into a model, updates the header, and rebuilds the cards when the model differs
 * from the one last shown. Changes of theme, locale, direction or actions are baked into the cards
 * but not visible to that comparison, so they first forget the shown model to force a rebuild. Old
 * cards are deleted later, from the event loop, since one of their own presses may have caused the
 * rebuild.
 */
#include "app/screens/share_link/quick_connections.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/base_icon_button.h"
#include "app/components/cards/card_text_line.h"
#include "app/components/cards/resource_lines.h"
#include "app/components/linear_progress.h"
#include "app/components/lirva_icon.h"
#include "app/components/modern_action_button.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/share_link/quick_connections_model.h"
#include "app/screens/share_link/quick_connections_style.h"
#include "app/screens/share_link/share_text_button.h"
#include "app/screens/share_link/share_view_text.h"
#include "app/ui/kit_accessible.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/text_theme.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace lirva::app::screens::share_link {

namespace {

using components::AppleInteractiveSurface;
using components::BaseIconButton;
using components::Glyph;
using components::LirvaIcon;
using Target = QuickConnectionTileModel::Target;

// After a box turned between a row and a column, every layout from it up to
// `top` learns that its height changed.
void relayoutUpTo(QWidget *from, const QWidget *top) {
    // The path is tile, group content, card, panel. The test comes after the update so that `top`
    // itself is included; if `top` were not an ancestor, the walk would end at the window.
    for (QWidget *w = from; w != nullptr; w = w->parentWidget()) {
        w->updateGeometry();
        if (w == top) {
            break;
        }
    }
}

// The mark of the current connection: a glyph and "Connected" or
// "Connecting...", selected for assistive technology.
class SelectedStatus final
    : public QWidget
    , public ui::KitAccessible {
public:
    SelectedStatus(ui::UiContext ui, bool connecting, QWidget *parent) : QWidget(parent) {
        ui::installKitAccessibility();
        const l10n::CustomLocalization texts;
        const auto &t = ui.theme.theme();
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(kQuickConnections.tileGap);
        const QColor ink =
            ui::theme::AppTheme::accentOn(t.colors.primary, t.colors.surfaceContainerLow, true);
        auto *icon = new LirvaIcon(connecting ? Glyph::rotate : Glyph::checkCircle,
                                   kQuickConnections.statusGlyph, ink, this);
        auto *label = new QLabel(
            connecting ? texts.shareStatusConnecting() : texts.shareStatusConnected(), this);
        ui::theme::TextStyle style = t.text.labelLarge;
        style.weight = QFont::DemiBold;
        label->setFont(t.font(style));
        setTextColor(label, ink);
        row->addWidget(icon);
        row->addWidget(label);
        // The name goes on the container because that is the widget reporting the selected state;
        // the glyph and label are just its children.
        setAccessibleName(label->text());
        // The size hint is the upper limit for the width, so the mark stays as wide as its
        // content.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    }

    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    // Fixed values are enough: a tile creates this mark just when its model is selected, and a
    // change of selection builds new tiles.
    void accessibleState(QAccessible::State &state) const override {
        state.selectable = true;
        state.selected = true;
    }
};

// One entry: the glyph and title over the subtitle, then the button or the
// mark of the current connection; the button goes under the texts when the
// tile is narrow or the text is scaled up.
class QuickTile final : public QWidget {
public:
    // `top` is the panel, where a relayout stops. `onPressed` goes to the action button; a
    // selected tile has no button and drops it.
    QuickTile(ui::UiContext ui, const QuickConnectionTileModel &model,
              std::function<void()> onPressed, const QWidget *top, QWidget *parent)
        : QWidget(parent), top_(top) {
        setObjectName(model.key);
        const auto &t = ui.theme.theme();
        // Starts as a row; the first resize queues arrange, which turns it into a column if the
        // width or text size calls for that.
        box_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        box_->setContentsMargins(0, kQuickConnections.tilePaddingY, 0,
                                 kQuickConnections.tilePaddingY);
        box_->setSpacing(kQuickConnections.tileGap);

        auto *info = new QWidget(this);
        auto *lines = new QVBoxLayout(info);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(kQuickConnections.tileLineGap);
        auto *head = new QHBoxLayout;
        head->setContentsMargins(0, 0, 0, 0);
        head->setSpacing(kQuickConnections.tileGap);
        const QColor glyphColour =
            model.selected
                ? ui::theme::AppTheme::accentOn(t.colors.primary, t.colors.surfaceContainerLow)
                : t.colors.onSurfaceVariant;
        auto *icon = new LirvaIcon(model.icon, kQuickConnections.tileGlyph, glyphColour, info);
        ui::theme::TextStyle titleStyle = t.text.bodyMedium;
        titleStyle.weight = QFont::DemiBold;
        auto *title = new components::cards::CardTextLine(model.title, t.font(titleStyle),
                                                          t.colors.onSurface, info);
        title->setObjectName(model.key + QStringLiteral("_title"));
        head->addWidget(icon);
        head->addWidget(title, 1);
        // Small and muted, at most two lines, the second cut with an ellipsis.
        auto *subtitle = new components::cards::ShadowedText(
            model.subtitle, ui::DecoratedTextStyle{t.text.bodySmall, t.colors.onSurfaceVariant, {}},
            2, false, info);
        subtitle->setObjectName(model.key + QStringLiteral("_subtitle"));
        subtitle->setFont(t.font(t.text.bodySmall));
        lines->addLayout(head);
        lines->addWidget(subtitle);

        QWidget *trailing = nullptr;
        if (model.selected) {
            trailing = new SelectedStatus(ui, model.connecting, this);
            trailing->setObjectName(model.key + QStringLiteral("_trailing"));
        } else {
            auto *button = new components::ModernActionButton(
                ui, model.actionLabel, std::nullopt, std::move(onPressed),
                model.key + QStringLiteral("_action"), this);
            // Keeps the button's own verdict. Enabling it on the model's word alone could switch
            // on a button that reports it can't be tapped.
            button->setEnabled(model.actionable && button->isTappable());
            trailing = button;
        }
        // The texts take the spare width through the stretch of 1, while the trailing widget keeps
        // its own size.
        box_->addWidget(info, 1);
        box_->addWidget(trailing, 0, Qt::AlignLeading | Qt::AlignVCenter);
        trailing_ = trailing;
    }

protected:
    // The tile is the context of the queued call, so a call still waiting when the tile is deleted
    // is dropped. Several resizes may queue several calls; the later ones find the direction
    // settled and return.
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        // After the layout pass that resized the tile: a turn made inside
        // it would not reach the layouts above.
        QMetaObject::invokeMethod(
            this, [this] { arrange(); }, Qt::QueuedConnection);
    }

private:
    // Chooses between row and column from the current width and text scale. The scaled text size
    // is rounded before the comparison: a body size of 14 at a scale of 1.25 gives 17.5 and counts
    // as 18. A size equal to the limit still allows a row.
    void arrange() {
        const bool scaledUp =
            qRound(kQuickConnections.bodyTextPixels * ui::theme::desktopTextScale()) >
            kQuickConnections.tileRowMaxBodyPixels;
        // A row needs both enough width and unscaled-enough text; a tile of exactly the minimum
        // width still counts as wide enough.
        const bool row = width() >= kQuickConnections.tileRowMinWidth && !scaledUp;
        const QBoxLayout::Direction direction =
            row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // This also ends the cycle: a turn changes the tile's height, which brings another resize
        // and another call, and that one stops here.
        if (box_->direction() == direction) {
            return;
        }
        box_->setDirection(direction);
        // Turning the box leaves item alignments alone, so the trailing widget is realigned by
        // hand: centred beside the texts in a row, at the top of its own cell in a column.
        box_->setAlignment(trailing_, row ? Qt::AlignLeading | Qt::AlignVCenter
                                          : Qt::AlignLeading | Qt::AlignTop);
        relayoutUpTo(this, top_);
    }

    // Not owned. The panel is an ancestor of the tile and so outlives it.
    const QWidget *top_;
    QBoxLayout *box_ = nullptr;
    QWidget *trailing_ = nullptr;
};

} // namespace

// The plain pointers are children of the panel and are deleted by Qt; this struct owns just the
// inputs and the model.
struct QuickConnections::Parts {
    // Kept so that the panel can render itself again without its caller, for instance after a
    // theme change.
    std::unique_ptr<QuickConnectionsInputs> inputs;
    // Empty means that the next render must rebuild, since an empty optional equals no model.
    std::optional<QuickConnectionsModel> shown;
    QLabel *title = nullptr;
    BaseIconButton *refresh = nullptr;
    components::LinearProgress *progress = nullptr;
    QVBoxLayout *groups = nullptr;
    // Guarded, so that a card destroyed by other means reads as null in the next rebuild.
    std::vector<QPointer<QWidget>> groupViews;
};

QuickConnections::QuickConnections(ui::UiContext ui, const QuickConnectionsInputs &inputs,
                                   QuickConnectionsActions actions, QWidget *parent)
    : QWidget(parent), ui_(ui), actions_(std::move(actions)), d_(std::make_unique<Parts>()) {
    setObjectName(QStringLiteral("share_quick_connections"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Must be filled before render runs, which assigns through this pointer and reads from it.
    d_->inputs = std::make_unique<QuickConnectionsInputs>(inputs);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kQuickConnections.gap);
    // Needs the column to be installed already, because it appends to the widget's layout. It also
    // comes before the groups layout is added, which puts the header on top.
    setupHeader();
    d_->groups = new QVBoxLayout;
    d_->groups->setContentsMargins(0, 0, 0, 0);
    d_->groups->setSpacing(kQuickConnections.gap);
    column->addLayout(d_->groups);
    // Header colours are reapplied in place. The cards got their colours and fonts when they were
    // made, so the shown model is forgotten to have them made anew.
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] {
        applyTheme();
        d_->shown.reset();
        render(*d_->inputs);
    });
    applyTheme();
    render(inputs);
}

// Defined here, where Parts is a complete type, as the unique_ptr needs in order to delete it.
QuickConnections::~QuickConnections() = default;

void QuickConnections::setupHeader() {
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kQuickConnections.groupGap);
    d_->title = new QLabel(this);
    d_->title->setObjectName(QStringLiteral("quick_connections_title"));
    d_->title->setWordWrap(true);
    const l10n::CustomLocalization texts;
    components::IconButtonOptions options;
    options.key = QStringLiteral("quick_connections_refresh");
    options.showShadow = false;
    // Looks the callback up at the press, so this button needs no rebuild when the actions are
    // replaced.
    options.action = [this] {
        if (actions_.onRefresh) {
            actions_.onRefresh();
        }
    };
    d_->refresh = new BaseIconButton(ui_, Glyph::refresh, texts.shareRefresh(), options, this);
    row->addWidget(d_->title, 1);
    row->addWidget(d_->refresh);
    // The cast holds because the constructor installs a QVBoxLayout before calling this method.
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
    // A copy, so the shared default style keeps its own height.
    components::LinearProgressStyle thin = components::kLinearProgress;
    thin.height = kQuickConnections.progressHeight;
    d_->progress = new components::LinearProgress(ui_, thin, this);
    d_->progress->setObjectName(QStringLiteral("quick_connections_progress"));
    d_->progress->setIndeterminate(true);
    layout()->addWidget(d_->progress);
}

// Refreshes the header on each call, then rebuilds the cards if the model changed. An unchanged
// model leaves the existing tiles, and with them keyboard focus, in place.
void QuickConnections::render(const QuickConnectionsInputs &inputs) {
    // The panel's own calls pass the stored inputs themselves; the address test spares assigning
    // the object to itself.
    if (d_->inputs.get() != &inputs) {
        *d_->inputs = inputs;
    }
    QuickConnectionsModel model = quickConnectionsModel(*d_->inputs);
    const l10n::CustomLocalization texts;
    d_->title->setText(texts.shareQuickAccessTitle());
    alignToLeadingEdge(d_->title, layoutDirection());
    d_->progress->setVisible(model.refreshing);
    d_->refresh->setEnabled(!model.refreshing && static_cast<bool>(actions_.onRefresh));
    // Comes after the header updates, so the title, progress bar and refresh button are current
    // even when the cards are kept.
    if (d_->shown == model) {
        return;
    }
    d_->shown = std::move(model);
    rebuildGroups();
}

// Which buttons exist and which are enabled was settled from the old callbacks when the cards were
// made, so the same model must be built again with the new ones.
void QuickConnections::setActions(QuickConnectionsActions actions) {
    actions_ = std::move(actions);
    d_->shown.reset();
    render(*d_->inputs);
}

void QuickConnections::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // Card texts and label alignment are fixed at creation, so a new locale or direction needs new
    // cards even if the model compares equal.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange) {
        d_->shown.reset();
        render(*d_->inputs);
    }
}

// Covers the header title; the labels in the cards are styled in rebuildGroups.
void QuickConnections::applyTheme() {
    const auto &t = ui_.theme.theme();
    ui::theme::TextStyle titleStyle = t.text.titleLarge;
    titleStyle.weight = QFont::Bold;
    d_->title->setFont(t.font(titleStyle));
    setTextColor(d_->title, t.colors.onSurface);
}

// Expects the shown model to be set; render, its one caller, stores it just before the call.
void QuickConnections::rebuildGroups() {
    // The old groups may be running the very press that led here: they go
    // once control is back in the event loop.
    for (const QPointer<QWidget> &old : d_->groupViews) {
        if (old) {
            // Hidden and taken out of the layout at once, because deleteLater leaves the card
            // alive for now and it would otherwise take up room beside its replacement.
            old->hide();
            d_->groups->removeWidget(old);
            old->deleteLater();
        }
    }
    // The old cards may still exist at this point, but dropping them from the list keeps a second
    // rebuild before their deletion from handling them again.
    d_->groupViews.clear();
    const QuickConnectionsModel &model = *d_->shown;
    const auto &t = ui_.theme.theme();
    const l10n::CustomLocalization texts;
    const Qt::LayoutDirection direction = layoutDirection();

    // Turns a tile's target into its press handler. A missing callback gives an empty function, so
    // the tile has nothing to run. The ids are copied into the handler because the model they come
    // from is replaced at the next change.
    const auto pressOf = [this](const QuickConnectionTileModel &tile) -> std::function<void()> {
        switch (tile.target) {
        case Target::familyDevice:
            if (!actions_.onSelectFamilyDevice) {
                return {};
            }
            return [this, relationship = tile.relationshipId, device = tile.deviceId] {
                // Tested again at the press, since setActions may have replaced the callbacks
                // while an old tile was still waiting for deletion.
                if (actions_.onSelectFamilyDevice) {
                    actions_.onSelectFamilyDevice(relationship, device);
                }
            };
        case Target::ownerDevice:
            if (!actions_.onSelectOwnerDevice) {
                return {};
            }
            return [this, device = tile.deviceId] {
                if (actions_.onSelectOwnerDevice) {
                    actions_.onSelectOwnerDevice(device);
                }
            };
        case Target::invitation:
            if (!actions_.onJoin) {
                return {};
            }
            return [this, shortId = tile.shortId, mode = tile.joinMode] {
                if (actions_.onJoin) {
                    actions_.onJoin(shortId, mode);
                }
            };
        }
        return {};
    };

    // Builds one card from top to bottom: header, tiles, then the optional note and retry button.
    // The order of the calls below is the order on screen.
    const auto addGroup = [&](const QuickConnectionGroupModel &group,
                              const std::function<void()> &onViewAll) {
        auto *card = new AppleInteractiveSurface(ui_, this);
        card->setObjectName(group.key);
        card->setCornerRadius(kQuickConnections.groupRadius);
        card->setIdleFill(t.colors.surfaceContainerLow);
        card->setIdleBorder(t.colors.outlineVariant);
        card->setInset(QMargins(kQuickConnections.groupPaddingX, kQuickConnections.groupPaddingY,
                                kQuickConnections.groupPaddingX, kQuickConnections.groupPaddingY));
        auto *content = new QWidget(card);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        card->layout()->addWidget(content);

        auto *header = new QWidget(content);
        header->setMinimumHeight(kQuickConnections.groupHeaderMinHeight);
        auto *headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(0, 0, 0, 0);
        headerRow->setSpacing(kQuickConnections.groupGap);
        headerRow->addWidget(new LirvaIcon(group.icon, kQuickConnections.groupGlyph,
                                           t.colors.onSurfaceVariant, header));
        auto *title = new QLabel(group.title, header);
        ui::theme::TextStyle titleStyle = t.text.titleSmall;
        titleStyle.weight = QFont::Bold;
        title->setFont(t.font(titleStyle));
        setTextColor(title, t.colors.onSurface);
        alignToLeadingEdge(title, direction);
        headerRow->addWidget(title, 1);
        // Needs both the model's wish and a callback, so a card without a destination gets no
        // button.
        if (group.viewAll && onViewAll) {
            components::IconButtonOptions options;
            options.key = group.key + QStringLiteral("_view_all");
            options.showShadow = false;
            // This copies the callback itself, while the tile and refresh handlers look theirs up
            // at the press. New actions therefore reach this button through the rebuild in
            // setActions.
            options.action = onViewAll;
            headerRow->addWidget(new BaseIconButton(ui_, Glyph::forward, texts.shareQuickViewAll(),
                                                    options, header));
        }
        column->addWidget(header);

        for (const QuickConnectionTileModel &tile : group.tiles) {
            // The handler is made per tile, and the panel is passed as the point where the tile's
            // relayout stops.
            column->addWidget(new QuickTile(ui_, tile, pressOf(tile), this, content));
        }
        if (group.note) {
            auto *note = new QLabel(*group.note, content);
            note->setObjectName(group.key + QStringLiteral("_note"));
            note->setWordWrap(true);
            note->setFont(t.font(t.text.bodySmall));
            setTextColor(note, t.colors.onSurfaceVariant);
            alignToLeadingEdge(note, direction);
            // The column has no spacing of its own, so the note brings its own gap at the bottom.
            note->setContentsMargins(0, 0, 0, kQuickConnections.tilePaddingY);
            column->addWidget(note);
        }
        // The load error is the button's label, so one control both reports the failure and starts
        // the refresh.
        if (group.retry) {
            ShareTextButton::Metrics metrics;
            metrics.glyph = kQuickConnections.retryGlyph;
            metrics.gap = kQuickConnections.retryGap;
            metrics.paddingX = kQuickConnections.retryPaddingX;
            metrics.minHeight = kQuickConnections.retryMinHeight;
            metrics.radius = kQuickConnections.retryRadius;
            metrics.small = true;
            auto *retry = new ShareTextButton(ui_, Glyph::refresh, metrics, content);
            retry->setLabel(texts.shareQuickLoadError());
            // Without a key the button keeps the object name it already has.
            if (!group.retryKey.isEmpty()) {
                retry->setObjectName(group.retryKey);
            }
            retry->setOnTap([this] {
                if (actions_.onRefresh) {
                    actions_.onRefresh();
                }
            });
            // Follows the same rule as the header's refresh button: without a refresh callback it
            // stays disabled, whatever the model says.
            retry->setEnabled(group.retryEnabled && static_cast<bool>(actions_.onRefresh));
            // The alignment keeps the button at its own width on the leading side instead of
            // stretching it across the card.
            column->addWidget(retry, 0, Qt::AlignLeading);
            column->addSpacing(kQuickConnections.tilePaddingY);
        }
        d_->groups->addWidget(card);
        d_->groupViews.emplace_back(card);
    };

    // The family card is part of every model, while the other two are optional and leave no gap
    // when absent. For invitations, "view all" opens the history.
    addGroup(model.family, actions_.onOpenFamily);
    if (model.devices) {
        addGroup(*model.devices, actions_.onOpenDevices);
    }
    if (model.invitations) {
        addGroup(*model.invitations, actions_.onShowHistory);
    }
}

} // namespace lirva::app::screens::share_link
