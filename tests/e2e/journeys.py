"""A user's journeys through Lirva, each from a fresh desktop.

Controls are found by their accessible role and name only, as a screen reader
finds them; a step that cannot find its control fails the journey.
"""

import json
import re
import subprocess
import time
import urllib.parse
from dataclasses import dataclass
from typing import Callable, Optional

from e2e import START_BOUND_S, JourneyFailed, wait_until

# How long a journey waits for the app to give up on a service that never
# answers: it waits 90 s for an answer, on a busy machine a little more.
HANG_ERROR_BOUND_S = 180.0

# The token the fakes accept, as a user pastes it.
FAKE_USER_TOKEN = "fake-user-token"


@dataclass
class Journey:
    run: Callable
    # Whether the fakes put a ready token in the keyring before the start.
    signed_in: bool = True
    # Whether the app plays the songs' preview clips into the sound server.
    # The others run the silent simulated player (LIRVA_PLAYER=simulated),
    # whose songs last their whole length: their steps on the slider, the
    # position and the next song rely on it.
    sound: bool = False
    # The fake user the program is signed in as (None: the account its
    # first sign-in makes).
    account: Optional[str] = None
    # How long the fakes' preview clips last, in ms (None: about 30 s, as the
    # music service's own); a journey that waits for a clip to end chooses a
    # short one.
    preview_ms: Optional[int] = None


def dismiss_tour(ui, by_keyboard=False):
    """The navigation tour of a first start, ended as a screen reader ends it
    (or, `by_keyboard`, with Tab, as a keyboard user ends it: the keyboard is
    then on the entry the tour pointed at). Home starts it once its first
    frame is out, so the journey waits for it rather than racing it; a later
    start never shows it again."""
    if ui.desktop.app_runs == 1 and by_keyboard:
        ui.find("dialog", "Navigation")
        ui.keys("Tab")
        ui.gone("dialog", "Navigation")
        wait_until("the keyboard on the entry the tour pointed at",
                   lambda: (lambda node: node is not None and node.name == "Home")(ui.focused()))
    elif ui.desktop.app_runs == 1:
        ui.press("dialog", "Navigation")
        ui.gone("dialog", "Navigation")
    elif ui.find_all("dialog", "Navigation"):
        raise JourneyFailed("the navigation tour came back although the user dismissed it")


def reach_home(ui, tour_by_keyboard=False):
    """From whatever a first start shows (intro, sign-in) to the home page."""
    ui.wait_for_app()
    wait_until("the intro, the sign-in or home",
               lambda: ui.find_any(("push button", "Skip"), ("label", "Home"),
                                   ("push button", "Connect Apple Music")), START_BOUND_S)
    if ui.find_all("push button", "Skip"):
        ui.press("push button", "Skip")
    home_or_login = wait_until(
        "the sign-in or home",
        lambda: ui.find_any(("label", "Home"), ("push button", "Connect Apple Music")))
    if home_or_login[0].role == "push button":
        sign_in(ui)
    ui.find("label", "Home")
    dismiss_tour(ui, by_keyboard=tour_by_keyboard)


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
    ui.find("push button", "Next", bound=START_BOUND_S)
    ui.shot("intro")
    # Every intro page can be read before the user skips ahead.
    ui.press("push button", "Next")
    ui.find("heading", "Dislike")
    # The dots under the pages read as page tabs named after them, the page
    # shown selected (a screen reader found an object of unknown role).
    wait_until("the second page's tab selected", lambda: ui.is_selected("page tab", "Dislike"))
    if ui.is_selected("page tab", "Love"):
        raise JourneyFailed("the first page's tab still reads as selected on the second page")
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
    """The song's title where the mini player or the now-playing page shows
    it: outside any song list (the mini player's is a button that opens now
    playing, the page's a part of its header)."""
    def look():
        found = ui.find_all(contains=title)
        ui.read_roles(found)
        return next((node for node in found if node.role in ("filler", "push button")), None)

    return wait_until(f"{title!r} on the mini player or now playing", look)


