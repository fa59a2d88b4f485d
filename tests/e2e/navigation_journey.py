"""A user finds their way round the app and back again, and plays an artist's
top songs.

`walk_back_and_home` opens every entry of the side bar; from each page that
has something to open it opens it and comes back with the page's Back
button, with Esc and with Alt+Left (and Backspace after typing a search),
each time reading the title the page shows; then it reaches home through
the Home entry and through the app's mark. `play_from_artist_top_songs` plays the top songs of
an artist found by search: from a row's Play action, by a click in the
middle of a row and from the heading's play button, each time reading the
title on the mini player (on the now-playing page for the heading); then
Next, pressed as soon as each new song shows, moves on each time.
"""

import subprocess
import time

from e2e import JourneyFailed, wait_until

# What the walk searches for on the search page: an album to open.
SEARCH_TERM = "Low Sun"

# The side bar's entries in the order it shows them, each with the title its
# page shows and what the page offers to open: (how to reach it, the title
# the opened page shows), or None where the page has nothing to open.
MENU = [
    ("Spotify", "Spotify", (("push button", "Morning Commute"), "Morning Commute")),
    ("Listen together", "Listen together", None),
    ("For you", "For you", (("push button", "Night Ferry"), "Night Ferry")),
    ("Now Playing", "Now Playing", None),
    ("Recently Played", "Recently Played", (("push button", "Road Trip"), "Road Trip")),
    ("My Taste", "My Taste", None),
    ("Music Library", "Music Library", (("push button", "Evening Calm"), "Evening Calm")),
    ("Apple Music links", "Apple Music links", None),
    ("All Playlists", "All Playlists", (("push button", "Everything, Slowly"), "Everything, Slowly")),
    ("Top Playlists", "Top Playlists", (("push button", "Today's Top"), "Today's Top")),
    ("Search", "Search", (("push button", SEARCH_TERM), SEARCH_TERM)),
    ("New releases", "New releases", None),
    ("Notifications", "Notifications", (("push button", "Road Trip"), "Road Trip")),
    ("Settings", "Settings", None),
]

# The ways back a user has: the page's own Back button, then the keys.
BACK_WAYS = ["Back", "Escape", "alt+Left"]
# Backspace too where the user typed into the page's text field before: the
# key goes back once the field is covered, it does not edit it.
BACKSPACE_TOO = {"Search"}

HIGHLIGHTS = "HIGHLIGHTS"

# The program acts once on the same link arriving twice within 2,000 ms (as
# links handed over twice by the desktop), and a notification opens its page
# by its link: the walk lets that long pass after such a page showed before
# it opens the same notification again, or the second press is rightly
# ignored. The link was routed before its page showed.
LINK_REPEAT_S = 2.0
OPENS_A_LINK = {"Notifications"}


def _press_node(ui, node, label):
    actions = node.accessible.get_action_iface()
    if actions is None or actions.get_n_actions() == 0:
        raise JourneyFailed(f"{node} has no action a screen reader could do")
    actions.do_action(0)
    ui.acted(label)


def menu_entry(ui, name):
    """The side bar's entry `name`, not a button of the same name on a page:
    the side bar is where its HIGHLIGHTS heading is."""
    return ui.near(("label", HIGHLIGHTS), "push button", name, levels=2)


def open_menu(ui, name):
    _press_node(ui, menu_entry(ui, name), f"menu-{name}")


def shown_titles(ui):
    """The titles the shown page's bar reads: beside its Back button where it
    has one, else the bar's own title, the first text of the window."""
    nodes = ui.nodes()
    backs = ui.matching(nodes, "push button", "Back")
    if backs:
        titles = set()
        container = backs[0].parent
        for _ in range(2):
            ui.read_roles(container.children)
            titles |= {child.name for child in container.children
                       if child.role in ("label", "filler")}
            container = container.parent
        return titles
    labels = ui.matching(nodes, "label", where=bool)
    return {labels[0].name} if labels else set()


