/*
 * Builds the widgets that show a person's family, friends and invitations: the page's intro, the
 * panels for signing in and for an empty list, and the cards. Data comes in as arguments and is
 * turned into child widgets at once, with the locale and theme read at that moment; no step here
 * refreshes a finished card. Clicks go out through callbacks passed in by the caller, which may be
 * empty. The cards get their frame and row column from one shared helper and fill it from top to
 * bottom. Two things change after building: the intro moves its actions when resized, and a friend
 * card flips its expanded flag before reporting it.
 */
#include "app/screens/relationships/relationship_cards.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/glyph.h"
#include "app/components/lirva_icon.h"
#include "app/components/onboarding/busy_indicator.h"
#include "app/components/state_panels.h"
#include "app/screens/relationships/relationships_style.h"
#include "app/screens/relationships/relationships_texts.h"
#include "app/screens/share_link/share_tab_parts.h"
#include "app/screens/share_link/share_view_text.h"
#include "app/share_link/relationships/relationship_texts.h"
#include "app/share_link/views/device_views.h"
#include "app/ui/theme/custom_theme.h"

#include <QtCore/QPointer>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

#include <memory>

namespace lirva::app::screens::relationships {

namespace {

using app::share_link::FamilyDeviceView;
using app::share_link::familyDeviceView;
using app::share_link::RelationshipInviteStatus;
using app::share_link::RelationshipKind;
using components::Glyph;
using components::LirvaIcon;
using share_link::ShareCardTextButton;
using share_link::ShareIconAction;
using share_link::ShareSoftButton;

// A label in one of the theme's text styles and colours, at the leading edge.
QLabel *relLabel(const QString &text, const ui::theme::TextStyle &style, const QColor &color,
                 const ui::UiContext &ui, QWidget *parent, bool wrap = true) {
    auto *label = new QLabel(text, parent);
    // Names, track titles and error texts arrive as data. Qt's automatic format would render
    // anything that looks like HTML as rich text, so plain text is forced to show them literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setFont(ui.theme.theme().font(style));
    share_link::setTextColor(label, color);
    // The parent's layout direction is read here, at creation, so the parent needs its final
    // direction before its labels are made.
    share_link::alignToLeadingEdge(label, parent->layoutDirection());
    return label;
}

// Takes the style by value, so the new weight lands in a copy and the theme's shared style keeps
// its own.
ui::theme::TextStyle weighted(ui::theme::TextStyle style, QFont::Weight weight) {
    style.weight = weight;
    return style;
}

// The fixed square size keeps the surrounding row from stretching the mark when there is spare
// width.
QWidget *spinner(const ui::UiContext &ui, int size, QWidget *parent) {
    auto *busy = new components::onboarding::BusyIndicator(ui, parent);
    busy->setFixedSize(size, size);
    return busy;
}

// The surface centres its child at its natural size; a card's rows take
// its whole width instead.
void fillSurface(components::AppleInteractiveSurface *surface, QWidget *child) {
    // An empty alignment lets a layout item fill its cell. QLayout::setAlignment() only finds a
    // widget the layout already holds, so this has to run after setChild().
    surface->layout()->setAlignment(child, Qt::Alignment());
}

// The bordered card every relationship and invitation sits in; returns the
// column its rows go into.
QVBoxLayout *relCard(const ui::UiContext &ui, QWidget *owner) {
    // Installs itself as the owner's layout, so the owner must not have one yet. The cards call
    // this once, at the start of their constructors.
    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *surface = new components::AppleInteractiveSurface(ui, owner);
    const auto &t = ui.theme.theme();
    surface->setIdleFill(t.colors.surfaceContainerLow);
    surface->setIdleBorder(t.colors.outlineVariant);
    surface->setCornerRadius(kRelationships.cardRadius);
    surface->setInset(QMargins(kRelationships.cardPadding, kRelationships.cardPadding,
                               kRelationships.cardPadding, kRelationships.cardPadding));
    auto *body = new QWidget(surface);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRelationships.cardRowGap);
    surface->setChild(body);
    fillSurface(surface, body);
    outer->addWidget(surface);
    // The column belongs to the inner body widget, so callers get that widget back with
    // column->parentWidget() and use it as the parent for what they put into the rows.
    return column;
}

// Shared by the family, friend and invitation cards, so their badges keep one size.
components::ModernIconBadge *avatar(const ui::UiContext &ui, Glyph glyph, QWidget *parent) {
    return new components::ModernIconBadge(ui, glyph, kRelationships.avatar, std::nullopt,
                                           kRelationships.avatarGlyph, false, parent);
}

// Folds an absent, an empty and a blank text into one empty string, so callers need a single
// isEmpty() test. For example, "  Rock " becomes "Rock", and both no value and "  " become "".
QString trimmed(const std::optional<QString> &text) {
    return text.value_or(QString()).trimmed();
}

// Filled for the one thing a view asks for, tinted for the others.
ShareSoftButton *relButton(const ui::UiContext &ui, Glyph glyph, const QString &label, bool filled,
                           std::function<void()> action, const QString &key, QWidget *parent) {
    auto *button =
        new ShareSoftButton(ui, glyph, label, ShareSoftButton::Look{.filled = filled}, parent);
    button->setObjectName(key);
    // An empty function is not handed to the button. deviceRow() relies on this: it passes one on
    // purpose when the device can't be controlled at the moment.
    if (action) {
        button->setAction(std::move(action));
    }
    return button;
}

// "Online"/"Offline", or the track and its artist when something plays.
QString deviceSubtitle(const QLocale &locale, const FamilyDeviceView &device) {
    // A playing track wins over the availability: a device marked unavailable that still reports a
    // track shows the track, not "Offline".
    if (device.nowPlaying) {
        return *device.nowPlaying;
    }
    return device.available
               ? relText(locale, QStringLiteral("Online"), QStringLiteral("В сети"))
               : relText(locale, QStringLiteral("Offline"), QStringLiteral("Не в сети"));
}

// "Controlling": this computer steers that device already.
QWidget *controllingChip(const ui::UiContext &ui, QWidget *parent) {
    const auto &t = ui.theme.theme();
    auto *chip = new components::AppleInteractiveSurface(ui, parent);
    chip->setIdleFill(t.colors.secondaryContainer);
    chip->setCornerRadius(kRelationships.chipRadius);
    chip->setInset(QMargins(kRelationships.chipPaddingX, kRelationships.chipPaddingY,
                            kRelationships.chipPaddingX, kRelationships.chipPaddingY));
    auto *row = new QWidget(chip);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kRelationships.libraryHeaderGap);
    line->addWidget(new LirvaIcon(Glyph::volumeUp, kRelationships.chipGlyph,
                                  t.colors.onSecondaryContainer, row));
    const QString text =
        relText(parent->locale(), QStringLiteral("Controlling"), QStringLiteral("Управляется"));
    line->addWidget(relLabel(text, weighted(t.text.labelLarge, QFont::DemiBold),
                             t.colors.onSecondaryContainer, ui, row, false));
    chip->setChild(row);
    chip->setSemanticLabel(text);
    // Maximum makes the size hint the upper limit, so the spare width of the row goes to the
    // device's texts and the chip stays as wide as its content.
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

// Lays out one device as a glyph, a name over its state, and at the end either the "Controlling"
// chip or a "Control" button. The device id ties the parts together: it goes into the object
// names, is compared with the active device, is looked up among the busy ids and is what onConnect
// receives.
QWidget *deviceRow(const ui::UiContext &ui, const FamilyCard::Inputs &inputs,
                   const FamilyDeviceView &device,
                   const std::function<void(const QString &)> &onConnect, QWidget *parent) {
    const auto &t = ui.theme.theme();
    const QLocale locale = parent->locale();
    const QString &key = device.deviceId;
    const bool available = device.available;
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("family_device_") + key);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kRelationships.deviceRowGap);
    line->addWidget(new LirvaIcon(available ? Glyph::devices : Glyph::desktop,
                                  kRelationships.rowGlyph, t.colors.onSurfaceVariant, row));
    auto *texts = new QWidget(row);
    auto *lines = new QVBoxLayout(texts);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    // A copy, because the fallback below may replace it. The final text is used twice, as the
    // visible label and as the button's accessible description.
    QString name = device.name;
    if (name.isEmpty()) {
        name = relText(locale, QStringLiteral("Lirva device"), QStringLiteral("Устройство Lirva"));
    }
    lines->addWidget(relLabel(name, weighted(t.text.bodyMedium, QFont::DemiBold),
                              t.colors.onSurface, ui, texts));
    lines->addWidget(relLabel(deviceSubtitle(locale, device), t.text.bodySmall,
                              t.colors.onSurfaceVariant, ui, texts));
    // The stretch factor gives the texts all spare width, which pushes the chip or the button to
    // the trailing edge.
    line->addWidget(texts, 1);
    const QString relationshipId = inputs.relationship.id.value_or(QString());
    // Both ids have to match. The same device id under another relationship does not count as
    // controlled from this card.
    const bool controlling =
        inputs.activeFamilyRelationshipId == relationshipId && inputs.activeFamilyDeviceId == key;
    // The early return leaves out the button, so a device that is already being controlled offers
    // no second connect.
    if (controlling) {
        QWidget *chip = controllingChip(ui, row);
        chip->setObjectName(QStringLiteral("family_controlling_") + key);
        line->addWidget(chip);
        return row;
    }
    // The busy set must hold the id with this prefix: for a device "a1" the entry is "device:a1",
    // and a bare "a1" is not found here.
    const bool busy = inputs.busyIds.contains(QStringLiteral("device:") + key);
    // A device without an id is shown but can't be connected to, since onConnect would have
    // nothing to identify it by. An empty onConnect also counts as not enabled, so the lambda
    // below never calls an empty function.
    const bool enabled = available && !key.isEmpty() && !busy && onConnect;
    // The lambda copies both the callback and the id. They are references here, and a click comes
    // long after the inputs they refer to may be gone.
    auto *control =
        relButton(ui, Glyph::remoteControl,
                  relText(locale, QStringLiteral("Control"), QStringLiteral("Управлять")), false,
                  enabled ? std::function<void()>([onConnect, key]() { onConnect(key); })
                          : std::function<void()>(),
                  QStringLiteral("family_connect_") + key, row);
    control->setBusy(busy);
    // Every row's button reads "Control": the device tells them apart.
    control->setAccessibleDescription(name);
    // Same reason as for the chip: the button keeps its natural width and the name gets the rest.
    control->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    line->addWidget(control);
    return row;
}