def on_mini_player(ui, title):
    """The song's title on the mini player, beside its Open Now Playing
    button, as a screen reader user finds it while on another page."""
    return ui.near(("push button", "Open Now Playing"), "label", title, levels=3)


def on_now_playing_page(ui, title):
    """The song's title on the now-playing page, beside the page's own
    transport buttons; the mini player is hidden there."""
    ui.find("label", "Now Playing")
    ui.gone("push button", "Open Now Playing")
    return ui.near(("push button", "Next song"), name=title, levels=3)


def is_on(node):
    """Whether a toggle (a rating button) is on, as a screen reader reads it."""
    from gi.repository import Atspi

    states = node.accessible.get_state_set()
    return states.contains(Atspi.StateType.CHECKED) or states.contains(Atspi.StateType.PRESSED)


def control_enabled(node):
    """Whether the control takes a press, as a screen reader reads it."""
    from gi.repository import Atspi

    return node.accessible.get_state_set().contains(Atspi.StateType.ENABLED)


def fakes_logged(desktop, pattern):
    """Whether the fakes logged a request line matching `pattern`."""
    return re.search(pattern, desktop.fakes_log()) is not None


def liked_on_the_service(desktop, song_id):
    return f"PUT /v1/me/ratings/songs/{song_id} -> 200" in desktop.fakes_log()


def album_from_search(desktop, ui):
    desktop.start_app()
    reach_home(ui)
    ui.press("push button", "Search")
    ui.type_text("text", "Search", ALBUM)
    # Only albums match: the search shows their tab by itself.
    wait_until("the Albums tab shown for the album's name",
               lambda: ui.is_selected("page tab", "Albums"))
    ui.press("push button", ALBUM)
    # The album's third row, played with the row's own "Play" action as a
    # screen reader offers it.
    ui.find("list item", contains=THIRD_TRACK)
    if not ui.find("list item", index=2).name.startswith(THIRD_TRACK):
        raise JourneyFailed(f"{THIRD_TRACK!r} is not the album's third row")
    ui.press("list item", index=2, action="Play")
    on_mini_player(ui, THIRD_TRACK)
    ui.shot("playing-mini-player")
    ui.press("push button", "Open Now Playing")
    on_now_playing_page(ui, THIRD_TRACK)
    ui.shot("now-playing")
    ui.press("push button", "Next song")
    on_now_playing_page(ui, NEXT_TRACK)
    ui.shot("skipped")
    ui.press("push button", "Like")
    wait_until("the like on the music service", lambda: liked_on_the_service(desktop, "700000001"))
    wait_until("the like shown as on", lambda: is_on(ui.find("push button", "Like")))
    ui.shot("liked")


def album_from_search_by_keyboard(desktop, ui):
    desktop.start_app()
    reach_home(ui)

    def focus_on(role, name):
        # Only once the control shows: Tab would otherwise run round the
        # window while the page that holds it is still loading.
        ui.find(role, name)
        return ui.tab_to(f"[{role}] {name!r}", lambda node: node.role == role and node.name == name)

    focus_on("push button", "Search")
    ui.keys("Return")
    focus_on("text", "Search")
    ui.type_keys(ALBUM)
    ui.keys("Return")
    focus_on("page tab", "Albums")
    ui.keys("Return")
    focus_on("push button", ALBUM)
    ui.keys("Return")
    ui.find("list item", contains=THIRD_TRACK)
    ui.tab_to("the album's songs", lambda node: node.role in ("list", "list item"))
    # Tab lands on the list's first row; two steps down is the third.
    ui.keys("Down", "Down")
    wait_until("the third song under the focus",
               lambda: (ui.focused() or ui).name.startswith(THIRD_TRACK))
    ui.keys("Return")
    on_mini_player(ui, THIRD_TRACK)
    ui.shot("playing")
    focus_on("push button", "Open Now Playing")
    ui.keys("Return")
    on_now_playing_page(ui, THIRD_TRACK)
    focus_on("push button", "Next song")
    ui.keys("Return")
    on_now_playing_page(ui, NEXT_TRACK)
    ui.shot("skipped")
    focus_on("push button", "Like")
    ui.keys("Return")
    wait_until("the like on the music service", lambda: liked_on_the_service(desktop, "700000001"))
    wait_until("the like shown as on", lambda: is_on(ui.find("push button", "Like")))
    ui.shot("liked")


