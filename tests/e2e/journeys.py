"""A user's journeys through Lirva, each from a fresh desktop.

Controls are found by their accessible role and name only, as a screen reader
finds them; a step that cannot find its control fails the journey.
"""

import json
import subprocess
import urllib.parse
from dataclasses import dataclass
from typing import Callable

from e2e import JourneyFailed, wait_until

# The token the fakes accept, as a user pastes it.
FAKE_USER_TOKEN = "fake-user-token"


@dataclass
class Journey:
    run: Callable
    # Whether the fakes put a ready token in the keyring before the start.
    signed_in: bool = True


def dismiss_tour(ui):
    """The first run's navigation tour, ended as a screen reader ends it."""
    tours = ui.find_all("dialog", "Navigation")
    if tours:
        ui.press("dialog", "Navigation")
        ui.gone("dialog", "Navigation")


def reach_home(ui):
    """From whatever a first start shows (intro, sign-in) to the home page."""
    ui.wait_for_app()
    wait_until("the intro, the sign-in or home",
               lambda: ui.find_all("push button", "Skip") or ui.find_all("label", "Home")
               or ui.find_all("push button", "Connect Apple Music"))
    if ui.find_all("push button", "Skip"):
        ui.press("push button", "Skip")
    home_or_login = wait_until(
        "the sign-in or home",
        lambda: ui.find_all("label", "Home") or ui.find_all("push button", "Connect Apple Music"))
    if home_or_login[0].role == "push button":
        sign_in(ui)
    ui.find("label", "Home")
    dismiss_tour(ui)


def sign_in(ui):
    ui.shot("sign-in")
    ui.press("push button", "Connect Apple Music")
    ui.find("dialog", contains="Apple Music")
    ui.type_text("password text", "User token", FAKE_USER_TOKEN)
    ui.shot("token-dialog")
    ui.press("push button", "Connect")
    ui.gone("dialog", contains="Apple Music")


# -- (1) a new user -------------------------------------------------------------


def new_user(desktop, ui):
    desktop.start_app()
    ui.wait_for_app()
    ui.find("push button", "Next")
    ui.shot("intro")
    # Every intro page can be read before the user skips ahead.
    ui.press("push button", "Next")
    ui.find("heading", "Dislike")
    ui.shot("intro-second-page")
    ui.press("push button", "Skip")
    ui.find("push button", "Connect Apple Music")
    sign_in(ui)
    ui.find("label", "Home")
    ui.shot("home-with-tour")
    dismiss_tour(ui)
    ui.find("push button", "Recently Played")
    ui.shot("home")


# -- (2) an album from search, by screen reader and by keyboard ----------------

ALBUM = "Low Sun"
THIRD_TRACK = "Last Light Low"
# After the album's last song the queue starts again from its first.
NEXT_TRACK = "Morning Low"


def now_playing_title(ui, title):
    """The song's title where the mini player and the page show it: outside
    any song list."""
    return ui.find("filler", contains=title)


def is_on(node):
    """Whether a toggle (a rating button) is on, as a screen reader reads it."""
    from gi.repository import Atspi

    states = node.accessible.get_state_set()
    return states.contains(Atspi.StateType.CHECKED) or states.contains(Atspi.StateType.PRESSED)


def liked_on_the_service(desktop, song_id):
    return f"PUT /v1/me/ratings/songs/{song_id} -> 200" in desktop.fakes_log()