// One list of a friend's library: its header, then its rows or a note.
struct LibraryRow {
    Glyph glyph;
    QString title;
    // Without a value the row has a single line. An empty string would still add a label and take
    // up its height, so callers pass no value for a blank text.
    std::optional<QString> subtitle;
};

// The header is shown in both cases; an empty list gets the note passed as "none" under it, so the
// section never looks like a bare title.
QWidget *librarySection(const ui::UiContext &ui, const QString &title, Glyph glyph,
                        const std::vector<LibraryRow> &rows, const QString &none,
                        const QString &key, QWidget *parent) {
    const auto &t = ui.theme.theme();
    auto *box = new QWidget(parent);
    box->setObjectName(key);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRelationships.libraryHeaderGap);
    // Nested layouts are created without a parent, and addLayout() hands them to the column. They
    // are not widgets, so the labels and icons inside them take the box as their parent.
    auto *header = new QHBoxLayout;
    header->setSpacing(kRelationships.libraryHeaderGap);
    header->addWidget(
        new LirvaIcon(glyph, kRelationships.libraryGlyph, t.colors.onSurfaceVariant, box));
    header->addWidget(relLabel(title, t.text.titleSmall, t.colors.onSurface, ui, box), 1);
    column->addLayout(header);
    if (rows.empty()) {
        column->addWidget(relLabel(none, t.text.bodySmall, t.colors.onSurfaceVariant, ui, box));
        return box;
    }
    for (const LibraryRow &row : rows) {
        auto *line = new QHBoxLayout;
        line->setSpacing(kRelationships.deviceRowGap);
        line->addWidget(new LirvaIcon(row.glyph, kRelationships.libraryRowGlyph,
                                      t.colors.onSurfaceVariant, box));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(relLabel(row.title, t.text.bodyMedium, t.colors.onSurface, ui, box));
        if (row.subtitle) {
            texts->addWidget(
                relLabel(*row.subtitle, t.text.bodySmall, t.colors.onSurfaceVariant, ui, box));
        }
        line->addLayout(texts, 1);
        column->addLayout(line);
    }
    return box;
}

