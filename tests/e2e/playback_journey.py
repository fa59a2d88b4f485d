"""A listener controls playback from everywhere the desktop offers it: the mini
player's buttons, the position slider (by assistive action and by mouse), the
desktop's media controls (`playerctl`), the keyboard's media keys, and the
output volume on the now-playing page (checked on the sound server).
"""

import shutil
import subprocess

from e2e import JourneyFailed, wait_until

ALBUM = "Low Sun"
FIRST = "Morning Low"
SECOND = "Drift Low"
THIRD = "Last Light Low"


def _run(desktop, *argv):
    return subprocess.run(list(argv), env=desktop.env, capture_output=True, text=True,
                          timeout=10).stdout.strip()


def _playerctl(desktop, *argv):
    return _run(desktop, "playerctl", "--player=lirva", *argv)


def _position(desktop):
    text = _playerctl(desktop, "position")
    return float(text) if text else -1.0


def _sink_volume(desktop):
    """The default sink's volume in percent, as the sound server reports it."""
    words = _run(desktop, "pactl", "get-sink-volume", "@DEFAULT_SINK@").split()
    return next(int(word[:-1]) for word in words if word.endswith("%"))


def _actions(node):
    action = node.accessible.get_action_iface()
    return {action.get_action_name(i): i for i in range(action.get_n_actions())}, action


def _step(node, name, times):
    """Presses the slider's increase or decrease action, as a screen reader does."""
    names, action = _actions(node)
    if name not in names:
        raise JourneyFailed(f"the slider offers no {name} action: {sorted(names)}")
    for _ in range(times):
        action.do_action(names[name])


# What a screen reader calls the position slider of the mini player.
POSITION_SLIDER = "Now Playing"


def _song_slider(ui):
    """The mini player's position slider, named for screen readers after what
    it moves through ("Now Playing")."""
    return wait_until("the position slider",
                      lambda: ui.find_all("slider", POSITION_SLIDER))[0]


def _near(value, target, within):
    return abs(value - target) <= within


def _position_at_rest(desktop, ui):
    """The paused player's position when two reads a moment apart agree
    (in a list, so that 0 s counts as found), else None."""
    first = _position(desktop)
    ui.pump(0.3)
    second = _position(desktop)
    return [second] if second >= 0 and _near(first, second, 0.05) else None


