"""A new user hears the catalogue's preview clips: the album played from its
page reaches the sound server as the app's stream, which pauses with the mini
player, the mini player and the now-playing page say that a preview plays,
and the end of a clip moves on to the next song.
"""

import shutil
import subprocess

from e2e import JourneyFailed, wait_until

ALBUM = "Low Sun"
ARTIST = "Harbor Lights"
FIRST = "Morning Low"
SECOND = "Drift Low"


def _run(desktop, *argv):
    return subprocess.run(list(argv), env=desktop.env, capture_output=True, text=True,
                          timeout=10).stdout


def sink_inputs(desktop):
    """The sound server's streams as `pactl list sink-inputs` lists them:
    (application name, corked) each."""
    streams = []
    for line in _run(desktop, "pactl", "list", "sink-inputs").splitlines():
        line = line.strip()
        if line.startswith("Sink Input #"):
            streams.append({"application": None, "corked": None})
        elif streams and line.startswith("Corked:"):
            streams[-1]["corked"] = line.endswith("yes")
        elif streams and line.startswith("application.name = "):
            streams[-1]["application"] = line.split('"')[1]
    return streams


def _app_stream(desktop, corked):
    streams = sink_inputs(desktop)
    return len(streams) == 1 and streams[0]["application"] == "Lirva" \
        and streams[0]["corked"] is corked


def _playerctl(desktop, *argv):
    return _run(desktop, "playerctl", "--player=lirva", *argv).strip()


def hear_a_preview(desktop, ui):
    from journeys import on_mini_player, on_now_playing_page, reach_home

    for program in ("pactl", "playerctl"):
        if shutil.which(program) is None:
            raise JourneyFailed(f"{program} is missing: run scripts/bootstrap")
    desktop.start_app()
    reach_home(ui)
    if sink_inputs(desktop):
        raise JourneyFailed("a stream plays before anything was played")
    ui.press("push button", "Search")
    ui.type_text("text", "Search", ALBUM)
    ui.choose_tab("Albums")
    ui.press("push button", ALBUM)
    ui.find("list item", contains=FIRST)
    ui.press("push button", "Play")

    # Heard: the app's one stream on the sound server, playing. The clips
    # last seconds: paused at once from the desktop's media controls, the
    # first song stays while the mini player and now playing are looked at.
    wait_until("the app's stream playing on the sound server",
               lambda: _app_stream(desktop, corked=False))
    _playerctl(desktop, "pause")
    wait_until("the stream paused from the media controls",
               lambda: _app_stream(desktop, corked=True))
    ui.press("push button", "Recently Played")
    on_mini_player(ui, FIRST)
    ui.near(("push button", "Open Now Playing"), "label", f"Preview · {ARTIST}", levels=3)
    ui.shot("preview-on-mini-player")
    # The clip's length, not the song's three minutes.
    length = int(_playerctl(desktop, "metadata", "mpris:length") or 0) / 1_000_000
    if not 1 <= length <= 35:
        raise JourneyFailed(f"the media controls give the song {length} s, not its clip's length")

    ui.press("push button", "Play")
    wait_until("the stream playing from the mini player",
               lambda: _app_stream(desktop, corked=False))
    ui.press("push button", "Pause")
    wait_until("the stream paused with the mini player", lambda: _app_stream(desktop, corked=True))

    ui.press("push button", "Open Now Playing")
    on_now_playing_page(ui, FIRST)
    ui.find("label", f"Preview · {ARTIST}")
    ui.shot("preview-on-now-playing")

    # The end of the clip moves on to the next song's.
    ui.press("push button", "Play")
    on_now_playing_page(ui, SECOND)
    wait_until("the next clip playing", lambda: _app_stream(desktop, corked=False))
    ui.shot("next-preview")