// Shows one state at a time, in this order: loading, error, content. A library that is loading
// again therefore shows the busy mark even if an earlier error or old lists are still set. Each
// case returns a single widget that the card can add as one row.
QWidget *libraryView(const ui::UiContext &ui, const FriendLibraryView &library, QWidget *parent) {
    const auto &t = ui.theme.theme();
    const QLocale locale = parent->locale();
    if (library.loading) {
        auto *box = new QWidget(parent);
        auto *line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        // Equal stretches before and after the busy mark keep it centred in the width of the card.
        line->addStretch(1);
        line->addWidget(spinner(ui, kRelationships.cardSpinner, box));
        line->addStretch(1);
        box->setObjectName(QStringLiteral("friend_library_loading"));
        return box;
    }
    if (library.error) {
        QLabel *label = relLabel(*library.error, t.text.bodySmall, t.colors.error, ui, parent);
        label->setObjectName(QStringLiteral("friend_library_error"));
        return label;
    }
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRelationships.librarySectionGap);
    std::vector<LibraryRow> playlists;
    for (const auto &playlist : library.playlists) {
        QString name = trimmed(playlist.name);
        if (name.isEmpty()) {
            name = relText(locale, QStringLiteral("Playlist"), QStringLiteral("Плейлист"));
        }
        // The unit text carries its own leading space, so a count of 12 reads "12 tracks".
        playlists.push_back(
            {Glyph::musicNotes, name,
             QString::number(playlist.songCount) +
                 relText(locale, QStringLiteral(" tracks"), QStringLiteral(" треков"))});
    }
    std::vector<LibraryRow> likes;
    for (const auto &like : library.likes) {
        // A like has no title here, so its code stands in as the main line, with the plain word
        // "ISRC" when the code is missing or blank.
        QString isrc = trimmed(like.isrc);
        if (isrc.isEmpty()) {
            isrc = QStringLiteral("ISRC");
        }
        const QString store = trimmed(like.storeFront);
        // A blank store becomes no value rather than an empty string, so the row drops its second
        // line. For example, " us " gives "us" and "  " gives a row with one line.
        likes.push_back({Glyph::musicNote, isrc,
                         store.isEmpty() ? std::nullopt : std::optional<QString>(store)});
    }
    // Both sections are added even when their lists are empty, so the person can tell that nothing
    // is shared from something that failed to appear.
    column->addWidget(librarySection(
        ui, relText(locale, QStringLiteral("Playlists"), QStringLiteral("Плейлисты")),
        Glyph::queueMusic, playlists,
        relText(locale, QStringLiteral("No shared playlists"),
                QStringLiteral("Нет общих плейлистов")),
        QStringLiteral("friend_library_playlists"), box));
    column->addWidget(librarySection(
        ui, relText(locale, QStringLiteral("Recent likes"), QStringLiteral("Последние лайки")),
        Glyph::favorite, likes,
        relText(locale, QStringLiteral("No likes"), QStringLiteral("Нет лайков")),
        QStringLiteral("friend_library_likes"), box));
    return box;
}

} // namespace