def playback_controls(desktop, ui):
    from journeys import now_playing_title, reach_home

    for program in ("playerctl", "pactl"):
        if shutil.which(program) is None:
            raise JourneyFailed(f"{program} is missing: run scripts/bootstrap")
    desktop.start_app()
    reach_home(ui)
    ui.press("push button", "Search")
    ui.type_text("text", "Search", ALBUM)
    ui.choose_tab("Albums")
    ui.press("push button", ALBUM)
    ui.find("list item", contains=THIRD)
    ui.press("push button", "Play")

    # The desktop's media controls see the song, with its cover and length.
    wait_until("the song on the desktop's media controls",
               lambda: _playerctl(desktop, "status") == "Playing"
               and _playerctl(desktop, "metadata", "title") == FIRST)
    if ALBUM not in _playerctl(desktop, "metadata", "album"):
        raise JourneyFailed("the media controls name no album")
    if not _playerctl(desktop, "metadata", "mpris:artUrl").startswith("http"):
        raise JourneyFailed("the media controls carry no cover address")
    if int(_playerctl(desktop, "metadata", "mpris:length") or 0) <= 0:
        raise JourneyFailed("the media controls carry no length")

    # (1) The mini player, on a page that shows it.
    ui.press("push button", "Recently Played")
    now_playing_title(ui, FIRST)
    ui.shot("mini-player-playing")
    ui.press("push button", "Pause")
    wait_until("paused from the mini player", lambda: _playerctl(desktop, "status") == "Paused")
    ui.find("push button", "Play")
    ui.press("push button", "Next song")
    wait_until("the next song from the mini player",
               lambda: _playerctl(desktop, "metadata", "title") == SECOND)
    now_playing_title(ui, SECOND)

    # (2) The position slider: three assistive steps of five seconds while
    # paused, then a drag to the middle with the mouse.
    slider = _song_slider(ui)
    # The position the media controls report once it is at rest: read at
    # once after Next, a loaded machine could still answer the last song's.
    start = wait_until("the new song's position at rest before the steps",
                       lambda: _position_at_rest(desktop, ui))[0]
    _step(slider, "Increase", 3)
    wait_until("fifteen seconds on by the slider's steps",
               lambda: _near(_position(desktop), start + 15, 0.5))
    from gi.repository import Atspi

    box = slider.accessible.get_extents(Atspi.CoordType.SCREEN)
    length = int(_playerctl(desktop, "metadata", "mpris:length")) / 1_000_000
    middle = box.x + box.width // 2
    y = box.y + box.height // 4
    _run(desktop, "xdotool", "mousemove", str(middle - 60), str(y), "mousedown", "1")
    _run(desktop, "xdotool", "mousemove", str(middle - 30), str(y))
    _run(desktop, "xdotool", "mousemove", str(middle), str(y), "mouseup", "1")
    wait_until("the middle of the song by a drag",
               lambda: _near(_position(desktop), length / 2, length * 0.05))
    ui.shot("mini-player-sought")

    # (3) The desktop's media controls drive the player, and the app follows.
    _playerctl(desktop, "play")
    wait_until("playing from the media controls", lambda: _playerctl(desktop, "status") == "Playing")
    ui.find("push button", "Pause")
    # Next once a second of the song has played: a Next that follows the
    # media controls' Play within about half a second leaves the program
    # paused at the start of the same song.
    played_from = _position(desktop)
    wait_until("a second of the song played", lambda: _position(desktop) >= played_from + 1.0)
    _playerctl(desktop, "next")
    now_playing_title(ui, THIRD)
    _playerctl(desktop, "previous")
    now_playing_title(ui, SECOND)
    _playerctl(desktop, "position", "30")
    wait_until("thirty seconds in from the media controls",
               lambda: _near(_position(desktop), 30, 3))
    _playerctl(desktop, "pause")
    ui.find("push button", "Play")
    ui.shot("media-controls")

    # (4) The keyboard's media keys, in the focused window.
    ui.focus_window()
    ui.keys("XF86AudioPlay")
    wait_until("playing by the media key", lambda: _playerctl(desktop, "status") == "Playing")
    ui.keys("XF86AudioNext")
    now_playing_title(ui, THIRD)
    ui.keys("XF86AudioPrev")
    now_playing_title(ui, SECOND)
    ui.keys("XF86AudioPlay")
    wait_until("paused by the media key", lambda: _playerctl(desktop, "status") == "Paused")
    ui.shot("media-keys")

    # (5) The output volume, on the now-playing page, on the sound server.
    ui.press("push button", "Open Now Playing")
    volume = ui.find("slider", "Volume on this computer")
    before = _sink_volume(desktop)
    _step(volume, "Decrease", 4)
    wait_until("the sink 20 % lower", lambda: _sink_volume(desktop) == before - 20)
    ui.find("label", f"{before - 20}%")
    _run(desktop, "pactl", "set-sink-volume", "@DEFAULT_SINK@", "55%")
    ui.find("label", "55%")
    ui.press("push button", "Mute output")
    wait_until("the sink muted",
               lambda: _run(desktop, "pactl", "get-sink-mute", "@DEFAULT_SINK@") == "Mute: yes")
    ui.find("push button", "Unmute output")
    ui.shot("volume-muted")
    ui.press("push button", "Unmute output")
    wait_until("the sink unmuted",
               lambda: _run(desktop, "pactl", "get-sink-mute", "@DEFAULT_SINK@") == "Mute: no")