def on_page(ui, title):
    """Waits until the shown page's title reads `title`."""
    wait_until(f"the page titled {title!r}", lambda: title in shown_titles(ui))
    ui.settled()


def on_home(ui):
    on_page(ui, "Home")
    ui.gone("push button", "Back")
    # Home's own content, not only its title.
    ui.find("label", "YOUR MUSIC")


def go_back(ui, way):
    if way == "Back":
        ui.press("push button", "Back")
    else:
        ui.keys(way)


def what_it_saw(ui):
    """What the screen reader sees now, for a step back that led nowhere:
    the control that has the keyboard (by its state, and as last
    announced), whether the window is active, the page's titles and each
    Back shown with whether it can be pressed."""
    Atspi = ui.Atspi
    nodes = ui.nodes()
    focused = [node for node in nodes if node.has_state(Atspi.StateType.FOCUSED)]
    ui.read_roles(focused)
    active = [node for node in nodes
              if node.depth == 1 and node.has_state(Atspi.StateType.ACTIVE)]
    backs = ui.matching(nodes, "push button", "Back")
    shown_backs = ", ".join(
        f"{'enabled' if back.has_state(Atspi.StateType.ENABLED) else 'disabled'}"
        f"{', focused' if back.has_state(Atspi.StateType.FOCUSED) else ''}" for back in backs)
    return (f"the keyboard is on {', '.join(map(repr, focused)) or 'nothing'} "
            f"(last announced: {ui.focused()}), the window is "
            f"{'active' if active else 'not active'}, the page reads {shown_titles(ui)}, "
            f"and {len(backs)} Back shown ({shown_backs or 'none'})")


def walk_back_and_home(desktop, ui):
    from journeys import reach_home

    desktop.start_app()
    reach_home(ui)
    on_home(ui)
    ui.shot("home")
    for entry, title, item in MENU:
        open_menu(ui, entry)
        if entry == "Search":
            ui.type_text("text", "Search", SEARCH_TERM)
            ui.choose_tab("Albums")
        on_page(ui, title)
        ui.shot(f"page-{entry}")
        if item is None:
            if title == "Page not found":
                # A page the side bar opens stands on home: Back leads there.
                go_back(ui, "Back")
                on_home(ui)
            continue
        control, opened = item
        shown_at = None
        for way in BACK_WAYS + (["BackSpace"] if entry in BACKSPACE_TOO else []):
            if entry in OPENS_A_LINK and shown_at is not None:
                time.sleep(max(0.0, shown_at + LINK_REPEAT_S - time.monotonic()))
            ui.press(*control)
            on_page(ui, opened)
            shown_at = time.monotonic()
            # Only the announced focus before the key: a walk of the tree
            # here would hold the key back.
            before = ui.focused()
            go_back(ui, way)
            try:
                on_page(ui, title)
            except JourneyFailed as error:
                try:
                    now = what_it_saw(ui)
                except Exception as unread:  # the tree changed under the walk
                    now = f"the tree could not be read ({unread})"
                raise JourneyFailed(f"{way} from {opened!r} (opened on {entry!r}) did not lead "
                                    f"back to {title!r}: the keyboard was last announced on "
                                    f"{before} before the key; now {now}") from error
        ui.shot(f"back-on-{entry}")

    # Home from a page opened from a page: through the entry, then the mark.
    for way in ("entry", "mark"):
        open_menu(ui, "Music Library")
        ui.press("push button", "Road Trip")
        on_page(ui, "Road Trip")
        if way == "entry":
            open_menu(ui, "Home")
        else:
            ui.press("push button", "Lirva")
        on_home(ui)
        ui.shot(f"home-by-{way}")


# -- an artist's top songs ----------------------------------------------------------

ARTIST = "Mira Solenne"
# Its top songs, in the order the page ranks them.
TOP_SONGS = ["Paper Lanterns", "Silver Lanterns", "Harbour Lanterns"]


def _extents(node):
    from gi.repository import Atspi

    return node.accessible.get_extents(Atspi.CoordType.SCREEN)