// ---------- intro ----------

RelationshipsIntro::RelationshipsIntro(ui::UiContext ui, RelationshipsSection section,
                                       bool showActions, Actions actions, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("relationships_intro"));
    const auto &t = ui.theme.theme();
    const QLocale locale = this->locale();
    // The last glyph is the fallback for a section that is neither family nor friends.
    const Glyph glyph = section == RelationshipsSection::family    ? Glyph::family
                        : section == RelationshipsSection::friends ? Glyph::friends
                                                                   : Glyph::personAdd;
    // Starts in a row, the state arrange() compares against on the first resize.
    // actionsBesideTitle() also reads this direction, so it is the answer until the width is
    // known.
    box_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(kRelationships.introRowGap);
    auto *titleRow = new QWidget(this);
    auto *row = new QHBoxLayout(titleRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kRelationships.introStackGap);
    row->addWidget(new components::ModernIconBadge(ui, glyph, kRelationships.introBadge,
                                                   std::nullopt, std::nullopt, true, titleRow),
                   0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    QLabel *title = relLabel(
        app::share_link::relationships::relationshipsTitle(relLanguageCode(locale), section),
        weighted(t.text.headlineSmall, QFont::ExtraBold), t.colors.onSurface, ui, titleRow);
    title->setObjectName(QStringLiteral("relationships_title"));
    texts->addWidget(title);
    texts->addWidget(relLabel(relationshipsExplanation(locale, section), t.text.bodyMedium,
                              t.colors.onSurfaceVariant, ui, titleRow));
    row->addLayout(texts, 1);
    const QString refreshTip =
        relText(locale, QStringLiteral("Refresh"), QStringLiteral("Обновить"));
    // Created without a parent, because its place depends on showActions: beside the title without
    // the other actions, or first in their row with them. Both branches below give it a parent,
    // which then owns it.
    auto *refresh = new ShareIconAction(ui, Glyph::refresh, refreshTip, actions.onRefresh, false);
    refresh->setObjectName(QStringLiteral("relationships_refresh"));
    box_->addWidget(titleRow, 1);
    // Leaving here means actions_ is not assigned and box_ holds the title row alone. The null
    // checks in arrange() and actionsBesideTitle() cover this case.
    if (!showActions) {
        refresh->setParent(titleRow);
        row->addWidget(refresh, 0, Qt::AlignTop);
        return;
    }
    actions_ = new QWidget(this);
    auto *line = new QHBoxLayout(actions_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kRelationships.actionSpacing);
    refresh->setParent(actions_);
    line->addWidget(refresh);
    line->addWidget(relButton(
        ui, Glyph::link,
        relText(locale, QStringLiteral("Enter code"), QStringLiteral("Ввести код")), false,
        actions.onEnterCode, QStringLiteral("relationships_enter_invite"), actions_));
    line->addWidget(relButton(ui, Glyph::add, relationshipsInviteLabel(locale, section), true,
                              actions.onInvite, QStringLiteral("relationships_add"), actions_));
    actions_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    box_->addWidget(actions_, 0, Qt::AlignTop);
}