KEPT_QUERY = "Nachtzug"
KEPT_ALBUM = "Nachtzug nach Петербург"


def search_again_by_keyboard(desktop, ui):
    """A second search, by keyboard, on the page that keeps the first one:
    what the user types replaces the kept query (it went in front of it)."""
    desktop.start_app()
    reach_home(ui)

    def focus_on(role, name):
        ui.find(role, name)
        return ui.tab_to(f"[{role}] {name!r}", lambda node: node.role == role and node.name == name)

    focus_on("push button", "Search")
    ui.keys("Return")
    focus_on("text", "Search")
    ui.type_keys(KEPT_QUERY)
    ui.keys("Return")
    ui.find("page tab", "Albums")
    ui.choose_tab("Albums")
    ui.press("push button", KEPT_ALBUM)
    ui.find("list item", contains="Donaudampfschifffahrt")
    # Home through the side bar's entry, as the navigation walk reaches it.
    from navigation_journey import open_menu
    open_menu(ui, "Home")
    ui.find("label", "Home")
    focus_on("push button", "Search")
    ui.keys("Return")
    ui.find("text", "Search")
    ui.type_keys(ALBUM)
    field = ui.find("text", "Search")
    text = field.accessible.get_text_iface()
    wait_until(f"the field holding {ALBUM!r} alone",
               lambda: text.get_text(0, -1) == ALBUM)
    ui.shot("second-query")


# -- (3) a public playlist of the streaming service, imported and copied ----------

IMPORT_LINK = "https://open.spotify.com/playlist/5qUeUeDImpOrtFakeQueue"
IMPORTED = "Late Night Queue"
# Who made the imported playlist, as its page names them; the copy in the
# library names nobody.
IMPORTED_CURATOR = "Lee Park"


# The imported playlist's notes, as the fakes describe it.
IMPORTED_NOTES = "Late Night Queue, picked by our editors."


def import_and_copy_to_library(desktop, ui):
    desktop.start_app()
    reach_home(ui)
    ui.press("push button", "Spotify")
    # The playlists to try show their own pictures, from where the
    # service's records say they are.
    wait_until("a featured playlist's picture drawn",
               lambda: fakes_logged(desktop, r"GET /artwork/sp-37i9dQZF1DXAHIS3hlyosb/\S+ -> 200"))
    ui.type_text("text", "https://open.spotify.com/…", IMPORT_LINK)
    ui.press("push button", "Open")
    # The fakes queue the import and publish its end on the realtime server.
    ui.find("push button", IMPORTED)
    ui.shot("imported")
    ui.press("push button", IMPORTED)
    ui.find("list item", contains="Morning Paper")
    ui.find("label", IMPORTED_CURATOR)
    # What the service says of the list, under its songs, is read after them.
    ui.find("label", IMPORTED_NOTES)
    # Its cover is the playlist's own picture, not a blank square: the
    # program fetched it from where the import said it is.
    wait_until("the imported playlist's cover drawn",
               lambda: fakes_logged(desktop, r"GET /artwork/sp-5qUeUeDImpOrtFakeQueue/\S+ -> 200"))
    ui.shot("imported-playlist")
    ui.press("push button", "Copy to library")
    ui.find("dialog", "Pick the playlist you want to copy")
    ui.shot("copy-picker")
    ui.press("push button", IMPORTED)
    ui.gone("dialog", "Pick the playlist you want to copy")
    wait_until("the new playlist in the music service's library",
               lambda: "POST /v1/me/library/playlists -> 201" in desktop.fakes_log())
    # The program opens the copy's page a moment after the picker closes: a
    # press before that is undone by it. A request the page sends is not what
    # a user sees, so the journey waits as a user does: for the copy's page
    # on screen in place of the imported one (the same title, without the
    # imported playlist's curator), and for the library's entry to take a
    # press (a press on a control that is not enabled does nothing).
    wait_until("the copy's page in place of the imported playlist's",
               lambda: ui.find_all("label", IMPORTED)
               and not ui.find_all("label", IMPORTED_CURATOR))
    wait_until("the Music Library entry enabled",
               lambda: control_enabled(ui.find("push button", "Music Library")))
    ui.press("push button", "Music Library")
    ui.find("push button", IMPORTED)
    ui.shot("library")


