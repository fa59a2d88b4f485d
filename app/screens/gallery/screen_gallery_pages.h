#pragma once

#include "app/ui/ui_context.h"

class QWidget;

namespace lirva::app::screens::gallery {

// The shared-listening cards in their states: the session panel of a host,
// a listener, a controller with its mode switch, a remote, a connection
// being made and an away playback device; the quick connections empty,
// failed, with every group and with the current connection marked; the
// invitation's create and rename sheets and its playback history.
void addShareListeningGalleryPage(QWidget *host, ui::UiContext ui);

// The share sheet's cards: the join card, the last connection, the mode
// buttons, the active session card, link items, the link chooser and the
// share button's icon, each in its states.
void addShareSheetGalleryPage(QWidget *host, ui::UiContext ui);

// The share-links tabs: invitation cards (idle, active, disabled, busy),
// the invitations section's loading, failed, sign-in and empty states, past
// connections in each of their offers, and the session tab's parts.
void addShareTabsGalleryPage(QWidget *host, ui::UiContext ui);

// The share-links overview: its section headers, the session section
// before and in a session, busy and signing in, and the whole overview with
// invitations and on its first load.
void addShareLinksGalleryPage(QWidget *host, ui::UiContext ui);

// The relationships pages' parts: the intro, the sign-in and empty panels,
// family cards (connecting, controlling, no devices), friend cards with
// their library in its states, invitation cards and the invitation dialogs.
void addRelationshipsGalleryPage(QWidget *host, ui::UiContext ui);

// The section bar between the shared-listening pages, compact and wide, and
// the invitation screen waiting for input, with an invitation to accept and
// with one that can no longer be accepted.
void addSharedListeningPagesGalleryPage(QWidget *host, ui::UiContext ui);

// The owner devices screen's content in each of its states: loading, empty,
// failed, the list, this computer connecting or unconnected, the sign-in.
void addOwnerDevicesGalleryPage(QWidget *host, ui::UiContext ui);

} // namespace lirva::app::screens::gallery