// False without an action row, whatever the direction of the box, since there is nothing beside
// the title then.
bool RelationshipsIntro::actionsBesideTitle() const {
    return actions_ != nullptr && box_->direction() != QBoxLayout::TopToBottom;
}

void RelationshipsIntro::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

// Puts the actions beside the title on a wide intro and under it on a narrow one. The threshold
// itself counts as wide: if it were 600, a width of 600 gives a row and 599 a stack.
void RelationshipsIntro::arrange(int width) {
    if (actions_ == nullptr) {
        return;
    }
    const bool inRow = width >= kRelationships.introActionsInRowFrom;
    const QBoxLayout::Direction direction =
        inRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Changing the direction invalidates the layout and can cause another resize, so the box is
    // touched only when the width has crossed the threshold. A first resize that is already wide
    // stops here and keeps what the constructor set up.
    if (box_->direction() == direction) {
        return;
    }
    box_->setDirection(direction);
    box_->setSpacing(inRow ? kRelationships.introRowGap : kRelationships.introStackGap);
    // In a row the actions sit at the trailing edge; stacked, they line up with the start of the
    // title. Leading and trailing follow the layout direction, so this also holds for
    // right-to-left languages.
    box_->setAlignment(actions_, inRow ? (Qt::AlignTop | Qt::AlignTrailing)
                                       : (Qt::AlignTop | Qt::AlignLeading));
}

// ---------- panels ----------

components::ModernStatePanel *relationshipsSignInState(ui::UiContext ui,
                                                       RelationshipsSection section, bool signingIn,
                                                       std::function<void()> onSignIn,
                                                       const std::optional<QString> &error,
                                                       QWidget *parent) {
    // The parent must not be null: its locale picks the language of the texts.
    const QLocale locale = parent->locale();
    // Stays null without an error, and the panel is then built without a notice.
    QWidget *notice = nullptr;
    if (error) {
        notice = new components::ModernInlineNotice(ui, *error, Glyph::error, true);
    }
    auto *button =
        new ShareSoftButton(ui, Glyph::login,
                            signingIn ? relText(locale, QStringLiteral("Signing in…"),
                                                QStringLiteral("Выполняется вход…"))
                                      : relText(locale, QStringLiteral("Sign in with Apple"),
                                                QStringLiteral("Войти с Apple")),
                            ShareSoftButton::Look{.filled = true});
    button->setObjectName(QStringLiteral("relationships_sign_in"));
    button->setBusy(signingIn);
    // No action is attached while a sign-in is running, so a click on this button can't start a
    // second one. The panel has to be built again with signingIn false to offer the action.
    if (!signingIn && onSignIn) {
        button->setAction(std::move(onSignIn));
    }
    auto *panel = new components::ModernStatePanel(
        ui, Glyph::lockPerson,
        relText(locale, QStringLiteral("Sign in to Lirva"), QStringLiteral("Войдите в Lirva")),
        relationshipsSignInMessage(locale, section), notice, {button}, false, parent);
    panel->setObjectName(QStringLiteral("relationships_account_required"));
    return panel;
}

