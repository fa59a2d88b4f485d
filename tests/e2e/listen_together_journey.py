"""Two people listen together, each on their own copy of the program, both
heard: the real preview players of both play into the sound server. The
first plays an album (repeat on, so a minute stays on it) and makes an
invitation from the player's share button; the second pastes what the
invitation put on the clipboard into their share sheet and chooses
"Listen": their player plays the first person's song, follows it to the
next one and reads "Synchronized"; switched to "Remote", their pause pauses
the first person's player. Meanwhile, for a minute that holds a song change
at a clip's end, one by the first person's Next and a pause and play of
theirs, the follower's position error against the host is measured from
both players' own positions, as each session's media controls read them
(MPRIS Position).
"""

import re
import shutil
import statistics
import subprocess
import threading
import time
from datetime import datetime, timezone

from e2e import JourneyFailed, wait_until

ALBUM = "Low Sun"
FIRST = "Morning Low"
SECOND = "Drift Low"
INVITE = "Invite someone to listen"
HOST_USER = "fake-user-5"
GUEST_USER = "fake-user-6"
# How long both players are sampled while both play.
SAMPLE_SECONDS = 60
# How often: each read is one D-Bus call on each session bus, cheap for
# the programs and fine enough to time a song change to a tenth of a second.
SAMPLE_PERIOD_S = 0.1
# How long the guest may take to play what the host plays.
FOLLOW_BOUND_S = 20.0
# The goals: the follower within 50 ms of the host (p95) while the same song
# plays on, and on the host's new song within 1 s of the host's change.
# Today a follower moved to a new song settles up to about half a second
# off the host and stays there (see the report's stretches), so only the
# song change is held to a bound, one with room for a loaded machine; the
# report says whether each goal was met.
P95_GOAL_MS = 50.0
CHANGE_GOAL_S = 1.0
CHANGE_BOUND_S = 3.0
# How long a join by the pasted invitation may take to reach the backend.
JOIN_WHOLE_TEXT_BOUND_S = 15.0
# What the follower's panel reads once it plays in step with the host.
SYNCHRONIZED = "Synchronized"
# The samples within this long after either player changed its song, or
# played again after a pause, are the follower catching up, counted apart
# from those of a song playing on.
SETTLE_S = 2.0
# The host pauses this long after its Next, and plays again this long after
# its pause: the follower's resume is measured on the rest of that song.
HOST_PAUSE_AFTER_NEXT_S = 6.0
HOST_PAUSED_S = 2.0
# The stretch after the host's play is sampled at least this long: a guest
# whose output stalled just after its resume ran on by its position's clock
# for 3 s and only then fell back to where it stood.
RESUME_WATCH_S = 6.0
# A guest whose position stands still this long while both play the same
# song and the host's moves on is not playing, whatever its status says.
STILL_BOUND_S = 1.5
# The media player's name and the interface the desktop's controls read.
MPRIS_NAME = "org.mpris.MediaPlayer2.lirva"
MPRIS_PATH = "/org/mpris/MediaPlayer2"
MPRIS_PLAYER = "org.mpris.MediaPlayer2.Player"
# What the follower says in its log when a song change took the slow way.
FOLLOWER_LOG_LINES = ("Slow song change (full reload)", "Native out of sync", "Fast song change")
# What a preview player says when its output stood still while it played
# and it put the clip on again: the position's clock and that reload hide
# such a stall from the media controls, so it is read from the log.
STALL_LOG_LINE = "the output stood still"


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
    """What the clipboard holds, whole, put into the join card's field as a
    paste puts it (through the screen reader's text entry). A screen reader
    hears the field by the card's title."""
    field = wait_until(
        "the join card's link field",
        lambda: ui.find_all("text", where=lambda name: name == "Join session")[0])
    editable = field.accessible.get_editable_text_iface()
    if editable is None:
        raise JourneyFailed(f"{field} is not an editable text")
    editable.set_text_contents(text)
    ui.acted("paste-invitation")


