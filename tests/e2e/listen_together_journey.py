"""Two people listen together, each on their own copy of the program: the
first plays an album and makes an invitation from the player's share button;
the second pastes the invitation's link into their share sheet and chooses
"Listen": their player plays the first person's song, follows it to the next
one and reads "Synchronized"; switched to "Remote", their pause pauses the
first person's player. Meanwhile the follower's position error against the
host is measured from both players' media controls.
"""

import re
import shutil
import statistics
import subprocess
import time
from concurrent.futures import ThreadPoolExecutor
from datetime import datetime, timezone

from e2e import JourneyFailed, wait_until

ALBUM = "Low Sun"
FIRST = "Morning Low"
SECOND = "Drift Low"
INVITE = "Invite someone to listen"
HOST_USER = "fake-user-5"
GUEST_USER = "fake-user-6"
# How long both players are sampled, once a second, while both play.
SAMPLE_SECONDS = 60
# How long the guest may take to play what the host plays.
FOLLOW_BOUND_S = 20.0
# What the follower's panel reads once it plays in step with the host.
SYNCHRONIZED = "Synchronized"


def _media(env, *argv):
    """The desktop's media controls of the program in the session of `env`."""
    return subprocess.run(["playerctl", "--player=lirva", *argv], env=env, capture_output=True,
                          text=True, timeout=10).stdout.strip()


def _press_share(ui, marker):
    """The player's share button, named by the invitation text or, in a
    session, by the session's name and status; the sheet shows `marker`."""
    button = wait_until(
        "the player's share button",
        lambda: ui.find_all("push button",
                            where=lambda name: name == INVITE or " \u00b7 " in name)[0])
    actions = button.accessible.get_action_iface()
    if actions is None or actions.get_n_actions() == 0:
        raise JourneyFailed(f"{button} has no action a screen reader could do")
    actions.do_action(0)
    ui.acted("press-share-button")
    return ui.find(*marker)


def _clipboard(desktop):
    """The text the session's clipboard holds, as a paste would take it."""
    return subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=desktop.env,
                          capture_output=True, text=True, timeout=10).stdout


def _paste_link(ui, text):
    """The copied invitation put into the join card's field, as a screen reader's entry does."""
    field = wait_until(
        "the join card's link field",
        lambda: ui.find_all("text", where=lambda name: name.endswith("/share/abc123"))[0])
    editable = field.accessible.get_editable_text_iface()
    if editable is None:
        raise JourneyFailed(f"{field} is not an editable text")
    editable.set_text_contents(text)
    ui.acted("paste-link")


def _on_mini_player_soon(ui, title):
    """The song's title on the mini player within a few seconds."""
    return ui.near(("push button", "Open Now Playing"), "label", title, levels=3,
                   bound=FOLLOW_BOUND_S)


def _sample(env):
    """(status, title, position in ms) of one player, or None."""
    text = _media(env, "metadata", "--format", "{{status}}|{{position}}|{{xesam:title}}")
    status, _, rest = text.partition("|")
    position, _, title = rest.partition("|")
    if not position.isdigit():
        return None
    return status, title, int(position) / 1000.0


def _position_errors(host_env, guest_env, seconds):
    """|guest - host| in ms from both players asked at the same moment, once a
    second; samples where the two do not play the same song are skipped."""
    errors = []
    skipped = 0
    with ThreadPoolExecutor(max_workers=2) as pool:
        start = time.monotonic()
        for tick in range(seconds):
            time.sleep(max(0.0, start + tick - time.monotonic()))
            host, guest = pool.map(_sample, (host_env, guest_env))
            if (host is None or guest is None or host[0] != "Playing" or guest[0] != "Playing"
                    or host[1] != guest[1]):
                skipped += 1
                continue
            errors.append(abs(guest[2] - host[2]))
    return errors, skipped


def _percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def _report_errors(desktop, errors, skipped):
    if len(errors) < SAMPLE_SECONDS // 2:
        raise JourneyFailed(f"only {len(errors)} of {SAMPLE_SECONDS} samples had both players "
                            f"on the same song, playing")
    load = open("/proc/loadavg").read().split()[:3]

    def figures(values):
        return (f"p50 {statistics.median(values):.0f} ms, "
                f"p95 {_percentile(values, 0.95):.0f} ms, max {max(values):.0f} ms")

    # After the host's skip the follower lags until a later host snapshot
    # pulls it in: the figures once it is in (from its first sample within
    # 100 ms) say how closely it then follows.
    pulled_in = next((k for k, error in enumerate(errors) if error < 100), None)
    after = (f"; from the {pulled_in + 1}th sample on, {figures(errors[pulled_in:])}"
             if pulled_in is not None else "; never within 100 ms")
    line = (f"follower position error over {len(errors)} samples ({skipped} skipped): "
            f"{figures(errors)}{after}; {datetime.now(timezone.utc):%Y-%m-%d %H:%M} UTC, "
            f"load {' '.join(load)}")
    print(line, flush=True)
    (desktop.scratch / "position-error.txt").write_text(
        line + "\n" + "".join(f"{error:.1f}\n" for error in errors))