components::ModernStatePanel *emptyRelationships(ui::UiContext ui, RelationshipsSection section,
                                                 std::function<void()> onInvite,
                                                 std::function<void()> onEnterCode,
                                                 QWidget *parent) {
    const QLocale locale = parent->locale();
    const Glyph glyph = section == RelationshipsSection::family    ? Glyph::family
                        : section == RelationshipsSection::friends ? Glyph::friends
                                                                   : Glyph::mail;
    auto *invite = new ShareSoftButton(
        ui, Glyph::add,
        relText(locale, QStringLiteral("Create invitation"), QStringLiteral("Создать приглашение")),
        ShareSoftButton::Look{.filled = true});
    // These two object names are also used by the intro's buttons. A search by name should start
    // from this panel, or it may find the intro's button instead.
    invite->setObjectName(QStringLiteral("relationships_add"));
    if (onInvite) {
        invite->setAction(std::move(onInvite));
    }
    auto *enter = new ShareSoftButton(
        ui, Glyph::link,
        relText(locale, QStringLiteral("Enter code"), QStringLiteral("Ввести код")),
        ShareSoftButton::Look{});
    enter->setObjectName(QStringLiteral("relationships_enter_invite"));
    if (onEnterCode) {
        enter->setAction(std::move(onEnterCode));
    }
    auto *panel = new components::ModernStatePanel(
        ui, glyph, relationshipsEmptyTitle(locale, section),
        relationshipsEmptyMessage(locale, section), nullptr, {invite, enter}, false, parent);
    // section() with start index 1 drops the text up to and including the first dot: a string such
    // as "tab.family" leaves "family" and gives "relationships_family_empty".
    panel->setObjectName(
        QStringLiteral("relationships_") +
        app::share_link::relationships::toString(section).section(QLatin1Char('.'), 1) +
        QStringLiteral("_empty"));
    return panel;
}

// ---------- family card ----------

FamilyCard::FamilyCard(ui::UiContext ui, const Inputs &inputs, Actions actions, QWidget *parent)
    : QWidget(parent), actions_(std::move(actions)) {
    const QString key = trimmed(inputs.relationship.id);
    setObjectName(QStringLiteral("family_card_") + key);
    const auto &t = ui.theme.theme();
    const QLocale locale = this->locale();
    QVBoxLayout *column = relCard(ui, this);
    QWidget *body = column->parentWidget();
    auto *header = new QHBoxLayout;
    header->setSpacing(kRelationships.deviceRowGap);
    header->addWidget(avatar(ui, Glyph::person, body));
    const QString name =
        app::share_link::relationships::personName(relLanguageCode(locale), inputs.relationship);
    header->addWidget(
        relLabel(name, weighted(t.text.titleMedium, QFont::Bold), t.colors.onSurface, ui, body), 1);
    const QString downgradeText =
        relText(locale, QStringLiteral("Change to friend"), QStringLiteral("Сделать другом"));
    const QString removeText = relText(locale, QStringLiteral("Remove"), QStringLiteral("Удалить"));
    QPointer<FamilyCard> self(this);
    // The menu hangs under its button, which exists only once made.
    auto anchor = std::make_shared<QPointer<QWidget>>();
    // Runs on each click and builds a new menu. Both guarded pointers turn null when their widget
    // is destroyed, so a call that comes after the card or its button is gone does nothing.
    auto openMenu = [self, anchor, downgradeText, removeText]() {
        if (!self || !*anchor) {
            return;
        }
        auto *menu = new QMenu(anchor->data());
        // The button is the menu's parent, but it would collect one hidden menu per click;
        // deleting on close prevents that.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The card is passed as the context object, so Qt drops the connection when the card is
        // destroyed.
        menu->addAction(downgradeText, self.data(), [self]() {
            if (self) {
                self->chooseMenuEntry(QStringLiteral("downgrade"));
            }
        });
        menu->addAction(removeText, self.data(), [self]() {
            if (self) {
                self->chooseMenuEntry(QStringLiteral("remove"));
            }
        });
        QWidget *button = anchor->data();
        // popup() returns at once instead of waiting for a choice. The point is the button's lower
        // left corner: a button 32 high whose corner is at (100, 200) on the screen opens the menu
        // at (100, 232).
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    };
    auto *more = new ShareIconAction(
        ui, Glyph::chevronDown,
        relText(locale, QStringLiteral("Actions for ") + name, QStringLiteral("Действия: ") + name),
        std::move(openMenu), false, body);
    *anchor = more;
    more->setObjectName(QStringLiteral("family_menu_") + key);
    header->addWidget(more, 0, Qt::AlignTop);
    column->addLayout(header);
    auto *divider = new QWidget(body);
    divider->setFixedHeight(1);
    // A plain QWidget does not paint its palette's background by itself; without this the divider
    // would be an invisible gap of one pixel.
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, t.colors.outlineVariant);
    divider->setPalette(palette);
    column->addWidget(divider);
    if (inputs.devices.empty()) {
        QLabel *none = relLabel(relText(locale, QStringLiteral("No active Lirva devices."),
                                        QStringLiteral("Нет активных устройств Lirva.")),
                                t.text.bodySmall, t.colors.onSurfaceVariant, ui, body);
        none->setObjectName(QStringLiteral("family_no_devices"));
        column->addWidget(none);
        return;
    }
    for (const FamilyDeviceView &device : inputs.devices) {
        // Uses the member, not the constructor's parameter, which was moved from in the
        // initializer list and can no longer be relied on.
        column->addWidget(deviceRow(ui, inputs, device, actions_.onConnect, body));
    }
}