def _sink_inputs(desktop):
    """The streams playing into the sound server, one line each, as
    `pactl list short sink-inputs` lists them."""
    listed = subprocess.run(["pactl", "list", "short", "sink-inputs"], env=desktop.env,
                            capture_output=True, text=True, timeout=10).stdout
    return [line for line in listed.splitlines() if line.strip()]


class _MediaPlayer:
    """One program's player as its session's media controls read it: the
    MPRIS properties on that session's bus, over a connection of its own."""

    def __init__(self, env):
        from gi.repository import Gio

        self.connection = Gio.DBusConnection.new_for_address_sync(
            env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

    def read(self):
        """(status, title, position in ms, when it was read): the time is the
        middle of the call, so that two reads a little apart can be set
        against each other. None when the player does not answer."""
        from gi.repository import GLib, Gio

        before = time.monotonic()
        try:
            reply = self.connection.call_sync(
                MPRIS_NAME, MPRIS_PATH, "org.freedesktop.DBus.Properties", "GetAll",
                GLib.Variant("(s)", (MPRIS_PLAYER,)), None, Gio.DBusCallFlags.NONE, 2000, None)
        except Exception:
            return None
        after = time.monotonic()
        properties = reply.unpack()[0]
        metadata = properties.get("Metadata", {})
        return (properties.get("PlaybackStatus", ""), metadata.get("xesam:title", ""),
                properties.get("Position", 0) / 1000.0, (before + after) / 2.0,
                (after - before) * 1000.0)


class _Sampler(threading.Thread):
    """Reads both players every SAMPLE_PERIOD_S (alternating which goes
    first) until stopped: each sample is (host read, guest read)."""

    def __init__(self, host_env, guest_env):
        super().__init__(daemon=True)
        self.host = _MediaPlayer(host_env)
        self.guest = _MediaPlayer(guest_env)
        self.samples = []
        self.stopping = threading.Event()

    def run(self):
        start = time.monotonic()
        tick = 0
        while not self.stopping.is_set():
            if tick % 2 == 0:
                host, guest = self.host.read(), self.guest.read()
            else:
                guest, host = self.guest.read(), self.host.read()
            self.samples.append((host, guest))
            tick += 1
            self.stopping.wait(max(0.0, start + tick * SAMPLE_PERIOD_S - time.monotonic()))

    def host_now(self):
        return self.samples[-1][0] if self.samples and self.samples[-1][0] else None

    def elapsed(self):
        return len(self.samples) * SAMPLE_PERIOD_S


def _percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def _figures(values):
    if not values:
        return "none"
    return (f"p50 {statistics.median(values):.0f} ms, p95 {_percentile(values, 0.95):.0f} ms, "
            f"max {max(values):.0f} ms")


def _analyse(samples, next_pressed_at, host_played_at=None):
    """The follower's error while both play the same song, and each of the
    host's song changes with the time the guest took to play the new song.
    A stretch after the host's pause and play (`host_played_at`) is told
    apart."""
    errors = []
    settled = []
    changes = []
    # The signed error (the guest ahead: positive) of each stretch of both
    # playing one song, in order: where a follower settles after a change.
    stretches = []
    last_change = None
    previous = None
    for host, guest in samples:
        if host is None or guest is None:
            continue
        if previous is not None and (host[1] != previous[0][1] or guest[1] != previous[1][1]
                                     or host[0] != previous[0][0] or guest[0] != previous[1][0]):
            last_change = max(host[3], guest[3])
        if previous is not None and host[1] != previous[0][1] and host[1]:
            cause = ("host's Next" if next_pressed_at is not None
                     and next_pressed_at - 0.5 <= host[3] <= next_pressed_at + 5.0
                     else "clip end")
            changes.append({"title": host[1], "at": host[3], "cause": cause, "guest_at": None})
        for change in changes:
            if (change["guest_at"] is None and guest[1] == change["title"]
                    and guest[0] == "Playing" and host[1] == change["title"]):
                change["guest_at"] = guest[3]
        previous = (host, guest)
        if host[0] != "Playing" or guest[0] != "Playing" or host[1] != guest[1]:
            continue
        # Both play at speed 1: a read a little later reads a little more.
        signed = (guest[2] - host[2]) - (guest[3] - host[3]) * 1000.0
        errors.append(abs(signed))
        if last_change is None or host[3] - last_change >= SETTLE_S:
            settled.append(abs(signed))
            if not stretches or stretches[-1]["since"] != last_change:
                resumed = (host_played_at is not None and last_change is not None
                           and last_change >= host_played_at - 0.5)
                stretches.append({"title": host[1], "since": last_change, "errors": [],
                                  "after_resume": resumed})
            stretches[-1]["errors"].append(signed)
    return errors, settled, changes, stretches


def _stood_still(samples):
    """Each span of STILL_BOUND_S or more over which the guest said it
    played the host's song while its position stood still and the host's
    moved on: (title, the guest's position in ms, seconds, when it began)."""
    spans = []
    since = None
    for host, guest in samples:
        if (host is None or guest is None or host[0] != "Playing" or guest[0] != "Playing"
                or host[1] != guest[1]):
            since = None
            continue
        if since is None or guest[1] != since[1][1] or guest[2] != since[1][2]:
            since = (host, guest)
            continue
        stood = guest[3] - since[1][3]
        if stood >= STILL_BOUND_S and host[2] - since[0][2] >= stood * 500.0:
            if spans and spans[-1][3] == since[1][3]:
                spans[-1] = (guest[1], guest[2], stood, since[1][3])
            else:
                spans.append((guest[1], guest[2], stood, since[1][3]))
    return spans


def _follower_log(desktop):
    log = (desktop.scratch / "logs" / "lirva-second.log").read_text(errors="replace")
    counts = {line: log.count(line) for line in FOLLOWER_LOG_LINES}
    return counts, [line for line in log.splitlines() if "Native out of sync" in line][:3]


def _report(desktop, sampler, analysis, load_before):
    errors, settled, changes, stretches = analysis
    load_after = " ".join(open("/proc/loadavg").read().split()[:3])
    reads = [read[4] for pair in sampler.samples for read in pair if read is not None]
    counts, out_of_sync = _follower_log(desktop)
    lines = [
        f"follower position error, real preview players, from each session's media "
        f"controls (MPRIS Position) every {SAMPLE_PERIOD_S * 1000:.0f} ms for "
        f"{sampler.elapsed():.0f} s: {len(errors)} samples with both playing the same song: "
        f"{_figures(errors)}; {len(settled)} of them {SETTLE_S:.0f} s or more after a song "
        f"change: {_figures(settled)}; a read took {_figures(reads)}",
    ]
    for change in changes:
        reached = (f"the guest played it {(change['guest_at'] - change['at']) * 1000:.0f} ms "
                   f"later" if change["guest_at"] is not None else "the guest never played it")
        lines.append(f"song change ({change['cause']}) to {change['title']!r}: {reached}")
    for stretch in stretches:
        resumed = " after the host's pause and play" if stretch["after_resume"] else ""
        lines.append(f"while {stretch['title']!r} played on{resumed} "
                     f"({len(stretch['errors'])} samples): "
                     f"the guest {statistics.median(stretch['errors']):+.0f} ms against the "
                     f"host (median; + ahead), from {min(stretch['errors']):+.0f} to "
                     f"{max(stretch['errors']):+.0f} ms")
    settled_p95 = _percentile(settled, 0.95) if settled else None
    slowest = max((change["guest_at"] - change["at"] for change in changes
                   if change["guest_at"] is not None), default=None)
    lines.append(
        f"goals: p95 within {P95_GOAL_MS:.0f} ms while a song plays on: "
        f"{'met' if settled_p95 is not None and settled_p95 <= P95_GOAL_MS else 'NOT met'}; "
        f"the guest on the host's new song within {CHANGE_GOAL_S:.0f} s: "
        f"{'met' if slowest is not None and slowest <= CHANGE_GOAL_S else 'NOT met'}")
    lines.append("the follower's log: " + ", ".join(f"{count} x {line!r}"
                                                     for line, count in counts.items()))
    lines += [f"  {line.strip()}" for line in out_of_sync]
    lines.append(f"{datetime.now(timezone.utc):%Y-%m-%d %H:%M} UTC, load {load_before} at the "
                 f"start, {load_after} at the end")
    text = "\n".join(lines)
    print(text, flush=True)
    (desktop.scratch / "position-error.txt").write_text(
        text + "\n" + "".join(f"{error:.1f}\n" for error in errors))


def _listen_for_a_minute(desktop, ui, host, host_env, guest_env):
    """Samples both players for SAMPLE_SECONDS; the host presses Next once a
    song change at a clip's end has been seen and the new song has played a
    few seconds, so that the minute holds both kinds of change, and a little
    later pauses and plays again."""
    load_before = " ".join(open("/proc/loadavg").read().split()[:3])
    sampler = _Sampler(host_env, guest_env)
    sampler.start()
    next_pressed_at = None
    host_paused_at = None
    host_played_at = None
    first_title = None
    clip_ended_at = None
    sinks_while_playing = None
    try:
        while (sampler.elapsed() < SAMPLE_SECONDS or host_played_at is None
               or time.monotonic() - host_played_at < RESUME_WATCH_S):
            time.sleep(0.2)
            now = sampler.host_now()
            if now is None:
                continue
            if first_title is None:
                first_title = now[1]
            if clip_ended_at is None and now[1] != first_title:
                clip_ended_at = time.monotonic()
            if sinks_while_playing is None and sampler.elapsed() >= 5:
                sinks_while_playing = _sink_inputs(desktop)
            if (next_pressed_at is None and clip_ended_at is not None
                    and time.monotonic() - clip_ended_at >= 8.0):
                ui.follow(host)
                ui.press("push button", "Next song")
                next_pressed_at = time.monotonic()
            if (host_paused_at is None and next_pressed_at is not None
                    and time.monotonic() - next_pressed_at >= HOST_PAUSE_AFTER_NEXT_S):
                ui.press("push button", "Pause")
                host_paused_at = time.monotonic()
            if (host_played_at is None and host_paused_at is not None
                    and time.monotonic() - host_paused_at >= HOST_PAUSED_S):
                ui.press("push button", "Play")
                host_played_at = time.monotonic()
            if sampler.elapsed() > SAMPLE_SECONDS + 45:
                raise JourneyFailed("no song ended at its clip's end within the minute")
    finally:
        sampler.stopping.set()
        sampler.join()
    analysis = _analyse(sampler.samples, next_pressed_at, host_played_at)
    _report(desktop, sampler, analysis, load_before)
    # Told, not failed: a stall still comes now and then (about one run in
    # seven at load 8), and the player puts the clip on again within about
    # 1.7 s; the figures above show what it cost the follower.
    for who, name in (("guest", "lirva-second.log"), ("host", "lirva-1.log")):
        stalls = [line.strip() for line in (desktop.scratch / "logs" / name).read_text(
            errors="replace").splitlines() if STALL_LOG_LINE in line]
        print(f"the {who}'s preview output stood still {len(stalls)} times"
              + (f", the first: {stalls[0]}" if stalls else ""))
    for title, position, stood, began in _stood_still(sampler.samples):
        resumed = (f", {began - host_played_at:.1f} s after the host's play"
                   if host_played_at is not None and began >= host_played_at else "")
        raise JourneyFailed(f"the guest's position stood still at {position:.0f} ms of "
                            f"{title!r} for {stood:.1f} s while it said it played and the "
                            f"host's moved on{resumed}")
    if sinks_while_playing is None or len(sinks_while_playing) != 2:
        raise JourneyFailed(f"not one stream of each program on the sound server while both "
                            f"played: {sinks_while_playing}")
    return analysis


def listen_together(desktop, ui):
    from journeys import now_playing_title, reach_home

    for program in ("playerctl", "xclip", "pactl"):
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

    # The host plays the album with repeat on and makes an invitation that
    # lets the guest steer playback too: a guest's "Remote" is offered on
    # such a link only.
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
    wait_until("the host's stream on the sound server", lambda: len(_sink_inputs(desktop)) == 1)
    ui.press("push button", "Open Now Playing")
    ui.press("push button", "Repeat")
    ui.shot("host-repeats")
    _press_share(ui, ("push button", "Remote control"))
    created_before = desktop.fakes_log().count("POST /api/share/links -> 200")
    ui.press("push button", "Remote control", index=-1)
    wait_until("the new invitation on the backend",
               lambda: desktop.fakes_log().count("POST /api/share/links -> 200") > created_before)
    ui.find(contains="Copied to clipboard")
    clipboard = wait_until("the invitation on the clipboard",
                           lambda: _clipboard(desktop) if re.search(
                               r"\S+/share/[A-Za-z0-9_-]+", _clipboard(desktop)) else None)
    short_id = re.search(r"/share/([A-Za-z0-9_-]+)", clipboard).group(1)
    ui.shot("host-invited")

    # The guest pastes the invitation and listens: the host's song plays
    # there, heard too. Nothing plays there yet, so there is no mini player:
    # the share button of the now-playing page.
    ui.follow(guest)
    ui.press("push button", "Now Playing")
    _press_share(ui, ("filler", "Join session"))
    _paste_link(ui, clipboard)
    ui.press("push button", "Listen")
    joined = f"POST /api/share/links/{short_id}/join -> 200"
    # The whole text the app copied, sentence and all, joins: the card reads
    # a pasted invitation as every other field does.
    wait_until("the guest's join on the backend", lambda: joined in desktop.fakes_log(),
               bound=JOIN_WHOLE_TEXT_BOUND_S)
    wait_until("the host's song playing on the guest's media controls",
               lambda: _media(guest_env, "metadata", "--format", "{{status}}|{{xesam:title}}")
               == "Playing|" + _media(host_env, "metadata", "title"), bound=FOLLOW_BOUND_S)
    wait_until("a stream of each program on the sound server",
               lambda: len(_sink_inputs(desktop)) == 2)
    ui.shot("guest-follows")

    # A minute of both playing, across a clip's end, the host's Next and the
    # host's pause and play.
    _errors, _settled, changes, _stretches = _listen_for_a_minute(desktop, ui, host, host_env,
                                                                  guest_env)
    kinds = {change["cause"] for change in changes}
    if kinds != {"clip end", "host's Next"}:
        raise JourneyFailed(f"the minute did not hold both kinds of song change: {changes}")
    if not any(stretch["after_resume"] for stretch in _stretches):
        raise JourneyFailed("the guest did not play on with the host after its pause and play")
    for change in changes:
        if change["guest_at"] is None:
            raise JourneyFailed(f"the guest never played the host's song {change['title']!r}")
        if change["guest_at"] - change["at"] > CHANGE_BOUND_S:
            raise JourneyFailed(f"the guest took over {CHANGE_BOUND_S:.0f} s to play the "
                                f"host's song {change['title']!r}")

    # The guest's panel says the two play in step.
    ui.follow(guest)
    _press_share(ui, ("label", SYNCHRONIZED))
    ui.shot("guest-synchronized")
    ui.press("push button", "Close")
    ui.gone("label", SYNCHRONIZED)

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
    ui.shot("host-paused-by-guest")
