"""A user looks after their invitations on the "Listen together" page: a first
load of the invitations that fails shows its error, and its retry shows them
(this computer's own session, as a playback device, hides nothing);
an invitation made from the create sheet (which first refuses a name holding
a web address) is renamed (after a blank name is refused), disabled, restored
and deleted after the confirmation (after a cancelled one); another person's
invitation joined from the page's link field, left, is joined again from its
history card's "Listen" and plays where that person's computer has moved on
to; a track from the playback history of one of the user's invitations plays
here; and Back leads to where the user opened the page from.
"""

import json
import re
import shutil
import urllib.request

from e2e import JourneyFailed, wait_until
from navigation_journey import _press_node
from share_journey import _playerctl_title

# The fake user this program is signed in as.
OWN_USER = "fake-user-5"
# One of the user's invitations, whose session another computer of the user
# hosts (the fakes play it): its playback history has the songs played there,
# with the user's own ratings.
PLAYED = ("trip1", "Road set", ["700000004", "700000005", "700000001"], "1,-1,0")
# The track of that history the user plays here: not the one playing there.
PLAYED_TRACK, PLAYED_ARTIST = "Drift Paper", "Quiet Orchard"
PLAYED_CURRENT = "Morning Paper"
# Another person's invitation, hosted by their computer: (short id, name,
# user, song and its title), then the song that computer moves on to.
HOSTED = ("dusk1", "Dusk set", "fake-user-8", "700000007", "Morning Afterglow")
HOSTED_NEXT, HOSTED_NEXT_TITLE = "700000002", "Drift Low"

# The names the sheets refuse, with the reasons they give, and those they take.
REFUSED_NAME = "Party at example.com"
CONTENT_REASON = "Name cannot contain links or email addresses."
CREATED_NAME = "Friday friends"
LENGTH_REASON = "Name must be 1-64 characters."
RENAMED = "Friday mix"

LINKS_LOAD_ERROR = "Failed to load links: "
PAGE_DESCRIPTION = "Join a friend\u2019s music, share playlists, and control playback together."


def _logged(desktop, pattern):
    return len(re.findall(pattern, desktop.fakes_log()))


def in_dialog(ui, dialog, role, name=None, contains=None):
    """A control of the open dialog (sheet) named `dialog`, not one of the page
    under it with the same name."""
    what = f"[{role}] {name if name is not None else contains!r} in the dialog {dialog!r}"
    return wait_until(what, lambda: ui.below(ui.find_all("dialog", dialog)[0], role, name,
                                             contains))


def press_in_dialog(ui, dialog, role, name):
    _press_node(ui, in_dialog(ui, dialog, role, name), f"press-{name}-in-{dialog}")


# How far up from the text that names a card its controls are: the share
# address of an invitation's card (or a history card's short id) sits in a
# row of the card's content; four steps up is still the card, never the list.
CARD_LEVELS = 4


def _card_key_label(ui, key):
    """The text that tells one card from the others: the share address of the
    invitation `key`, or the short id a history card shows."""
    found = ui.find_all("label", where=lambda name: name == key or name.endswith(f"/share/{key}"))
    return found[0] if found else None


def _on_card_now(ui, key, role, name):
    anchor = _card_key_label(ui, key)
    if anchor is None:
        return None
    container = anchor
    for _ in range(CARD_LEVELS):
        container = container.parent
        found = ui.below(container, role, name)
        if found is not None:
            return found
    return None


def on_card(ui, key, role, name):
    """A control of the card of `key` (an invitation's or a history item's
    short id), as a screen reader user finds the buttons beside what they
    read; never one of another card."""
    return wait_until(f"[{role}] {name!r} on the card of {key!r}",
                      lambda: _on_card_now(ui, key, role, name))


def press_on_card(ui, key, name):
    _press_node(ui, on_card(ui, key, "push button", name), f"press-{name}-on-{key}")


def wait_card_without(ui, key, role, name):
    """Waits until the card of `key` shows no such control."""
    wait_until(f"[{role}] {name!r} gone from the card of {key!r}",
               lambda: _card_key_label(ui, key) is not None
               and _on_card_now(ui, key, role, name) is None)