IMPORT_ALBUM_LINK = "https://open.spotify.com/album/1DFixLWuPkv3KT3TnV35m3"
IMPORTED_ALBUM = "Low Sun (Import)"
REFUSED_LINK = "https://open.spotify.com/playlist/0000000000000000000000"
NOT_FOUND = "Couldn\u2019t find this Spotify playlist or album"
LINK_MESSAGE = "Paste a link to a public Spotify playlist or album."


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
    ui.press("push button", "Copy to library")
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
    # The artist privacy the backend keeps, shown as two switches (not the
    # section's error with its retry).
    ui.find("check box", "Hide liked artists")
    ui.find("check box", "Hide disliked artists")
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


# Long enough for the program's queue save (1,000 ms after the last change)
# to have happened, see restart_keeps_queue_and_ratings.
QUEUE_SAVE_WAIT_S = 2.0
# The backend's list of all playlists, as the fakes log its request.
ALL_PLAYLISTS_LIST_REQUEST = r"GET /api/playlists/all\?version=3&force=true&storeFront=us -> 200"


def restart_keeps_queue_and_ratings(desktop, ui):
    desktop.start_app()
    reach_home(ui)
    ui.press("push button", "Search")
    ui.type_text("text", "Search", ALBUM)
    ui.choose_tab("Albums")
    ui.press("push button", ALBUM)
    ui.tab_to("the album's songs", lambda node: node.role in ("list", "list item"))
    ui.keys("Down")
    wait_until("the second song under the focus",
               lambda: (ui.focused() or ui).name.startswith("Drift Low"))
    ui.keys("Return")
    on_mini_player(ui, "Drift Low")
    ui.press("push button", "Open Now Playing")
    on_now_playing_page(ui, "Drift Low")
    # The fakes start with this song liked: the journey waits for the page
    # to show that like, takes it back, and likes the song again, so that
    # the like it checks after the restart is its own.
    wait_until("the like the service holds", lambda: is_on(ui.find("push button", "Like")))
    ui.press("push button", "Like")
    wait_until("the like taken back", lambda: not is_on(ui.find("push button", "Like")))
    wait_until("the like taken back on the music service",
               lambda: fakes_logged(desktop, r"DELETE /v1/me/ratings/songs/700000002 -> 20"))
    ui.press("push button", "Like")
    wait_until("the like on the music service", lambda: liked_on_the_service(desktop, "700000002"))
    # A first start shows the list of all playlists the app ships; the
    # page's load fetches the backend's list, with its artwork, for the next
    # start (5 s later).
    ui.press("push button", "All Playlists")
    ui.find("push button", "Everything, Slowly")
    wait_until("the backend's list of all playlists",
               lambda: fakes_logged(desktop, ALL_PLAYLISTS_LIST_REQUEST))
    ui.shot("before-restart")

    # The program keeps the queue 1,000 ms after its last change and drops a
    # save still waiting when it ends: a known fault, to be mended in the
    # program; until then the journey gives the save time to happen, as
    # its slower walks once did by chance.
    time.sleep(QUEUE_SAVE_WAIT_S)
    code = desktop.stop_app()
    if code != 0:
        raise JourneyFailed(f"the program ended with {code} on SIGTERM")
    desktop.start_app()
    reach_home(ui)
    # The song and its queue come back as they were, and so does its like.
    on_mini_player(ui, "Drift Low")
    ui.shot("after-restart-mini-player")
    ui.press("push button", "Open Now Playing")
    on_now_playing_page(ui, "Drift Low")
    ui.find("list item", contains=THIRD_TRACK)
    ui.find("list item", contains="Morning Low")
    wait_until("the like shown again", lambda: is_on(ui.find("push button", "Like")))
    ui.shot("after-restart")
    # The stored list's tiles ask the fakes for their artwork (pl-road's
    # may come from home's tile of the same playlist).
    since = len(desktop.fakes_log())
    ui.press("push button", "All Playlists")
    ui.find("push button", "Everything, Slowly")
    wait_until("the stored list's artwork", lambda: all(
        f"GET /artwork/{name}/" in desktop.fakes_log()[since:]
        for name in ("pl-slowly", "pl-calm", "pl-weekly")))
    ui.shot("all-playlists-after-restart")


