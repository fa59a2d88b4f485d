"""Journeys of a screen reader's own questions and of the keyboard alone."""

import time

from e2e import ACCESSIBLE, KEY_FOCUS_BOUND_S, PROPERTIES, JourneyFailed, wait_until
from journeys import ALBUM, reach_home


def ask_everything(ui, nodes):
    """Asks every property of every control in `nodes` at once, as a screen
    reader filling its cache does (Properties.GetAll, of the accessible
    interface and of every interface); answered or refused, each gets an
    answer."""
    calls = [(node.address[0], node.address[1], PROPERTIES, "GetAll", "s", (interface,))
             for node in nodes for interface in (ACCESSIBLE, "")]
    return ui.bus.call_all(calls)


def screen_reader_asks_everything(desktop, ui):
    desktop.start_app()
    reach_home(ui)
    for page in ("home", "search"):
        if page == "search":
            ui.press("push button", "Search")
            ui.type_text("text", "Search", ALBUM)
            ui.find("push button", ALBUM)
        nodes = ui.nodes()
        answers = ask_everything(ui, nodes)
        if desktop.app.poll() is not None:
            raise JourneyFailed(f"the program ended ({desktop.app.returncode}) when a screen "
                                f"reader asked all properties of the {page} page's controls")
        if len(answers) != 2 * len(nodes):
            raise JourneyFailed(f"{len(answers)} answers to {2 * len(nodes)} questions")
        ui.shot(f"asked-{page}")
    # And the program still answers as before.
    wait_until("the program still answering", lambda: ui.find_all("push button", ALBUM))


def _focus_on(ui, role, name):
    """Tabs to the control once it shows."""
    ui.find(role, name)
    return ui.tab_to(f"[{role}] {name!r}", lambda node: node.role == role and node.name == name)


def _focused_after(ui, what, test):
    """The control the keyboard is on, once it is one that passes `test`."""
    return wait_until(what, lambda: (lambda node: node if node is not None and test(node) else None)(
        ui.focused()))


def keyboard_reaches_everything(desktop, ui):
    """The keyboard alone, as a screen reader follows it: the song under the
    keyboard (not only its list), the mini player's Up next, and the side
    bar's entries one after another with the arrow keys."""
    from journeys import THIRD_TRACK, on_mini_player, on_now_playing_page

    desktop.start_app()
    # Tab ends the first start's tour, the keyboard on the entry it showed.
    reach_home(ui, tour_by_keyboard=True)
    _focus_on(ui, "push button", "Search")
    ui.keys("Return")
    _focus_on(ui, "text", "Search")
    ui.type_keys(ALBUM)
    ui.keys("Return")
    _focus_on(ui, "page tab", "Albums")
    ui.keys("Return")
    _focus_on(ui, "push button", ALBUM)
    ui.keys("Return")
    ui.find("list item", contains=THIRD_TRACK)
    # Back (Escape) lands on the tile the album was opened from, not nowhere.
    ui.keys("Escape")
    _focused_after(ui, "the keyboard back on the album's tile",
                   lambda node: node.role == "push button" and node.name == ALBUM)
    ui.shot("back-on-the-tile")
    ui.keys("Return")
    ui.find("list item", contains=THIRD_TRACK)
    ui.tab_to("the album's songs", lambda node: node.role in ("list", "list item"))
    # A screen reader says the row the keyboard is on, not just "list".
    _focused_after(ui, "the song under the keyboard", lambda node: node.role == "list item")
    ui.keys("Down", "Down")
    _focused_after(ui, "the third song under the keyboard",
                   lambda node: node.role == "list item" and node.name.startswith(THIRD_TRACK))
    ui.keys("Return")
    on_mini_player(ui, THIRD_TRACK)
    ui.shot("playing")

    # The mini player's title and artist, which a click opens now playing
    # from, are a button the keyboard stops on; Return opens it.
    ui.tab_to("the mini player's song", lambda node: node.role == "push button"
              and node.name.startswith(THIRD_TRACK + " "))
    ui.keys("Return")
    on_now_playing_page(ui, THIRD_TRACK)
    ui.shot("song-opened")
    ui.keys("Escape")
    on_mini_player(ui, THIRD_TRACK)

    # The wide mini player's Up next is a button of its own.
    _focus_on(ui, "push button", "Up next")
    ui.keys("Return")
    on_now_playing_page(ui, THIRD_TRACK)
    ui.shot("up-next-opened")

    # In the side bar, Down moves the keyboard to the next entry.
    entry = _focus_on(ui, "push button", "Search")
    ui.keys("Down")
    after = _focused_after(ui, "the keyboard on the entry after Search",
                           lambda node: node.name != entry.name)
    if after.role != "push button" or not after.name:
        raise JourneyFailed(f"Down in the side bar went to {after!r}, not to the next entry")
    ui.keys("Up")
    _focused_after(ui, "the keyboard back on Search", lambda node: node.name == "Search")
    ui.shot("side-bar-by-arrows")


