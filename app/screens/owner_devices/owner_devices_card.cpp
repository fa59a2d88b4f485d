/*
 * Turns the account's devices into rows and draws them as one card. Data goes one way:
 * ownerDeviceTiles merges the overview with the live songs into plain models, the card makes a
 * tile for each model, and each tile builds its leading, text and trailing parts from its own
 * copy. Nothing here updates a tile afterwards, so a changed device needs new models and a new
 * card. Presses come back as the device's id through the handlers given at construction.
 */
#include "app/screens/owner_devices/owner_devices_card.h"

#include "app/components/cards/card_text_line.h"
#include "app/components/lirva_icon.h"
#include "app/screens/owner_devices/owner_devices_style.h"
#include "app/screens/owner_devices/owner_devices_text.h"
#include "app/screens/share_link/share_inline_text.h"
#include "app/screens/share_link/share_tab_parts.h"
#include "app/screens/share_link/share_view_text.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"

#include <QtCore/QLocale>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::owner_devices {

namespace {

using components::AppleInteractiveSurface;
using components::Glyph;
using components::LirvaIcon;
using share_link::shareInlineText;

// A square or round patch of one colour, drawn by the surface itself.
AppleInteractiveSurface *patch(ui::UiContext ui, int size, double radius, const QColor &fill,
                               QWidget *parent) {
    // The fixed size makes a square; the caller's radius decides its shape. A radius of half the
    // size gives a dot, 0 gives sharp corners.
    auto *surface = new AppleInteractiveSurface(ui, parent);
    surface->setFixedSize(size, size);
    surface->setCornerRadius(radius);
    surface->setIdleFill(fill);
    return surface;
}

} // namespace