def album_from_search(desktop, ui):
    desktop.start_app()
    reach_home(ui)
    ui.press("push button", "Search")
    ui.type_text("text", "Search", ALBUM)
    ui.press("push button", "Albums")
    ui.press("push button", ALBUM)
    ui.find("list item", contains=THIRD_TRACK)
    ui.shot("album")
    # A screen reader reads a list row by row and plays the row it is on
    # with Return, as a keyboard user does.
    ui.tab_to("the album's songs", lambda node: node.role in ("list", "list item"))
    ui.keys("Down", "Down")
    wait_until("the third song under the focus",
               lambda: (ui.focused() or ui).name.startswith(THIRD_TRACK))
    ui.keys("Return")
    now_playing_title(ui, THIRD_TRACK)
    ui.shot("playing-mini-player")
    ui.press("push button", "Open Now Playing")
    ui.find("push button", "Next song")
    ui.shot("now-playing")
    ui.press("push button", "Next song")
    now_playing_title(ui, NEXT_TRACK)
    ui.shot("skipped")
    ui.press("push button", "Like")
    wait_until("the like on the music service", lambda: liked_on_the_service(desktop, "700000001"))
    wait_until("the like shown as on", lambda: is_on(ui.find("push button", "Like")))
    ui.shot("liked")


def album_from_search_by_keyboard(desktop, ui):
    desktop.start_app()
    reach_home(ui)

    def focus_on(role, name):
        return ui.tab_to(f"[{role}] {name!r}", lambda node: node.role == role and node.name == name)

    focus_on("push button", "Search")
    ui.keys("Return")
    focus_on("text", "Search")
    ui.type_keys(ALBUM)
    ui.keys("Return")
    focus_on("push button", "Albums")
    ui.keys("Return")
    focus_on("push button", ALBUM)
    ui.keys("Return")
    ui.find("list item", contains=THIRD_TRACK)
    ui.tab_to("the album's songs", lambda node: node.role in ("list", "list item"))
    ui.keys("Down", "Down", "Return")
    now_playing_title(ui, THIRD_TRACK)
    ui.shot("playing")
    focus_on("push button", "Open Now Playing")
    ui.keys("Return")
    focus_on("push button", "Next song")
    ui.keys("Return")
    now_playing_title(ui, NEXT_TRACK)
    ui.shot("skipped")
    focus_on("push button", "Like")
    ui.keys("Return")
    wait_until("the like on the music service", lambda: liked_on_the_service(desktop, "700000001"))
    wait_until("the like shown as on", lambda: is_on(ui.find("push button", "Like")))
    ui.shot("liked")


# -- (3) a public playlist of the streaming service, imported and copied ----------

IMPORT_LINK = "https://open.spotify.com/playlist/5qUeUeDImpOrtFakeQueue"
IMPORTED = "Late Night Queue"


def import_and_copy_to_library(desktop, ui):
    desktop.start_app()
    reach_home(ui)
    ui.press("push button", "Spotify")
    ui.type_text("text", "https://open.spotify.com/…", IMPORT_LINK)
    ui.press("push button", "Open")
    # The fakes queue the import and publish its end on the realtime server.
    ui.find("push button", IMPORTED)
    ui.shot("imported")
    ui.press("push button", IMPORTED)
    ui.find("list item", contains="Morning Paper")
    ui.shot("imported-playlist")
    ui.press("push button", "Add to library")
    ui.find("dialog", "Pick the playlist you want to copy")
    ui.shot("copy-picker")
    ui.press("push button", IMPORTED)
    ui.gone("dialog", "Pick the playlist you want to copy")
    wait_until("the new playlist in the music service's library",
               lambda: "POST /v1/me/library/playlists -> 201" in desktop.fakes_log())
    ui.press("push button", "Music Library")
    ui.find("push button", IMPORTED)
    ui.shot("library")


IMPORT_ALBUM_LINK = "https://open.spotify.com/album/1DFixLWuPkv3KT3TnV35m3"
IMPORTED_ALBUM = "Low Sun (Import)"
REFUSED_LINK = "https://open.spotify.com/playlist/0000000000000000000000"
NOT_FOUND = "Couldn\u2019t find this Spotify playlist or album"
LINK_MESSAGE = "Paste a link to a public Spotify playlist or album."