# Home's bar and shortcuts, in the order a reader meets them.
HOME_HEADER = ["Notifications", "Settings"]
HOME_SHORTCUTS = ["My Taste", "Recently Played", "Music Library", "Top Playlists",
                  "Listen together", "Search"]


def _tab(ui):
    """One press of Tab; the control the keyboard is on after it."""
    changes = ui.focus_changes
    ui.keys("Tab", step=False)
    deadline = time.monotonic() + KEY_FOCUS_BOUND_S
    while ui.focus_changes == changes and time.monotonic() < deadline:
        ui.pump(0.05)
    return ui.focused()


def _place(node):
    """Where a control is on the screen: its left and top edges."""
    from gi.repository import Atspi

    box = node.accessible.get_extents(Atspi.CoordType.SCREEN)
    return box.x, box.y


def home_in_reading_order(desktop, ui):
    """Tab from the side bar through home: the page's bar, the shortcuts,
    then each shelf's title and its tiles, left to right and top to bottom
    as the page shows them (the tiles made when their shelf loaded came
    after everything else), every stop named; then round to the side bar."""
    desktop.start_app()
    reach_home(ui)
    # The last shelf's title: the recommendations have loaded.
    ui.find("push button", "Play: More like Harbor Lights")
    # The page's title scrolls with it: places are read against it.
    title = ui.find("label", "Home")
    ui.shot("home")
    _focus_on(ui, "slider", "Resize navigation sidebar")
    heard = []
    for _ in range(80):
        node = _tab(ui)
        if node is None:
            raise JourneyFailed(f"the keyboard went nowhere after {heard[-1:]!r}")
        if node.role == "push button" and node.name == "Lirva":
            break
        if not node.name:
            raise JourneyFailed(f"a [{node.role}] without a name took the keyboard after "
                                f"{heard[-1][0] if heard else 'the side bar'!r}")
        (x, y), (_, top) = _place(node), _place(title)
        heard.append((node.name, x, y - top))
    else:
        raise JourneyFailed(f"80 presses of Tab never came back to the side bar: {heard!r}")
    ui.shot("round-to-the-side-bar")
    names = [name for name, _, _ in heard]
    start = HOME_HEADER + HOME_SHORTCUTS
    if names[:len(start)] != start:
        raise JourneyFailed(f"Tab read home's bar and shortcuts as {names[:len(start)]!r}, "
                            f"not {start!r}")
    if sum(name.startswith("Play: ") for name in names) < 2:
        raise JourneyFailed(f"Tab never reached home's shelves: {names!r}")
    page = heard[len(HOME_HEADER):]
    for (before, bx, by), (after, ax, ay) in zip(page, page[1:]):
        if not (ay > by or (ay == by and ax > bx)):
            raise JourneyFailed(f"Tab went from {before!r} ({bx}, {by}) to {after!r} ({ax}, {ay}): "
                                f"not the next in reading order")