std::vector<OwnerDeviceTileModel>
ownerDeviceTiles(const QLocale &locale, const app::share_link::OwnerDevicesOverview &overview,
                 const app::share_link::LiveDeviceSongs &songs) {
    // One tile for each device, none dropped or reordered, so an empty overview gives an empty
    // vector.
    std::vector<OwnerDeviceTileModel> tiles;
    tiles.reserve(overview.devices.size());
    for (const auto &device : overview.devices) {
        OwnerDeviceTileModel tile;
        // A copy, because the live song below replaces its nowPlaying while the overview stays as
        // it was given.
        app::share_link::OwnerDeviceView view = device;
        // The list's record of a device's song is as old as the list.
        if (view.thisComputer && songs.thisComputer) {
            // Reached only when a song entry for this computer is set; otherwise the list's record
            // stays.
            view.nowPlaying = *songs.thisComputer;
        } else if (!view.thisComputer && songs.steered && view.deviceId == songs.steeredDeviceId) {
            // Only the steered device takes this song, matched by id. With devices A and B and B
            // steered, A keeps the record from the list.
            view.nowPlaying = *songs.steered;
        }
        // Computed from the list's own device rather than the copy, so a live song has no say in
        // whether a row can be selected or revoked.
        tile.flags = app::share_link::ownerDeviceRowFlags(device, overview);
        tile.name = ownerDeviceName(locale, view);
        // Connecting wins over availability: a device that is online and connecting reads
        // "Connecting…", not its song or "Online".
        tile.status = tile.flags.connecting ? shareInlineText(locale, QStringLiteral("Connecting…"),
                                                              QStringLiteral("Подключение…"))
                                            : ownerDeviceAvailability(locale, view);
        tile.glyph = ownerDeviceGlyph(view.platform);
        tile.available = view.available;
        tile.thisComputer = view.thisComputer;
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

OwnerDeviceTile::OwnerDeviceTile(ui::UiContext ui, const OwnerDeviceTileModel &model,
                                 const OwnerDevicesCardActions &actions, QWidget *parent)
    : AppleInteractiveSurface(ui, parent), model_(model) {
    // Must be set before the setup methods run, since they build their children's names from
    // objectName(), such as "owner_device_<id>_status".
    setObjectName(QStringLiteral("owner_device_") + model_.flags.id);
    setInset(QMargins(kOwnerDevices.rowPaddingX, kOwnerDevices.rowPaddingY,
                      kOwnerDevices.rowPaddingX, kOwnerDevices.rowPaddingY));
    setCornerRadius(kOwnerDevices.cardRadius);
    const auto &t = ui.theme.theme();
    // The tint is put on the row itself; setupTrailing repeats the same mix to pick a check mark
    // colour, so the two must change together.
    if (model_.flags.selected) {
        setIdleFill(ui::theme::faded(t.colors.primaryContainer, kOwnerDevices.selectedTint));
    }
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kOwnerDevices.rowGap);
    line->addWidget(setupLeading());
    line->addWidget(setupTexts(), 1);
    // A null result means the row ends with its texts, which then take the full width through
    // their stretch of 1.
    if (QWidget *trailing = setupTrailing(actions)) {
        line->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    // Across the whole row, not centred in it.
    layout()->addWidget(row);
    // Read out as one phrase, for example "Studio, Online, This device", so the tile need not be
    // explored part by part.
    QString label = model_.name + QStringLiteral(", ") + model_.status;
    if (model_.thisComputer) {
        label += QStringLiteral(", ") + shareInlineText(locale(), QStringLiteral("This device"),
                                                        QStringLiteral("Это устройство"));
    }
    setSemanticLabel(label);
    // Both are needed: the flag says the device may be chosen now, the handler that someone
    // listens. Without either the tile gets no tap action.
    if (model_.flags.canSelect && actions.onSelect) {
        // The handler and id are captured by value because the tap comes long after the caller's
        // `actions` may be gone.
        setOnTap([onSelect = actions.onSelect, id = model_.flags.id] { onSelect(id); });
    }
}

QWidget *OwnerDeviceTile::setupLeading() {
    const auto &t = ui().theme.theme();
    const bool selected = model_.flags.selected;
    AppleInteractiveSurface *tile =
        patch(ui(), kOwnerDevices.deviceTile, kOwnerDevices.deviceTileRadius,
              selected ? t.colors.primaryContainer : t.colors.surfaceContainerHigh, this);
    tile->setObjectName(objectName() + QStringLiteral("_icon"));
    tile->setChild(new LirvaIcon(model_.glyph, kOwnerDevices.deviceGlyph,
                                 selected ? t.colors.onPrimaryContainer : t.colors.onSurfaceVariant,
                                 tile));
    return tile;
}

QWidget *OwnerDeviceTile::setupTexts() {
    const auto &t = ui().theme.theme();
    const bool enabled = model_.flags.enabled;
    auto *texts = new QWidget(this);
    auto *column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kOwnerDevices.rowLineGap);
    ui::theme::TextStyle titleStyle = t.text.bodyLarge;
    titleStyle.weight = QFont::Bold;
    auto *title = new components::cards::CardTextLine(
        model_.name, t.font(titleStyle), enabled ? t.colors.onSurface : t.disabledLabel, texts);
    title->setObjectName(objectName() + QStringLiteral("_name"));
    column->addWidget(title);

    auto *statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(kOwnerDevices.statusGap);
    // The order of the tests matters: a connecting device gets the primary colour even if it is
    // available too.
    const QColor dot = model_.flags.connecting ? t.colors.primary
                       : model_.available      ? t.colors.tertiary
                                               : t.colors.outline;
    // Dividing by 2.0 keeps the half of an odd size: a dot of 7 gets a radius of 3.5 and stays
    // round.
    statusRow->addWidget(
        patch(ui(), kOwnerDevices.statusDot, kOwnerDevices.statusDot / 2.0, dot, texts), 0,
        Qt::AlignVCenter);
    auto *status = new components::cards::CardTextLine(
        model_.status, t.font(t.text.bodySmall),
        enabled ? t.colors.onSurfaceVariant : t.disabledLabel, texts);
    status->setObjectName(objectName() + QStringLiteral("_status"));
    statusRow->addWidget(status, 1);
    column->addLayout(statusRow);
    if (model_.thisComputer) {
        auto *mine = new components::cards::CardTextLine(
            shareInlineText(locale(), QStringLiteral("This device"),
                            QStringLiteral("Это устройство")),
            t.font(t.text.labelSmall), t.colors.onSurfaceVariant, texts);
        mine->setObjectName(objectName() + QStringLiteral("_this_device"));
        column->addWidget(mine);
    }
    return texts;
}

// Gives one of three results: the check mark for the selected device, nothing for a device that is
// neither selected nor revocable, or the revoke button. Selection is tested first, so the selected
// row has no revoke button even if its flags allow one.
QWidget *OwnerDeviceTile::setupTrailing(const OwnerDevicesCardActions &actions) {
    const auto &t = ui().theme.theme();
    if (model_.flags.selected) {
        // The accent is chosen against the colour really behind it: the selected tint laid over
        // the card's surfaceContainerLow.
        auto *check = new LirvaIcon(
            Glyph::checkCircle, kOwnerDevices.trailingGlyph,
            ui::theme::AppTheme::accentOn(
                t.colors.primary, ui::theme::blendOver(ui::theme::faded(t.colors.primaryContainer,
                                                                        kOwnerDevices.selectedTint),
                                                       t.colors.surfaceContainerLow)),
            this);
        check->setObjectName(objectName() + QStringLiteral("_selected"));
        return check;
    }
    if (!model_.flags.revocable) {
        return nullptr;
    }
    // Stays empty when revoking is not possible now or nobody handles it; the button is still
    // shown, so the row keeps its layout.
    AppleInteractiveSurface::Handler revoke;
    if (model_.flags.canRevoke && actions.onRevoke) {
        revoke = [onRevoke = actions.onRevoke, id = model_.flags.id] { onRevoke(id); };
    }
    auto *button =
        new share_link::ShareIconAction(ui(), Glyph::clear,
                                        shareInlineText(locale(), QStringLiteral("Revoke device"),
                                                        QStringLiteral("Отозвать устройство")),
                                        std::move(revoke), false, this);
    button->setObjectName(QStringLiteral("owner_device_revoke_") + model_.flags.id);
    return button;
}

QAccessible::Role OwnerDeviceTile::accessibleRole() const {
    // Every device is a choice, whether or not it can be chosen now.
    return QAccessible::Button;
}

void OwnerDeviceTile::accessibleState(QAccessible::State &state) const {
    // The base fills in the general state first; the lines after it override what the device's
    // flags know better.
    AppleInteractiveSurface::accessibleState(state);
    state.disabled = !model_.flags.enabled;
    state.selectable = true;
    state.selected = model_.flags.selected;
}

OwnerDevicesCard::OwnerDevicesCard(ui::UiContext ui, const std::vector<OwnerDeviceTileModel> &tiles,
                                   const OwnerDevicesCardActions &actions, QWidget *parent)
    : AppleInteractiveSurface(ui, parent) {
    setObjectName(QStringLiteral("owner_devices_card"));
    const auto &t = ui.theme.theme();
    setCornerRadius(kOwnerDevices.cardRadius);
    setIdleFill(t.colors.surfaceContainerLow);
    setIdleBorder(t.colors.outlineVariant);
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Dividers go above each row but the first, so three devices get two and a single one gets
    // none.
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (i > 0) {
            // Under the texts only: the divider starts after the leading tile.
            auto *divider = new QHBoxLayout;
            divider->setContentsMargins(0, 0, 0, 0);
            divider->addSpacing(kOwnerDevices.dividerIndent);
            auto *rule =
                patch(ui, kOwnerDevices.dividerHeight, 0, t.colors.outlineVariant, content);
            // patch() fixed both sides to dividerHeight. Lifting the width limits lets the line
            // stretch, while its height stays fixed.
            rule->setMinimumWidth(0);
            rule->setMaximumWidth(QWIDGETSIZE_MAX);
            rule->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            divider->addWidget(rule, 1);
            column->addLayout(divider);
        }
        column->addWidget(new OwnerDeviceTile(ui, tiles[i], actions, content));
    }
    layout()->addWidget(content);
}

} // namespace lirva::app::screens::owner_devices
