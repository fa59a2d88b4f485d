"""A listener joins shared sessions that other people's computers host (the
fakes play those computers): a link whose host is offline says why and opens
nothing; a link opened from outside asks how to join, and "Play here" plays
the host's song on this computer, and its next song when the host moves on;
another person's link while joined asks to switch sessions, and "Disconnect
and retry" leaves the first session and joins the second. And two people on
one machine, each with their own copy of the program, signed in as
themselves.
"""

import re
import shutil
import subprocess

from e2e import JourneyFailed, wait_until

# Each host: the link's short id, its name, the fake user whose computer
# hosts it, and the catalogue song it plays with that song's title.
FIRST = ("evening1", "Evening set", "fake-user-8", "700000004", "Morning Paper")
SECOND = ("late1", "Late set", "fake-user-9", "700000007", "Morning Afterglow")
OFFLINE = ("quiet1", "Quiet set", "fake-user-8")
# The song the first host moves on to.
NEXT_SONG, NEXT_TITLE = "700000005", "Drift Paper"
# What the user reads when the host of a link is not there.
OFFLINE_ERROR = "Connection failed: No session is running"


def _open_share_link(desktop, short_id):
    """The link handed to a second start of the program, as the desktop does:
    the running one takes it over the single-instance socket."""
    from journeys import open_link

    open_link(desktop, f"lirvaapp://share/{short_id}")


def _answer_play_here(ui, link_name):
    """The join prompt names the link; the user chooses to play here."""
    ui.find("label", link_name)
    ui.shot(f"prompt-{link_name}")
    ui.press("push button", "Play here")
    ui.gone("push button", "Play here")


def _playerctl_title(desktop):
    """The title the desktop's media controls show for the program's player."""
    return subprocess.run(["playerctl", "--player=lirva", "metadata", "title"], env=desktop.env,
                          capture_output=True, text=True, timeout=10).stdout.strip()


def _join_logged(desktop, short_id):
    return re.search(rf"POST /api/share/links/{short_id}/join -> 200", desktop.fakes_log())


def _session_of(desktop, short_id):
    """The session id the fakes answered the control request with."""
    return desktop.hosted_sessions[short_id]


def join_shared_session(desktop, ui):
    from journeys import on_mini_player, on_now_playing_page, reach_home

    if shutil.which("playerctl") is None:
        raise JourneyFailed("playerctl is missing: run scripts/bootstrap")
    desktop.start_app()
    reach_home(ui)
    # A link whose host is offline: the reason, and no now-playing page.
    offline_id, offline_name, offline_user = OFFLINE
    desktop.fake_host(offline_id, offline_name, offline_user, online=False)
    _open_share_link(desktop, offline_id)
    _answer_play_here(ui, offline_name)
    ui.find("label", OFFLINE_ERROR)
    ui.shot("offline-host")
    wait_until("the refused join on the backend",
               lambda: re.search(rf"POST /api/share/links/{offline_id}/join -> 409",
                                 desktop.fakes_log()))
    # The refused join left the listener where they were.
    ui.find("label", "Home")
    if ui.find_all("label", "Now Playing"):
        raise JourneyFailed("the now-playing page opened although the join failed")

    short_id, name, user, song, title = FIRST
    desktop.fake_host(short_id, name, user, songs=[song])

    # A link from outside: the prompt, then the host's song here.
    _open_share_link(desktop, short_id)
    _answer_play_here(ui, name)
    wait_until("the join on the backend", lambda: _join_logged(desktop, short_id))
    on_now_playing_page(ui, title)
    ui.shot("following-first-host")
    ui.press("push button", "Back")
    on_mini_player(ui, title)
    ui.shot("mini-player-first-host")
    # The host moves on to its next song: this computer follows.
    desktop.fake_host(short_id, name, user, songs=[NEXT_SONG])
    on_mini_player(ui, NEXT_TITLE)
    wait_until("the player of this computer on the host's next song",
               lambda: _playerctl_title(desktop) == NEXT_TITLE)
    ui.shot("mini-player-host-moved-on")

    # Another person's link while joined: switch sessions.
    second_id, second_name, second_user, second_song, second_title = SECOND
    desktop.fake_host(second_id, second_name, second_user, songs=[second_song])
    _open_share_link(desktop, second_id)
    _answer_play_here(ui, second_name)
    ui.find("dialog", "Switch sessions?")
    ui.find("label", contains=f"You are connected to \u201c{name}\u201d.")
    ui.shot("switch-sessions")
    if _join_logged(desktop, second_id):
        raise JourneyFailed("the second link was joined before the user chose to switch")
    ui.press("push button", "Disconnect and retry")
    ui.gone("dialog", "Switch sessions?")
    first_session = _session_of(desktop, short_id)
    wait_until("the first session left on the backend",
               lambda: re.search(rf"POST /api/share/sessions/{first_session}/leave -> 204",
                                 desktop.fakes_log()))
    wait_until("the second link joined on the backend", lambda: _join_logged(desktop, second_id))
    on_now_playing_page(ui, second_title)
    ui.press("push button", "Back")
    on_mini_player(ui, second_title)
    ui.shot("mini-player-second-host")


# Two people on one machine, each with their own copy of the program.
FIRST_USER = "fake-user-5"
SECOND_USER = "fake-user-6"


def _registrations(desktop):
    """(user, device) of every owner-device registration the fakes logged."""
    return re.findall(r"owner device registered: user=([^,]+), device=([^,]+),",
                      desktop.fakes_log())


def two_apps_two_users(desktop, ui):
    from journeys import reach_home

    first = desktop.start_app()
    ui.follow(first)
    reach_home(ui)
    ui.shot("first-app-home")
    second = desktop.start_other_app(SECOND_USER)
    ui.follow(second)
    reach_home(ui)
    ui.shot("second-app-home")
    # The first copy is still at home beside the second.
    ui.follow(first)
    ui.find("label", "Home")

    # Each computer offered itself as a playback device of its own user.
    for user in (FIRST_USER, SECOND_USER):
        wait_until(f"the owner device of {user} registered",
                   lambda user=user: any(found == user for found, _ in _registrations(desktop)))
    users = {user: device for user, device in _registrations(desktop)}
    if set(users) != {FIRST_USER, SECOND_USER}:
        raise JourneyFailed(f"owner devices registered for {sorted(users)}, "
                            f"not only {FIRST_USER} and {SECOND_USER}")
    if users[FIRST_USER] == users[SECOND_USER]:
        raise JourneyFailed(f"both users registered the same device {users[FIRST_USER]}")