def open_link(desktop, link):
    """A link handed to the running program, as the desktop hands it over."""
    env = dict(desktop.env)
    env["QT_QPA_PLATFORM"] = "xcb"
    subprocess.run([str(desktop.program), link], env=env, timeout=30,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)


def import_other_links(desktop, ui):
    """An album link, a link the fakes refuse and a short link whose songs are
    appended to a library playlist; then the charts."""
    desktop.start_app()
    reach_home(ui)
    ui.press("push button", "Spotify")
    ui.type_text("text", "https://open.spotify.com/\u2026", IMPORT_ALBUM_LINK)
    ui.press("push button", "Open")
    ui.find("push button", IMPORTED_ALBUM)
    ui.shot("imported-album")
    ui.press("push button", IMPORTED_ALBUM)
    # The album's tracks, found in the catalogue by their ISRCs.
    ui.find("list item", contains="Drift Low")
    ui.shot("imported-album-page")

    ui.press("push button", "Spotify")
    ui.type_text("text", "https://open.spotify.com/\u2026", REFUSED_LINK)
    ui.press("push button", "Open")
    ui.find("label", contains=NOT_FOUND)
    ui.shot("refused-link")

    # Typed into the field a short link is refused with the link message; it
    # opens when it arrives as a link for the import page.
    config = json.loads((desktop.scratch / "fake.json").read_text())
    short = f"http://{config['spotifyApi']['domain']}/s/sunday"
    ui.type_text("text", "https://open.spotify.com/\u2026", short)
    ui.press("push button", "Open")
    ui.find("label", LINK_MESSAGE)
    ui.shot("short-link-typed")
    open_link(desktop, "lirvaapp://spotify?" + urllib.parse.urlencode({"id": short}))
    ui.find("push button", "Sunday Drive")
    ui.shot("short-link-opened")

    # Its songs appended to an editable playlist of the library: the picker
    # closes, the library playlist opens and a snack bar counts the songs.
    ui.press("push button", "Sunday Drive")
    ui.find("list item", contains="Morning Low")
    ui.press("push button", "Add to library")
    ui.find("dialog", "Pick the playlist you want to copy")
    ui.press("push button", "Road Trip")
    ui.gone("dialog", "Pick the playlist you want to copy")
    wait_until("the songs added to the library playlist",
               lambda: "POST /v1/me/library/playlists/p.libRoadTrip01/tracks -> 204"
               in desktop.fakes_log())
    ui.find("label", contains=" \u266a")
    # The playlist's page shows the songs just added.
    ui.find("list item", contains="Drift Low")
    ui.shot("appended")

    # The charts: the All tile first, then the chart's playlists.
    ui.press("push button", "Top Playlists")
    ui.find("push button", "All Top Playlists")
    ui.find("push button", "Today's Top")
    ui.shot("charts")


# -- (4) theme and language -----------------------------------------------------


def page_is_dark(ui, label):
    """Whether the page's background, sampled away from any text, is dark."""
    shot = ui.shot(label)
    # The right edge of the content, under the app bar: page background only.
    colour = subprocess.run(
        ["convert", str(shot), "-crop", "1x1+1100+400", "-format", "%[fx:luminance]", "info:"],
        capture_output=True, text=True, check=True).stdout
    return float(colour) < 0.3


def theme_and_language(desktop, ui):
    desktop.start_app()
    reach_home(ui)
    ui.press("push button", "Settings")
    ui.find("label", "LANGUAGE & REGION")
    if page_is_dark(ui, "settings-light"):
        raise JourneyFailed("the app starts dark although the user never chose it")
    ui.press("check box", "Dark mode")
    wait_until("the dark theme", lambda: page_is_dark(ui, "settings-dark"))

    ui.press("push button", "App language")
    ui.press("push button", "DE - Deutsch")
    # The whole app follows at once: the page's own texts and the navigation.
    ui.find("label", "Sprache & Region".upper())
    ui.find("push button", "Einstellungen")
    ui.find("check box", "Dunkelmodus")
    if not page_is_dark(ui, "settings-german"):
        raise JourneyFailed("choosing a language lost the dark theme")


