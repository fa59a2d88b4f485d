"""A listener reaches shared listening from the player: the mini player's share
button opens the share sheet, "Listen together" makes an invitation that the
backend records and the window confirms as copied, the sheet closes with
Escape, and Now Playing's toolbar opens the same sheet.
"""

from e2e import JourneyFailed, wait_until

ALBUM = "Low Sun"
FIRST = "Morning Low"
INVITE = "Invite someone to listen"


def _share_buttons(ui):
    """The player's share buttons on screen: named by the invitation text, or
    in a session by the session's name and its status."""
    return ui.find_all("push button", where=lambda name: name == INVITE or " · " in name)


def _press_share(ui):
    button = wait_until("the player's share button", lambda: _share_buttons(ui))[0]
    actions = button.accessible.get_action_iface()
    if actions is None or actions.get_n_actions() == 0:
        raise JourneyFailed(f"{button} has no action a screen reader could do")
    actions.do_action(0)
    ui.acted("press-share-button")
    # The sheet's create section names both modes.
    ui.find("push button", "Remote control")


def share_playback(desktop, ui):
    from journeys import now_playing_title, reach_home

    desktop.start_app()
    reach_home(ui)
    ui.press("push button", "Search")
    ui.type_text("text", "Search", ALBUM)
    ui.choose_tab("Albums")
    ui.press("push button", ALBUM)
    ui.press("push button", "Play")
    ui.press("push button", "Recently Played")
    now_playing_title(ui, FIRST)

    # (1) The mini player's button opens the sheet; Escape closes it.
    _press_share(ui)
    ui.shot("share-sheet")
    ui.keys("Escape")
    ui.gone("push button", "Remote control")

    # (2) "Listen together" in the sheet creates an invitation and copies it.
    _press_share(ui)
    created_before = desktop.fakes_log().count("POST /api/share/links -> 200")
    # The sheet's is the last "Listen together" on screen (the side bar's
    # entry comes first).
    ui.press("push button", "Listen together", index=-1)
    wait_until("the new invitation on the backend",
               lambda: desktop.fakes_log().count("POST /api/share/links -> 200") > created_before)
    ui.find(contains="Copied to clipboard")
    ui.gone("push button", "Remote control")
    ui.shot("invitation-copied")

    # (3) Now Playing's toolbar has the button too.
    ui.press("push button", "Now Playing")
    _press_share(ui)
    ui.shot("share-sheet-from-now-playing")
    ui.keys("Escape")
    ui.gone("push button", "Remote control")