def listen_together(desktop, ui):
    from journeys import now_playing_title, reach_home

    for program in ("playerctl", "xclip"):
        if shutil.which(program) is None:
            raise JourneyFailed(f"{program} is missing: run scripts/bootstrap")
    host = desktop.start_app()
    ui.follow(host)
    reach_home(ui)
    guest = desktop.start_other_app(GUEST_USER)
    ui.follow(guest)
    reach_home(ui)
    ui.shot("guest-home")
    host_env = desktop.session_env(host)
    guest_env = desktop.session_env(guest)

    # The host plays the album and makes an invitation that lets the guest
    # steer playback too: a guest's "Remote" is offered on such a link only.
    ui.follow(host)
    ui.press("push button", "Search")
    ui.type_text("text", "Search", ALBUM)
    ui.choose_tab("Albums")
    ui.press("push button", ALBUM)
    ui.find("list item", contains=SECOND)
    ui.press("push button", "Play")
    ui.press("push button", "Recently Played")
    now_playing_title(ui, FIRST)
    wait_until("the host playing on its media controls",
               lambda: _media(host_env, "status") == "Playing")
    _press_share(ui, ("push button", "Remote control"))
    created_before = desktop.fakes_log().count("POST /api/share/links -> 200")
    ui.press("push button", "Remote control", index=-1)
    wait_until("the new invitation on the backend",
               lambda: desktop.fakes_log().count("POST /api/share/links -> 200") > created_before)
    ui.find(contains="Copied to clipboard")
    invitation = wait_until("the invitation on the clipboard",
                            lambda: re.search(r"\S+/share/[A-Za-z0-9_-]+", _clipboard(desktop)))
    # What a person pastes is the whole text the app copied, sentence and all.
    pasted = invitation.string
    short_id = invitation.group(0).rsplit("/", 1)[-1]
    ui.shot("host-invited")

    # The guest pastes the link and listens: the host's song plays there.
    # Nothing plays there yet, so there is no mini player: the share button
    # of the now-playing page.
    ui.follow(guest)
    ui.press("push button", "Now Playing")
    _press_share(ui, ("filler", "Join session"))
    _paste_link(ui, pasted)
    ui.press("push button", "Listen")
    wait_until("the guest's join on the backend",
               lambda: f"POST /api/share/links/{short_id}/join -> 200" in desktop.fakes_log())
    ui.press("push button", "Recently Played")
    _on_mini_player_soon(ui, FIRST)
    wait_until("the host's song on the guest's media controls",
               lambda: _media(guest_env, "metadata", "title") == FIRST, bound=FOLLOW_BOUND_S)
    ui.shot("guest-follows")

    # The host moves on; the guest follows.
    ui.follow(host)
    ui.press("push button", "Next song")
    now_playing_title(ui, SECOND)
    ui.follow(guest)
    _on_mini_player_soon(ui, SECOND)
    wait_until("the host's next song on the guest's media controls",
               lambda: _media(guest_env, "metadata", "title") == SECOND, bound=FOLLOW_BOUND_S)
    ui.shot("guest-follows-next")

    # The guest's panel says the two play in step.
    _press_share(ui, ("label", SYNCHRONIZED))
    ui.shot("guest-synchronized")
    ui.press("push button", "Close")
    ui.gone("label", SYNCHRONIZED)

    # A minute of both playing: the follower's position against the host's.
    errors, skipped = _position_errors(host_env, guest_env, SAMPLE_SECONDS)
    _report_errors(desktop, errors, skipped)

    # The guest becomes a remote and pauses: the host's player pauses.
    _press_share(ui, ("label", SYNCHRONIZED))
    ui.press(None, "Remote")
    ui.find("label", "Remote \u00b7 audio on the playback device")
    ui.shot("guest-remote")
    ui.press("push button", "Close")
    ui.gone("label", SYNCHRONIZED)
    ui.press("push button", "Pause")
    wait_until("the host paused by the guest", lambda: _media(host_env, "status") == "Paused")
    ui.follow(host)
    ui.find("push button", "Play")
    now_playing_title(ui, SECOND)
    ui.shot("host-paused-by-guest")