// "downgrade" is the one value tested by name; anything else ends in removal. A new menu entry
// therefore needs its own branch before the last one. A missing onDowngrade does nothing and does
// not fall through to onRemove.
void FamilyCard::chooseMenuEntry(const QString &value) {
    if (value == QStringLiteral("downgrade")) {
        if (actions_.onDowngrade) {
            actions_.onDowngrade();
        }
    } else if (actions_.onRemove) {
        actions_.onRemove();
    }
}

// ---------- friend card ----------

FriendCard::FriendCard(ui::UiContext ui, const Inputs &inputs, Actions actions, QWidget *parent)
    : QWidget(parent), actions_(std::move(actions)), expanded_(inputs.expanded) {
    const QString key = trimmed(inputs.relationship.id);
    setObjectName(QStringLiteral("friend_card_") + key);
    const auto &t = ui.theme.theme();
    const QLocale locale = this->locale();
    QVBoxLayout *column = relCard(ui, this);
    QWidget *body = column->parentWidget();
    // The tappable part covers the badge and the texts but not the remove button, which sits next
    // to it, so pressing remove does not also expand the card.
    auto *head = new components::AppleInteractiveSurface(ui, body);
    head->setObjectName(QStringLiteral("friend_expand_") + key);
    auto *headRow = new QWidget(head);
    auto *line = new QHBoxLayout(headRow);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kRelationships.deviceRowGap);
    line->addWidget(avatar(ui, Glyph::person, headRow));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    const QString name =
        app::share_link::relationships::personName(relLanguageCode(locale), inputs.relationship);
    texts->addWidget(
        relLabel(name, weighted(t.text.titleMedium, QFont::Bold), t.colors.onSurface, ui, headRow));
    // A friend card can also stand for a family member; the kind changes the line under the name
    // and nothing else here.
    const bool family = inputs.relationship.kind == RelationshipKind::Family;
    texts->addWidget(relLabel(family
                                  ? relText(locale, QStringLiteral("Family · likes and playlists"),
                                            QStringLiteral("Семья · лайки и плейлисты"))
                                  : relText(locale, QStringLiteral("Likes and playlists"),
                                            QStringLiteral("Лайки и плейлисты")),
                              t.text.bodySmall, t.colors.onSurfaceVariant, ui, headRow));
    line->addLayout(texts, 1);
    head->setChild(headRow);
    fillSurface(head, headRow);
    head->setSemanticLabel(name);
    head->setAccessibleChecked(std::nullopt);
    QPointer<FriendCard> self(this);
    head->setOnTap([self]() {
        if (self) {
            self->toggle();
        }
    });
    auto *top = new QHBoxLayout;
    top->setSpacing(kRelationships.deviceRowGap);
    top->addWidget(head, 1);
    // The busy mark takes the place of the remove button, so a removal can't be requested again
    // while one is under way.
    if (inputs.busy) {
        top->addWidget(spinner(ui, kRelationships.cardSpinner, body), 0, Qt::AlignVCenter);
    } else {
        auto *remove = new ShareIconAction(
            ui, Glyph::personCancel,
            relText(locale, QStringLiteral("Remove friend"), QStringLiteral("Удалить друга")),
            actions_.onRemove, true, body);
        remove->setObjectName(QStringLiteral("friend_remove_") + key);
        remove->setAccessibleDescription(name);
        top->addWidget(remove, 0, Qt::AlignVCenter);
    }
    column->addLayout(top);
    // The library is added only while the card is being built. An expanded card without a library
    // shows just its head, and a library passed to a collapsed card is not drawn.
    if (expanded_ && inputs.library) {
        column->addWidget(libraryView(ui, *inputs.library, body));
    }
}