def _new_card(ui, known):
    """The short id of the one invitation card that is not of `known`."""
    cards = ui.find_all("label", where=lambda name: re.search(r"/share/[A-Za-z0-9_-]+$", name))
    shown = {re.search(r"/share/([A-Za-z0-9_-]+)$", node.name).group(1) for node in cards}
    new = shown - known
    return next(iter(new)) if len(new) == 1 else None


def _public_view(desktop, short_id):
    """The public view of an invitation as the fakes answer it."""
    config = json.loads((desktop.scratch / "fake.json").read_text())
    with urllib.request.urlopen(
            f"http://{config['lirvaApi']['domain']}/api/share/public/{short_id}", timeout=5) as reply:
        return json.loads(reply.read())


def _host_with_ratings(desktop, short_id, name, user, songs, ratings):
    import urllib.parse

    config = json.loads((desktop.scratch / "fake.json").read_text())
    fields = {"link": short_id, "name": name, "user": user, "songs": ",".join(songs),
              "ratings": ratings}
    request = urllib.request.Request(
        f"http://{config['lirvaApi']['domain']}/__shared/host?"
        f"{urllib.parse.urlencode(fields, quote_via=urllib.parse.quote)}", method="POST")
    with urllib.request.urlopen(request, timeout=5) as reply:
        return json.loads(reply.read())