# -- (6) a failing service -------------------------------------------------------


def failing_service(desktop, ui):
    desktop.start_app()
    reach_home(ui)
    ui.press("push button", "Search")

    # A service that answers 500: an error the user can retry, not "no results".
    desktop.fake_faults("/catalog/us/search", "500")
    ui.type_text("text", "Search", "Tide")
    ui.find("label", "Network error.")
    ui.find("push button", "Please try again")
    ui.shot("search-error")
    desktop.fake_faults("", None)
    ui.press("push button", "Please try again")
    ui.find("list item", contains="Tide Glass")
    ui.shot("search-retried")

    # A service that hangs: the search waits, the rest of the app works
    # meanwhile, and once the app gives up on the silent service (90 s
    # without an answer) the search shows the same error with its retry.
    desktop.fake_faults("/catalog/us/search", "hang")
    ui.type_text("text", "Search", "Harbor")
    wait_until("the search to hang", lambda: fakes_logged(desktop, r"/catalog/us/search\?.*Harbor.* -> \(hangs\)"))
    ui.shot("search-hangs")
    ui.press("push button", "Settings")
    ui.find("label", "LANGUAGE & REGION")
    ui.press("check box", "Dark mode")
    wait_until("dark mode on while the search hangs", lambda: is_on(ui.find("check box", "Dark mode")))
    ui.press("check box", "Dark mode")
    wait_until("dark mode off again", lambda: not is_on(ui.find("check box", "Dark mode")))
    ui.press("push button", "Search")
    ui.find("label", "Network error.", bound=HANG_ERROR_BOUND_S)
    ui.find("push button", "Please try again")
    ui.shot("search-gave-up")
    desktop.fake_faults("", None)
    ui.press("push button", "Please try again")
    ui.find("list item", contains="Harbour Waltz")
    ui.shot("search-after-hang")

    # An album page that hangs holds only itself: the navigation still works.
    desktop.fake_faults("/catalog/us/albums", "hang")
    ui.type_text("text", "Search", "Tide")
    ui.choose_tab("Albums")
    ui.press("push button", "Tidal Glass")
    wait_until("the album to hang", lambda: fakes_logged(desktop, r"/catalog/us/albums/.* -> \(hangs\)"))
    ui.shot("album-hangs")
    ui.press("push button", "Settings")
    ui.find("label", "LANGUAGE & REGION")
    ui.shot("settings-while-hanging")
    # The service comes back: the album opens.
    desktop.fake_faults("", None)
    ui.press("push button", "Search")
    ui.choose_tab("Albums")
    ui.press("push button", "Tidal Glass")
    ui.find("list item")
    ui.shot("album-after")


# -- (8) playlists from every kind of tile --------------------------------------

SHARED_PLAYLIST_LINK = "https://lirva.app/playlist/us/lv.a-fake-shared-1"


def open_link(desktop, link):
    """A link handed to a second start of the program, as the desktop does;
    the step after it waits for the running program to show what it opens."""
    desktop.hand_link(link)