def _click_middle(desktop, ui, find):
    """A mouse click in the middle of the control `find` gives, as a user
    clicks a row: first the page is scrolled with the wheel until that middle
    shows above the mini player (whose position slider is its top edge)."""
    player_top = _extents(wait_until(
        "the mini player's position slider",
        lambda: ui.find_all("slider", "Now Playing"))[0]).y
    for _ in range(20):
        box = _extents(find())
        middle = (box.x + box.width // 2, box.y + box.height // 2)
        if box.width > 0 and 0 < box.y and middle[1] < player_top:
            subprocess.run(["xdotool", "mousemove", str(middle[0]), str(middle[1]), "click", "1"],
                           env=desktop.env, check=True, timeout=10)
            return
        # One notch of the wheel over the row's list, down or up.
        x = box.x + box.width // 2
        y = min(max(box.y, 0), player_top - 1) if box.y > 0 else player_top // 2
        button = "5" if middle[1] >= player_top else "4"
        subprocess.run(["xdotool", "mousemove", str(x), str(max(y - 20, 1)), "click", button],
                       env=desktop.env, check=True, timeout=10)
        ui.pump(0.3)
    raise JourneyFailed("the row never scrolled into view above the mini player")


def top_song_row(ui, title):
    return ui.find("list item", contains=f"{title}, {ARTIST}")


def play_from_artist_top_songs(desktop, ui):
    from journeys import on_mini_player, on_now_playing_page, reach_home

    desktop.start_app()
    reach_home(ui)
    open_menu(ui, "Search")
    ui.type_text("text", "Search", ARTIST)
    ui.press("page tab", "Artists")
    ui.press("push button", ARTIST)
    on_page(ui, ARTIST)
    ui.find("label", "Top songs")
    top_song_row(ui, TOP_SONGS[2])
    ui.shot("artist")

    # The second top song from its row's Play, as a screen reader plays it.
    ui.press("list item", contains=f"{TOP_SONGS[1]}, {ARTIST}", action="Play")
    on_mini_player(ui, TOP_SONGS[1])
    ui.shot("played-from-row-action")

    # The third by a click in the middle of its row: it plays, and the
    # artist's page stays, under no second one (only the artist's name is a
    # link): one Back returns to the search.
    ui.focus_window()
    _click_middle(desktop, ui, lambda: top_song_row(ui, TOP_SONGS[2]))
    ui.acted("click-middle-of-row")
    on_mini_player(ui, TOP_SONGS[2])
    on_page(ui, ARTIST)
    ui.press("push button", "Back")
    on_page(ui, "Search")
    ui.press("push button", ARTIST)
    on_page(ui, ARTIST)

    # The heading's play button starts the top songs from the first, and
    # opens what plays.
    heading_play = ui.near(("label", "Top songs"), "push button", "Play", levels=1)
    _press_node(ui, heading_play, "play-top-songs-heading")
    on_now_playing_page(ui, TOP_SONGS[0])
    ui.shot("played-from-heading")

    # Next pressed as soon as each new song shows is never swallowed: two
    # presses, two songs on.
    ui.press("push button", "Next song")
    on_now_playing_page(ui, TOP_SONGS[1])
    ui.press("push button", "Next song")
    on_now_playing_page(ui, TOP_SONGS[2])
    ui.shot("next-twice")

    # Each of the three songs reached the service as played.
    wait_until("three plays in the fakes' log",
               lambda: desktop.fakes_log().count("POST /api/songs/recent/add -> 200") >= 3)

    # A library playlist's row plays by keyboard: its songs come as library
    # songs and are resolved as their rows show, so Return on the first row
    # plays it rather than doing nothing.
    open_menu(ui, "Music Library")
    ui.press("push button", "Road Trip")
    on_page(ui, "Road Trip")
    ui.find("list item", contains="Morning Low")
    ui.focus_window()
    ui.tab_to("the first song row of Road Trip",
              lambda node: node.role == "list item" and "Morning Low" in (node.name or ""))
    ui.keys("Return")
    on_mini_player(ui, "Morning Low")
    ui.shot("library-row-played-by-key")