def share_links_page(desktop, ui):
    from journeys import on_mini_player, on_now_playing_page, reach_home
    from navigation_journey import on_page, open_menu

    if shutil.which("playerctl") is None:
        raise JourneyFailed("playerctl is missing: run scripts/bootstrap")
    # Another computer of the user plays one of the user's invitations.
    played_id, played_name, played_songs, played_ratings = PLAYED
    _host_with_ratings(desktop, played_id, played_name, OWN_USER, played_songs, played_ratings)
    desktop.start_app()
    reach_home(ui)
    # Where the user opens the page from, and where Back leads at the end.
    open_menu(ui, "Settings")
    on_page(ui, "Settings")
    ui.find("label", "LANGUAGE & REGION")

    # (6, 1) The first load of the invitations fails: its error and a retry;
    # the service back, the retry shows them and the page its sections.
    desktop.fake_faults("/api/share/links$", "500")
    open_menu(ui, "Listen together")
    ui.find("label", contains=LINKS_LOAD_ERROR)
    wait_until("the failed load of the invitations on the backend",
               lambda: _logged(desktop, r"GET /api/share/links -> 500"))
    ui.shot("links-load-failed")
    if ui.find_all("label", played_name):
        raise JourneyFailed("invitations showed although their load failed")
    desktop.fake_faults("", None)
    ui.press("push button", "Please try again")
    ui.find("label", played_name)
    ui.gone("label", contains=LINKS_LOAD_ERROR)
    wait_until("the retried load on the backend",
               lambda: _logged(desktop, r"GET /api/share/links -> 200"))
    # This computer sits in its own session, as an owner playback device
    # does; that is no session the page stands in the way of: it offers to
    # join and to invite.
    wait_until("this computer registered as a playback device",
               lambda: _logged(desktop, r"owner device registered: user=" + OWN_USER))
    for text in (PAGE_DESCRIPTION, "Start listening together", "Join with an invitation",
                 "Create new invitation", "Your invitations", "1 saved", "History"):
        ui.find("label", text)
    ui.find("text", "Link or code")
    if ui.find_all("label", "Current session"):
        raise JourneyFailed("this computer's own session shows as the page's current session")
    ui.shot("page-sections")

    # (2) A new invitation: the sheet refuses a name holding a web address and
    # says why, then takes a plain one; its card shows.
    created_before = _logged(desktop, r"POST /api/share/links -> 200")
    _press_node(ui, ui.near(("label", "Create new invitation"), "push button", "Create", levels=3),
                "press-create-invitation")
    ui.find("dialog", "Create invitation")
    ui.type_text("text", "Name", REFUSED_NAME)
    press_in_dialog(ui, "Create invitation", "push button", "Create")
    in_dialog(ui, "Create invitation", "label", CONTENT_REASON)
    ui.shot("create-sheet-refuses")
    if _logged(desktop, r"POST /api/share/links -> 200") != created_before:
        raise JourneyFailed("the refused name was sent to the backend")
    ui.type_text("text", "Name", CREATED_NAME)
    press_in_dialog(ui, "Create invitation", "push button", "Create")
    ui.gone("dialog", "Create invitation")
    wait_until("the new invitation on the backend",
               lambda: _logged(desktop, r"POST /api/share/links -> 200") > created_before)
    ui.find("label", CREATED_NAME)
    ui.find("label", "2 saved")
    # The new invitation waits to be used: its card offers to make it active.
    short_id = wait_until("the new invitation's card", lambda: _new_card(ui, {played_id}))
    on_card(ui, short_id, "label", CREATED_NAME)
    on_card(ui, short_id, "push button", "Make active")
    ui.shot("invitation-created")

    # (3) Renamed: a blank name is refused, the new one shows on the card.
    press_on_card(ui, short_id, "Rename")
    ui.find("dialog", "Link name")
    ui.type_text("text", "Name", "   ")
    press_in_dialog(ui, "Link name", "push button", "Done")
    in_dialog(ui, "Link name", "label", LENGTH_REASON)
    ui.shot("rename-sheet-refuses")
    ui.type_text("text", "Name", RENAMED)
    press_in_dialog(ui, "Link name", "push button", "Done")
    ui.gone("dialog", "Link name")
    wait_until("the rename on the backend",
               lambda: _logged(desktop, rf"PUT /api/share/links/{short_id} -> 200"))
    on_card(ui, short_id, "label", RENAMED)
    ui.gone("label", CREATED_NAME)
    ui.shot("invitation-renamed")

    # Disabled, then restored: the card says so each time.
    press_on_card(ui, short_id, "Disable invitation")
    wait_until("the disabling on the backend",
               lambda: _logged(desktop, rf"POST /api/share/links/{short_id}/revoke -> 204"))
    on_card(ui, short_id, "label", "Invitation disabled")
    on_card(ui, short_id, "push button", "Restore")
    wait_card_without(ui, short_id, "push button", "Disable invitation")
    ui.shot("invitation-disabled")
    press_on_card(ui, short_id, "Restore")
    wait_until("the restoring on the backend",
               lambda: _logged(desktop, rf"POST /api/share/links/{short_id}/restore -> 204"))
    on_card(ui, short_id, "push button", "Disable invitation")
    wait_card_without(ui, short_id, "label", "Invitation disabled")
    ui.shot("invitation-restored")

    # Deleted only once confirmed: Cancel keeps it, Delete removes it.
    press_on_card(ui, short_id, "Delete")
    ui.find("dialog", "Delete link?")
    press_in_dialog(ui, "Delete link?", "push button", "Cancel")
    ui.gone("dialog", "Delete link?")
    ui.find("label", RENAMED)
    press_on_card(ui, short_id, "Delete")
    dialog = ui.find("dialog", "Delete link?")
    message = dialog.accessible.get_description() or ""
    if RENAMED not in message:
        raise JourneyFailed(f"the confirmation does not name the invitation: {message!r}")
    ui.shot("delete-confirmation")
    if _logged(desktop, rf"DELETE /api/share/links/{short_id} -> 204"):
        raise JourneyFailed("the invitation was deleted before the user confirmed")
    press_in_dialog(ui, "Delete link?", "push button", "Delete")
    ui.gone("dialog", "Delete link?")
    wait_until("the deletion on the backend",
               lambda: _logged(desktop, rf"DELETE /api/share/links/{short_id} -> 204"))
    wait_until("the invitation's card gone", lambda: _card_key_label(ui, short_id) is None)
    ui.gone("label", RENAMED)
    ui.find("label", "1 saved")
    ui.shot("invitation-deleted")

    # (4) Another person's invitation, joined from the page's link field.
    hosted_id, hosted_name, hosted_user, hosted_song, hosted_title = HOSTED
    desktop.fake_host(hosted_id, hosted_name, hosted_user, songs=[hosted_song])
    join = rf"POST /api/share/links/{hosted_id}/join -> 200"
    ui.type_text("text", "Link or code", f"https://lirva.app/share/{hosted_id}")
    _press_node(ui, ui.near(("text", "Link or code"), "push button", "Listen", levels=4),
                "press-listen-by-link")
    wait_until("the join on the backend", lambda: _logged(desktop, join) == 1)
    ui.find("label", "Current session")
    on_mini_player(ui, hosted_title)
    wait_until("the host's song on the media controls",
               lambda: _playerctl_title(desktop) == hosted_title)
    ui.shot("joined-by-link")
    # Left from the session's card.
    session = desktop.hosted_sessions[hosted_id]
    leave = rf"POST /api/share/sessions/{session}/leave -> 204"
    _press_node(ui, ui.near(("push button", "Sync"), "push button", "Disconnect", levels=3),
                "press-disconnect")
    wait_until("the leave on the backend", lambda: _logged(desktop, leave) == 1)
    ui.find("label", "Start listening together")
    # Meanwhile that computer moves on; the history card's "Listen" joins
    # again, and this computer plays what it plays now.
    desktop.fake_host(hosted_id, hosted_name, hosted_user, songs=[HOSTED_NEXT])
    on_card(ui, hosted_id, "label", hosted_name)
    ui.shot("history-after-leaving")
    press_on_card(ui, hosted_id, "Listen")
    wait_until("the second join on the backend", lambda: _logged(desktop, join) == 2)
    ui.find("label", "Current session")
    on_mini_player(ui, HOSTED_NEXT_TITLE)
    wait_until("the host's new song on the media controls",
               lambda: _playerctl_title(desktop) == HOSTED_NEXT_TITLE)
    ui.shot("reconnected-from-history")
    _press_node(ui, ui.near(("push button", "Sync"), "push button", "Disconnect", levels=3),
                "press-disconnect-again")
    wait_until("the second leave on the backend", lambda: _logged(desktop, leave) == 2)
    ui.find("label", "Start listening together")

    # (5) The playback history of the user's invitation: the tracks played on
    # the other computer, with their ISRC, artist, artwork and the user's
    # ratings; one of them plays here.
    view = _public_view(desktop, played_id)
    track = next((item for item in view.get("history", []) if item.get("name") == PLAYED_TRACK),
                 None)
    if (track is None or not track.get("isrc") or track.get("artistName") != PLAYED_ARTIST
            or not track.get("artworkUrl") or track.get("authorRating") != -1):
        raise JourneyFailed(f"the fakes' public view lacks what the journey needs: {view}")
    press_on_card(ui, played_id, "Playback history")
    ui.find("dialog", "Playback history")
    in_dialog(ui, "Playback history", "label", played_name)
    in_dialog(ui, "Playback history", "push button", PLAYED_CURRENT)
    # The track the other computer plays now is marked.
    in_dialog(ui, "Playback history", "label", "Now playing")
    tile = in_dialog(ui, "Playback history", "push button", PLAYED_TRACK)
    if (tile.accessible.get_description() or "") != PLAYED_ARTIST:
        raise JourneyFailed(f"the track's artist is not read with it: "
                            f"{tile.accessible.get_description()!r}")
    ui.shot("playback-history")
    _press_node(ui, tile, f"press-{PLAYED_TRACK}")
    ui.gone("dialog", "Playback history")
    wait_until("the track looked up by its ISRC",
               lambda: _logged(desktop, rf"isrc[^ ]*{track['isrc']}"))
    on_now_playing_page(ui, PLAYED_TRACK)
    wait_until("the history's track on the media controls",
               lambda: _playerctl_title(desktop) == PLAYED_TRACK)
    ui.shot("history-track-playing")

    # (7) Back: to the page, then to where the user opened it from.
    ui.press("push button", "Back")
    ui.find("label", "Your invitations")
    ui.press("push button", "Back")
    on_page(ui, "Settings")
    ui.find("label", "LANGUAGE & REGION")
    ui.gone("label", "Your invitations")
    ui.shot("back-where-the-user-was")
