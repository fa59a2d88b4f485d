/*
 * Fills a gallery page with the relationship widgets in their various states, from made-up people,
 * devices and invitations. Each widget is described by a maker, a function that gets its parent
 * and returns the new widget; addRelationshipsRow opens a titled section and runs the makers in
 * order. Variants of a card are made by copying one set of inputs and changing a few fields, so
 * the order of those copies and edits matters. The callbacks are empty or left out.
 */
#include "app/components/gallery/gallery_pages.h"
#include "app/components/state_panels.h"
#include "app/screens/gallery/screen_gallery_pages.h"
#include "app/screens/relationships/relationship_cards.h"
#include "app/screens/relationships/relationship_invite_dialogs.h"

#include <QtWidgets/QBoxLayout>

#include <functional>
#include <vector>

namespace lirva::app::screens::gallery {

namespace {

using app::share_link::FamilyDeviceView;
using app::share_link::RelationshipInviteStatus;
using app::share_link::RelationshipInviteView;
using RelKind = app::share_link::RelationshipKind;
using app::share_link::RelationshipView;
using relationships::FamilyCard;
using relationships::FriendCard;
using relationships::FriendLibraryView;
using relationships::InviteCard;
using relationships::RelationshipsIntro;
using relationships::RelationshipsSection;

using PartMaker = std::function<QWidget *(QWidget *parent)>;

// The section has to exist before its parts, because each part is created with the row as its
// parent. The makers run before this returns, and their order has to match the states named in the
// title.
void addRelationshipsRow(QWidget *host, ui::UiContext ui, const QString &title,
                         const std::vector<PartMaker> &parts) {
    QWidget *row = components::gallery::addGallerySection(host, ui, title);
    for (const PartMaker &make : parts) {
        // The cast relies on the section having a box layout. Equal stretches share the row out
        // evenly, and the top alignment keeps a short card from being pulled to the height of a
        // tall one.
        static_cast<QBoxLayout *>(row->layout())->addWidget(make(row), 1, Qt::AlignTop);
    }
}

RelationshipView galleryPerson(const QString &id, const QString &name, RelKind kind) {
    return RelationshipView{id, kind, app::share_link::RelationshipPersonView{name}};
}

// A track gets a fixed artist after it: "Morning" becomes "Morning — Golden Hours". With nullopt,
// nowPlaying is left as constructed.
FamilyDeviceView galleryDevice(const QString &id, const QString &name, bool available,
                               std::optional<QString> track) {
    FamilyDeviceView device;
    device.deviceId = id;
    device.name = name;
    device.available = available;
    if (track) {
        device.nowPlaying = *track + QStringLiteral(" — Golden Hours");
    }
    return device;
}

// The status is optional because one of the gallery's invitations is shown without any.
RelationshipInviteView galleryInvite(const QString &id, RelKind kind,
                                     std::optional<RelationshipInviteStatus> status) {
    RelationshipInviteView invite;
    invite.id = id;
    invite.kind = kind;
    invite.status = status;
    return invite;
}

FriendLibraryView galleryLibrary() {
    FriendLibraryView library;
    library.playlists = {app::share_link::FriendPlaylistView{QStringLiteral("Road trip"), 3}};
    library.likes = {
        app::share_link::FriendLikeView{QStringLiteral("USRC17607839"), QStringLiteral("us")}};
    return library;
}

// The returned maker holds its own copy of the inputs, so it does not depend on the caller's
// variables and could build more than one card from them.
PartMaker friendCard(ui::UiContext ui, FriendCard::Inputs inputs) {
    return [ui, inputs](QWidget *parent) {
        return new FriendCard(ui, inputs, {.onToggle = [](bool) {}, .onRemove = [] {}}, parent);
    };
}

} // namespace

void addRelationshipsGalleryPage(QWidget *host, ui::UiContext ui) {
    addRelationshipsRow(host, ui, QStringLiteral("Intro: with actions, without"),
                        {[ui](QWidget *parent) {
                             return new RelationshipsIntro(
                                 ui, RelationshipsSection::family, true,
                                 {.onInvite = [] {}, .onEnterCode = [] {}, .onRefresh = [] {}},
                                 parent);
                         },
                         [ui](QWidget *parent) {
                             // Only the refresh callback is given here; the invite and code
                             // callbacks keep their defaults, in line with the false passed before
                             // them.
                             return new RelationshipsIntro(ui, RelationshipsSection::requests,
                                                           false, {.onRefresh = [] {}}, parent);
                         }});
    addRelationshipsRow(
        host, ui, QStringLiteral("Sign-in, signing in with an error, empty"),
        {[ui](QWidget *parent) {
             return relationships::relationshipsSignInState(
                 ui, RelationshipsSection::family, false, [] {}, std::nullopt, parent);
         },
         [ui](QWidget *parent) {
             // This panel differs from the one before in its section, in the flag for a running
             // sign-in and in the error text, which is nullopt there.
             return relationships::relationshipsSignInState(
                 ui, RelationshipsSection::friends, true, [] {},
                 QStringLiteral("Couldn’t sign in with Apple. Please try again."), parent);
         },
         [ui](QWidget *parent) {
             return relationships::emptyRelationships(
                 ui, RelationshipsSection::requests, [] {}, [] {}, parent);
         }});
    FamilyCard::Inputs family;
    family.relationship =
        galleryPerson(QStringLiteral("r-1"), QStringLiteral("Dana Rivera"), RelKind::Family);
    family.devices = {
        galleryDevice(QStringLiteral("d-1"), QStringLiteral("Dana’s MacBook Air"), true,
                      QStringLiteral("Morning")),
        galleryDevice(QStringLiteral("d-2"), QStringLiteral("Living room"), true, std::nullopt),
        galleryDevice(QStringLiteral("d-3"), QStringLiteral("Old laptop"), false, std::nullopt)};
    // A busy entry is the device's id behind the prefix "device:", so "device:d-2" marks the
    // second device, "Living room", as the one being connected.
    family.busyIds = {QStringLiteral("device:d-2")};
    // The copy brings the busy entry along, so it is cleared before this card is made the
    // controlling one. The two active ids have to match the relationship "r-1" and its device
    // "d-1" above.
    FamilyCard::Inputs controlling = family;
    controlling.busyIds.clear();
    controlling.activeFamilyRelationshipId = QStringLiteral("r-1");
    controlling.activeFamilyDeviceId = QStringLiteral("d-1");
    FamilyCard::Inputs none = family;
    // The person stays and only the devices go. The busy entry for "d-2" remains, though the list
    // no longer holds that device.
    none.devices.clear();
    const FamilyCard::Actions familyActions{
        .onConnect = [](const QString &) {}, .onDowngrade = [] {}, .onRemove = [] {}};
    addRelationshipsRow(host, ui, QStringLiteral("Family: connecting, controlling, no devices"),
                        {[ui, family, familyActions](QWidget *parent) {
                             return new FamilyCard(ui, family, familyActions, parent);
                         },
                         [ui, controlling, familyActions](QWidget *parent) {
                             return new FamilyCard(ui, controlling, familyActions, parent);
                         },
                         [ui, none, familyActions](QWidget *parent) {
                             return new FamilyCard(ui, none, familyActions, parent);
                         }});
    FriendCard::Inputs loaded{
        .relationship =
            galleryPerson(QStringLiteral("r-2"), QStringLiteral("Sam Ortiz"), RelKind::Friend),
        .library = galleryLibrary(),
        .expanded = true};
    // The friend variants are copies of the loaded card, so the person and the open state carry
    // over unless they are replaced below.
    FriendCard::Inputs loading = loaded;
    loading.library = FriendLibraryView::loadingView();
    FriendCard::Inputs failed = loaded;
    // The error speaks of family access, so this friend card shows the person of the family
    // relationship instead of the friend.
    failed.relationship = family.relationship;
    // Naming only the error leaves the other fields at their defaults, so the playlists and likes
    // of the loaded card are gone.
    failed.library = FriendLibraryView{
        .error = QStringLiteral("Family access is no longer available. Refresh the list.")};
    FriendCard::Inputs busy = loaded;
    // The library is still set from the copy; the card is just closed while the removal runs.
    busy.expanded = false;
    busy.busy = true;
    addRelationshipsRow(host, ui, QStringLiteral("Friends: library, loading, failed, removing"),
                        {friendCard(ui, loaded), friendCard(ui, loading), friendCard(ui, failed),
                         friendCard(ui, busy)});
    RelationshipInviteView accepted =
        galleryInvite(QStringLiteral("i-2"), RelKind::Family, RelationshipInviteStatus::Accepted);
    accepted.redeemedBy = app::share_link::RelationshipPersonView{QStringLiteral("Dana Rivera")};
    // The flag of each pair tells whether the invitation is busy. In the order of the row's title:
    // "i-1" is active, "i-2" accepted, "i-3" has no status and stands for the expired one, and
    // "i-4" is pending as well, with the busy flag making it the one being revoked.
    const std::vector<std::pair<RelationshipInviteView, bool>> invites{
        {galleryInvite(QStringLiteral("i-1"), RelKind::Friend, RelationshipInviteStatus::Pending),
         false},
        {accepted, false},
        {galleryInvite(QStringLiteral("i-3"), RelKind::Friend, std::nullopt), false},
        {galleryInvite(QStringLiteral("i-4"), RelKind::Friend, RelationshipInviteStatus::Pending),
         true}};
    std::vector<PartMaker> inviteCards;
    for (const auto &entry : invites) {
        // The values are copied out of the pair so that each maker captures its own invitation and
        // flag, not a reference to the loop's entry.
        const RelationshipInviteView invite = entry.first;
        const bool isBusy = entry.second;
        inviteCards.push_back([ui, invite, isBusy](QWidget *parent) {
            return new InviteCard(
                ui, invite, isBusy, [] {}, parent);
        });
    }
    addRelationshipsRow(
        host, ui, QStringLiteral("Invitations: active, accepted, expired, revoking"), inviteCards);
    addRelationshipsRow(host, ui, QStringLiteral("Invitation composer and ready link"),
                        {[ui](QWidget *parent) {
                             // The empty braces leave the callbacks of both dialogs at their
                             // defaults, so these two parts are there for their looks.
                             return new relationships::InviteComposer(ui, RelKind::Family, {},
                                                                      parent);
                         },
                         [ui](QWidget *parent) {
                             return new relationships::InviteLinkView(
                                 ui, QStringLiteral("https://lirva.app/invite/Zk3q-9PwX2mD"),
                                 RelKind::Friend, {}, parent);
                         }});
}

} // namespace lirva::app::screens::gallery