// Flips the flag and reports the new value, but adds or removes no widgets. To show or hide the
// library, the receiver of onToggle has to build the card again with the new expanded value.
void FriendCard::toggle() {
    expanded_ = !expanded_;
    if (actions_.onToggle) {
        actions_.onToggle(expanded_);
    }
}

// ---------- invitation card ----------

InviteCard::InviteCard(ui::UiContext ui, const app::share_link::RelationshipInviteView &invite,
                       bool busy, std::function<void()> onRevoke, QWidget *parent)
    : QWidget(parent) {
    const QString key = trimmed(invite.id);
    setObjectName(QStringLiteral("invite_card_") + key);
    const auto &t = ui.theme.theme();
    const QLocale locale = this->locale();
    QVBoxLayout *column = relCard(ui, this);
    QWidget *body = column->parentWidget();
    const bool family = invite.kind == RelationshipKind::Family;
    // An invitation without a status is treated as expired, the choice that offers no action: the
    // revoke button below needs Pending.
    const RelationshipInviteStatus status =
        invite.status.value_or(RelationshipInviteStatus::Expired);
    auto *line = new QHBoxLayout;
    line->setSpacing(kRelationships.deviceRowGap);
    line->addWidget(avatar(ui, family ? Glyph::family : Glyph::friends, body));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(relLabel(family ? relText(locale, QStringLiteral("Family invitation"),
                                               QStringLiteral("Приглашение в семью"))
                                     : relText(locale, QStringLiteral("Friend invitation"),
                                               QStringLiteral("Приглашение в друзья")),
                              weighted(t.text.titleMedium, QFont::Bold), t.colors.onSurface, ui,
                              body));
    QString subtitle = inviteStatusText(locale, status);
    // Nobody having redeemed the invitation and a blank display name both give an empty string,
    // and the line then shows the status alone. With the name "Sam" it reads as the status
    // followed by " · Sam".
    const QString redeemer =
        invite.redeemedBy ? trimmed(invite.redeemedBy->displayName) : QString();
    if (!redeemer.isEmpty()) {
        subtitle += QStringLiteral(" · ") + redeemer;
    }
    QLabel *statusLabel = relLabel(subtitle, t.text.bodySmall, t.colors.onSurfaceVariant, ui, body);
    statusLabel->setObjectName(QStringLiteral("invite_status_") + key);
    texts->addWidget(statusLabel);
    line->addLayout(texts, 1);
    // Busy is tested first, so a pending invitation loses its revoke button while a request runs.
    // An invitation that is neither busy nor pending has nothing at the end of its row.
    if (busy) {
        line->addWidget(spinner(ui, kRelationships.cardSpinner, body), 0, Qt::AlignVCenter);
    } else if (status == RelationshipInviteStatus::Pending) {
        // Without an id the button is still shown, but gets an empty action, since there would be
        // no invitation to name in the request.
        auto *revoke = new ShareCardTextButton(
            ui, Glyph::block, relText(locale, QStringLiteral("Revoke"), QStringLiteral("Отозвать")),
            key.isEmpty() ? std::function<void()>() : std::move(onRevoke), true, body);
        revoke->setObjectName(QStringLiteral("relationship_revoke_") + key);
        line->addWidget(revoke, 0, Qt::AlignVCenter);
    }
    column->addLayout(line);
}

} // namespace lirva::app::screens::relationships
