"""Two people become family and one steers the other's computer; then one
person with two computers moves playback between them.

The first person opens Family from "Listen together" and invites family: the
dialog shows the one-time link, which they copy. The second person opens the
link from outside: the invitation screen names who invites them to what, and
they accept; the backend records it and their Family lists the first person.
The first person plays an album; the second presses "Control" on the first
person's computer: their panel reads that the audio plays on the playback
device, and their pause pauses the first person's player. Last, the first
person's second computer lists both computers under "My devices", and
choosing the first one makes it the remote of that computer: its panel says
so, the backend logs the connection, and its play resumes the first computer.
"""

import re
import shutil
import subprocess
import urllib.parse
import urllib.request

from e2e import JourneyFailed, wait_until

OWNER = "fake-user-5"
MEMBER = "fake-user-6"
# The name the backend shows for the first person.
OWNER_NAME = "Robin Hale"
# The device ids of the first person's computers: the account's seeded one,
# and a second one of the same account.
FIRST_COMPUTER = "device-of-fake-user-5"
SECOND_COMPUTER = "second-computer-of-fake-user-5"
ALBUM = "Low Sun"
FIRST = "Morning Low"
SECOND = "Drift Low"
# What a remote's panel reads: it steers, the sound is elsewhere.
REMOTE_LINE = "Remote \u00b7 audio on the playback device"
# How long a remote's command may take to reach the playing computer.
CONTROL_BOUND_S = 30.0


def _media(env):
    """The status the desktop's media controls show for the program in the
    session of `env` ("Playing", "Paused", …)."""
    return subprocess.run(["playerctl", "--player=lirva", "status"], env=env,
                          capture_output=True, text=True, timeout=10).stdout.strip()


def _clipboard(desktop):
    return subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=desktop.env,
                          capture_output=True, text=True, timeout=10).stdout.strip()


def _hand_over(desktop, env, link):
    """The link handed to a second start of the program in the session of
    `env`, as that desktop does: the running copy there takes it."""
    subprocess.run([str(desktop.program), link], env=dict(env, QT_QPA_PLATFORM="xcb"),
                   timeout=30, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def _name_on_backend(desktop, user, name):
    """The fakes show `user` to others as `name`, as the backend shows an
    account's display name."""
    import json

    config = json.loads((desktop.scratch / "fake.json").read_text())
    query = urllib.parse.urlencode({"user": user, "name": name}, quote_via=urllib.parse.quote)
    request = urllib.request.Request(
        f"http://{config['lirvaApi']['domain']}/__relationships/name?{query}", method="POST")
    with urllib.request.urlopen(request, timeout=5) as reply:
        if reply.status not in (200, 204):
            raise JourneyFailed(f"the fakes refused the name: {reply.status}")


def _turn_to(ui, process):
    """Looks at the copy of the program that `process` runs and raises its
    window over the others, as a user turns to it: the copies share one
    display, and each step's screenshot should show the one acted on."""
    ui.follow(process)
    windows = subprocess.run(
        ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(process.pid), "--name",
         "^Lirva$"],
        env=ui.desktop.env, capture_output=True, text=True).stdout.split()
    for window in windows:
        subprocess.run(["xdotool", "windowraise", window], env=ui.desktop.env, check=False)


def _logged(desktop, pattern):
    return re.search(pattern, desktop.fakes_log())


def _open_section(ui, section, title):
    """A section of shared listening, from the side bar's "Listen together"
    and the section bar above (or beside) its page; `title` is a text the
    section's page shows."""
    from navigation_journey import open_menu

    # The section bar's sections are page tabs; the side bar names some of
    # the same sections as buttons of its own.
    if not ui.find_all("page tab", section):
        open_menu(ui, "Listen together")
    ui.press("page tab", section)
    ui.find(contains=title)


def _play_album(ui, env):
    """Plays the album from search, as a user starts music."""
    from journeys import now_playing_title

    ui.press("push button", "Search")
    ui.type_text("text", "Search", ALBUM)
    ui.choose_tab("Albums")
    ui.press("push button", ALBUM)
    ui.find("list item", contains=SECOND)
    ui.press("push button", "Play")
    now_playing_title(ui, FIRST)
    wait_until("the first computer playing on its media controls",
               lambda: _media(env) == "Playing")