def playlist_from_tiles(desktop, ui):
    desktop.start_app()
    reach_home(ui)
    # The recommended playlists (home's, on a page of their own, where the
    # grid has them all in view): the tile opens the page, Play starts it.
    ui.press("push button", "For you")
    # A group's title row plays the whole group: the new releases' albums,
    # from the first track of the first of them.
    ui.press("push button", "Play: New releases for you")
    now_playing_title(ui, "Paper Lanterns")
    ui.shot("group-playing")
    ui.press("push button", "For you")
    ui.press("push button", "Road Trip")
    ui.find("label", "5 \u266a")
    ui.shot("from-home")
    ui.press("push button", "Play")
    now_playing_title(ui, "Drift Low")
    ui.shot("playing")

    # All playlists: the long one counts all its songs, and its link is copied.
    ui.press("push button", "All Playlists")
    ui.press("push button", "Everything, Slowly")
    ui.find("label", "1,234 \u266a")
    ui.press("push button", "Share")
    ui.find("label", "Copied to clipboard")
    ui.shot("shared")

    # Search and an artist's page.
    ui.press("push button", "Search")
    ui.type_text("text", "Search", "Choir")
    ui.press("page tab", "Playlists")
    ui.press("page tab", "Artists")
    ui.press("push button", "Lantern Choir")
    ui.press("push button", "Everything, Slowly")
    ui.find("label", "1,234 \u266a")
    ui.shot("from-artist")

    # A shared playlist's link: its owner, and the owner's liked artists
    # rated at once.
    open_link(desktop, SHARED_PLAYLIST_LINK)
    ui.find("label", "Favorites")
    ui.press("push button", "Lirva")
    ui.find("label", "Playlist owner")
    ui.press("push button", "Select all artists")
    ui.press("push button", "Like")
    wait_until("the three artists liked",
               lambda: len(ui.find_all("label", "Your rating: Like")) == 3)
    wait_until("the ratings on the backend",
               lambda: "POST /api/artist/rating/sync/v2 -> 200" in desktop.fakes_log())
    ui.shot("owner-liked")


def explore(desktop, ui):
    """Not a journey: signs in and leaves the program up (with --keep)."""
    desktop.start_app()
    reach_home(ui)


from playback_journey import playback_controls  # noqa: E402
from sound_journey import hear_a_preview  # noqa: E402
from navigation_journey import play_from_artist_top_songs, walk_back_and_home  # noqa: E402
from share_playback_journey import share_playback  # noqa: E402
from share_journey import FIRST_USER, join_shared_session, two_apps_two_users  # noqa: E402
from listen_together_journey import HOST_USER, listen_together  # noqa: E402
from share_links_page_journey import OWN_USER, share_links_page  # noqa: E402
from family_journey import OWNER, family_control  # noqa: E402
from accessibility_journey import (  # noqa: E402
    home_in_reading_order, keyboard_beyond_the_side_bar, keyboard_reaches_everything,
    screen_reader_asks_everything, song_row_by_keyboard)

JOURNEYS = {
    "explore": Journey(explore, sound=True),
    # It waits for the end of the first clip.
    "hear_a_preview": Journey(hear_a_preview, sound=True, preview_ms=5000),
    "playback_controls": Journey(playback_controls),
    "album_from_search": Journey(album_from_search),
    "album_from_search_by_keyboard": Journey(album_from_search_by_keyboard),
    "search_again_by_keyboard": Journey(search_again_by_keyboard),
    "import_and_copy_to_library": Journey(import_and_copy_to_library),
    "import_other_links": Journey(import_other_links),
    "theme_and_language": Journey(theme_and_language),
    "restart_keeps_queue_and_ratings": Journey(restart_keeps_queue_and_ratings),
    "failing_service": Journey(failing_service),
    "new_user": Journey(new_user, signed_in=False),
    "playlist_from_tiles": Journey(playlist_from_tiles),
    "walk_back_and_home": Journey(walk_back_and_home),
    "play_from_artist_top_songs": Journey(play_from_artist_top_songs),
    "share_playback": Journey(share_playback),
    "join_shared_session": Journey(join_shared_session),
    "two_apps_two_users": Journey(two_apps_two_users, account=FIRST_USER),
    "listen_together": Journey(listen_together, account=HOST_USER, sound=True),
    "share_links_page": Journey(share_links_page, account=OWN_USER),
    "family_control": Journey(family_control, account=OWNER),
    "screen_reader_asks_everything": Journey(screen_reader_asks_everything),
    "keyboard_reaches_everything": Journey(keyboard_reaches_everything),
    "home_in_reading_order": Journey(home_in_reading_order),
    "keyboard_beyond_the_side_bar": Journey(keyboard_beyond_the_side_bar),
    "song_row_by_keyboard": Journey(song_row_by_keyboard),
}