# -- (5) a restart keeps the queue and the ratings -------------------------------


def restart_keeps_queue_and_ratings(desktop, ui):
    desktop.start_app()
    reach_home(ui)
    ui.press("push button", "Search")
    ui.type_text("text", "Search", ALBUM)
    ui.press("push button", "Albums")
    ui.press("push button", ALBUM)
    ui.tab_to("the album's songs", lambda node: node.role in ("list", "list item"))
    ui.keys("Down", "Return")
    now_playing_title(ui, "Drift Low")
    ui.press("push button", "Open Now Playing")
    # The fakes start with this song liked: once the app has read the song's
    # rating, the journey takes that like back first, so that the like it
    # checks is its own.
    wait_until("the song's rating read", lambda: "/v1/me/ratings/songs?ids=" in desktop.fakes_log())
    try:
        wait_until("the like read", lambda: is_on(ui.find("push button", "Like")), bound=5)
        liked = True
    except JourneyFailed:
        liked = False
    if liked:
        ui.press("push button", "Like")
        wait_until("the like taken back", lambda: not is_on(ui.find("push button", "Like")))
    ui.press("push button", "Like")
    wait_until("the like on the music service", lambda: liked_on_the_service(desktop, "700000002"))
    ui.shot("before-restart")

    code = desktop.stop_app()
    if code != 0:
        raise JourneyFailed(f"the program ended with {code} on SIGTERM")
    desktop.start_app()
    reach_home(ui)
    # The song and its queue come back as they were, and so does its like.
    now_playing_title(ui, "Drift Low")
    ui.press("push button", "Open Now Playing")
    ui.find("list item", contains=THIRD_TRACK)
    ui.find("list item", contains="Morning Low")
    wait_until("the like shown again", lambda: is_on(ui.find("push button", "Like")))
    ui.shot("after-restart")


# -- (6) a failing service -------------------------------------------------------


def failing_service(desktop, ui):
    desktop.start_app()
    reach_home(ui)
    ui.press("push button", "Search")

    # A service that answers 500: an error the user can retry, not "no results".
    desktop.fake_faults("/catalog/us/search", "500")
    ui.type_text("text", "Search", "Tide")
    ui.find("label", "Network error.")
    ui.shot("search-error")
    desktop.fake_faults("", None)
    ui.press("push button", "Please try again")
    ui.find("list item", contains="Tide Glass")
    ui.shot("search-retried")

    # A service that hangs: its page waits, and the rest of the app still works.
    desktop.fake_faults("/catalog/us/albums", "hang")
    ui.press("push button", "Albums")
    ui.press("push button", "Tidal Glass")
    ui.shot("album-hangs")
    ui.press("push button", "Settings")
    ui.find("label", "LANGUAGE & REGION")
    ui.shot("settings-while-hanging")
    # The service comes back: the album opens.
    desktop.fake_faults("", None)
    ui.press("push button", "Search")
    ui.press("push button", "Albums")
    ui.press("push button", "Tidal Glass")
    ui.find("list item")
    ui.shot("album-after")


def explore(desktop, ui):
    """Not a journey: signs in and leaves the program up (with --keep)."""
    desktop.start_app()
    reach_home(ui)


JOURNEYS = {
    "explore": Journey(explore),
    "album_from_search": Journey(album_from_search),
    "album_from_search_by_keyboard": Journey(album_from_search_by_keyboard),
    "import_and_copy_to_library": Journey(import_and_copy_to_library),
    "import_other_links": Journey(import_other_links),
    "theme_and_language": Journey(theme_and_language),
    "restart_keeps_queue_and_ratings": Journey(restart_keeps_queue_and_ratings),
    "failing_service": Journey(failing_service),
    "new_user": Journey(new_user, signed_in=False),
}