def family_control(desktop, ui):
    from journeys import reach_home

    for program in ("playerctl", "xclip"):
        if shutil.which(program) is None:
            raise JourneyFailed(f"{program} is missing: run scripts/bootstrap")
    _name_on_backend(desktop, OWNER, OWNER_NAME)
    owner = desktop.start_app()
    _turn_to(ui, owner)
    reach_home(ui)
    member = desktop.start_other_app(MEMBER)
    _turn_to(ui, member)
    reach_home(ui)
    owner_env = desktop.session_env(owner)
    member_env = desktop.session_env(member)

    # The first person invites family: the dialog shows the link to share.
    _turn_to(ui, owner)
    _open_section(ui, "Family", "No family members yet.")
    ui.shot("owner-family-empty")
    ui.press("push button", "Create invitation")
    ui.find(contains="Devices and playback control, plus likes and playlists.")
    ui.shot("owner-invite-family")
    ui.press("push button", "Create link")
    shown = ui.find("label", contains="/invite/")
    link = shown.name.strip()
    token = link.rsplit("/", 1)[-1]
    if not re.fullmatch(r"[A-Za-z0-9_-]+", token):
        raise JourneyFailed(f"the dialog shows no invitation link: {link!r}")
    ui.shot("owner-invitation-ready")
    ui.press("push button", "Copy")
    wait_until("the invitation link on the clipboard", lambda: _clipboard(desktop) == link)
    ui.press("push button", "Done")
    ui.gone("label", contains="/invite/")

    # The second person opens the link: who invites them, to what; accepted.
    _turn_to(ui, member)
    _hand_over(desktop, member_env, f"lirvaapp://invite/{token}")
    ui.find("label", f"{OWNER_NAME} invited you to their family.")
    ui.shot("member-invitation")
    ui.press("push button", "Accept invitation")
    ui.find(contains="You are now family")
    wait_until("the acceptance on the backend",
               lambda: _logged(desktop, r"POST /api/relationship-invites/accept -> 200"))
    ui.shot("member-accepted")
    _open_section(ui, "Family", OWNER_NAME)
    ui.shot("member-family")

    # The first person plays; the second steers the first one's computer.
    _turn_to(ui, owner)
    _play_album(ui, owner_env)
    _turn_to(ui, member)
    # "Control" is offered once the computer is online (the page refreshes
    # the family's devices every 15 s).
    wait_until("the first person's computer offered for control",
               lambda: any(_enabled(node) for node in ui.find_all("push button", "Control")))
    ui.press("push button", "Control")
    wait_until("the controller connection to the family device on the backend",
               lambda: _logged(desktop, r"POST /api/relationships/[^/ ]+/devices/"
                                        rf"{re.escape(FIRST_COMPUTER)}/connect(\?\S*)? -> 200"))
    ui.find("label", "Now Playing")
    ui.shot("member-controls")
    ui.press("push button", "Back")
    ui.find("label", REMOTE_LINE)
    ui.find(contains="Controlling")
    ui.shot("member-remote-panel")
    ui.press("push button", "Pause")
    wait_until("the first computer paused by the family member",
               lambda: _media(owner_env) == "Paused", CONTROL_BOUND_S)
    _turn_to(ui, owner)
    _player_button(ui, "Play")
    ui.shot("owner-paused-by-family")

    # The first person's second computer lists both and steers the first.
    second = desktop.start_other_app(OWNER, name="second-computer", device=SECOND_COMPUTER)
    _turn_to(ui, second)
    reach_home(ui)
    _open_section(ui, "Devices", "My devices")
    # The other computer can be chosen once the list shows it online.
    other = wait_until("both computers of the account listed, the other one online",
                       lambda: _other_computers(ui, online=True))
    if len(other) != 1:
        raise JourneyFailed(f"{len(other)} other computers listed, not one: {other}")
    ui.shot("second-computer-devices")
    _choose(ui, other[0])
    wait_until("the second computer's connection to the first on the backend",
               lambda: _logged(desktop, rf"POST /api/share/devices/"
                                        rf"{re.escape(FIRST_COMPUTER)}/connect(\?\S*)? -> 200"))
    wait_until("the first computer marked as the chosen one", lambda: _chosen(ui))
    ui.find("label", REMOTE_LINE)
    ui.shot("second-computer-remote")
    ui.press("push button", "Play")
    wait_until("the first computer playing again from the second",
               lambda: _media(owner_env) == "Playing", CONTROL_BOUND_S)
    _turn_to(ui, owner)
    _player_button(ui, "Pause")
    ui.shot("owner-resumed-by-second-computer")


def _player_button(ui, name):
    """The player's play or pause button, beside its next-song button (on
    the now-playing page, where the first person stays)."""
    return ui.near(("push button", "Next song"), "push button", name, levels=3)


def _enabled(node):
    from gi.repository import Atspi

    return node.accessible.get_state_set().contains(Atspi.StateType.ENABLED)


def _other_computers(ui, online=False):
    """The tiles of "My devices" other than this computer's, once this
    computer's is listed (with `online`, once all of them can be chosen): a
    tile reads the computer's name, its status and, for this computer,
    "This device"; all computers here share one name."""
    nodes = ui.nodes()
    mine = ui.matching(nodes, "push button", where=lambda found: found.endswith(", This device"))
    if len(mine) != 1:
        return None
    name = mine[0].name.split(", ")[0]
    others = ui.matching(nodes, "push button",
                         where=lambda found: found.startswith(name + ", ")
                         and not found.endswith(", This device"))
    if online and not all(_enabled(node) for node in others):
        return None
    return others or None


def _chosen(ui):
    """Whether the other computer's tile reads as the chosen one."""
    from gi.repository import Atspi

    return any(tile.accessible.get_state_set().contains(Atspi.StateType.SELECTED)
               for tile in _other_computers(ui) or [])


def _choose(ui, tile):
    actions = tile.accessible.get_action_iface()
    if actions is None or actions.get_n_actions() == 0:
        raise JourneyFailed(f"{tile} has no action a screen reader could do")
    actions.do_action(0)
    ui.acted(f"choose-{tile.name}")
