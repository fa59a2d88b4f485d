"""Journeys of a screen reader's own questions and of the keyboard alone."""

import time

from e2e import (ACCESSIBLE, INTERACTIVE_ROLES, KEY_FOCUS_BOUND_S, PROPERTIES, JourneyFailed,
                 wait_until)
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
    try:
        return wait_until(what, lambda: (lambda node: node if node is not None and test(node)
                                         else None)(ui.focused()))
    except JourneyFailed as error:
        raise JourneyFailed(f"{error}: the keyboard is on {ui.focused()!r}") from error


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


def _tab_until(ui, what, matches, back=False, limit=80):
    """Tab (Shift+Tab with `back`) until the keyboard is on a control that
    `matches`; fails with every stop heard on the way, and at a stop a
    reader could only call by its role."""
    heard = []
    key = "shift+Tab" if back else "Tab"
    for _ in range(limit):
        changes = ui.focus_changes
        ui.keys(key, step=False)
        deadline = time.monotonic() + KEY_FOCUS_BOUND_S
        while ui.focus_changes == changes and time.monotonic() < deadline:
            ui.pump(0.05)
        node = ui.focused()
        if node is not None and not node.name and node.role in INTERACTIVE_ROLES:
            raise JourneyFailed(f"{key} stopped on a [{node.role}] without a name on the way "
                                f"to {what}, after {heard[-3:]!r}")
        if node is not None and matches(node):
            ui.acted(f"tab-to-{node.name or node.role}")
            return node
        heard.append(repr(node))
    raise JourneyFailed(f"{limit} presses of {key} never reached {what}; heard {heard!r}")


def _tab_to(ui, role, name=None, contains=None, back=False):
    """Tabs to the control once it shows."""
    ui.find(role, name, contains)
    return _tab_until(
        ui, f"[{role}] {name if name is not None else contains!r}",
        lambda node: node.role == role and (name is None or node.name == name)
        and (contains is None or contains in node.name), back=back)


def _keyboard_on(ui, role, name, after):
    """The keyboard on the control (role, name) once `after` was done."""
    return _focused_after(ui, f"the keyboard on [{role}] {name!r} after {after}",
                          lambda node: node.role == role and node.name == name)


# The side bar's entries, top to bottom.
SIDE_BAR = ["Home", "Spotify", "Listen together", "For you", "Now Playing", "Recently Played",
            "My Taste", "Music Library", "Apple Music links", "All Playlists", "Top Playlists",
            "Search", "New releases", "Notifications", "Settings"]


def _side_bar_entries(ui):
    """The side bar's entries by their place on the bus: the buttons where
    its HIGHLIGHTS heading is (a page has buttons of the same names)."""
    from navigation_journey import HIGHLIGHTS

    heading = ui.find("label", HIGHLIGHTS)
    container = heading.parent.parent
    entries = ui.matching(list(container.subtree()), "push button", where=SIDE_BAR.__contains__)
    return {node.address[1]: node.name for node in entries}


def _side_bar(ui, name):
    """Opens the side bar's entry `name` by keyboard: Shift+Tab reaches the
    side bar from a page, Up and Down walk its entries."""
    entries = _side_bar_entries(ui)

    def entry_of(node):
        return entries.get(node.accessible.path) if node is not None else None

    _tab_until(ui, "the side bar", lambda node: entry_of(node) is not None, back=True)
    heard = []
    for _ in range(2 * len(SIDE_BAR)):
        node = ui.focused()
        entry = entry_of(node)
        heard.append(repr(node))
        if entry == name:
            break
        if entry is None:
            raise JourneyFailed(f"the arrows left the side bar: {heard!r}")
        changes = ui.focus_changes
        ui.keys("Down" if SIDE_BAR.index(entry) < SIDE_BAR.index(name) else "Up", step=False)
        deadline = time.monotonic() + KEY_FOCUS_BOUND_S
        while ui.focus_changes == changes and time.monotonic() < deadline:
            ui.pump(0.05)
    else:
        raise JourneyFailed(f"the arrows never reached the side bar's {name!r}: {heard!r}")
    ui.keys("Return")


def keyboard_beyond_the_side_bar(desktop, ui):
    """The keyboard alone past the side bar's pages, with Tab, Shift+Tab, the
    arrows, Return, Space, Escape and Alt+Left: an artist's Info and top
    songs, a playlist's songs, an album's Share and its filter sheet, the
    queue and its share menu, the settings' sections and the filter folded
    out, My Taste's tabs. Every stop is named; a sheet or menu closed with
    Escape gives the keyboard back to its button, and after each way back
    (Escape, Alt+Left, the bar's Back) the keyboard is on the control the
    page was opened from."""
    from journeys import on_mini_player
    from navigation_journey import ARTIST, on_page

    desktop.start_app()
    reach_home(ui, tour_by_keyboard=True)

    # An artist, found by search: its Info and its top songs.
    _side_bar(ui, "Search")
    on_page(ui, "Search")
    _tab_to(ui, "text", "Search")
    ui.type_keys(ARTIST)
    ui.keys("Return")
    _tab_to(ui, "page tab", "Artists")
    ui.keys("Return")
    _tab_to(ui, "push button", ARTIST)
    ui.keys("Return")
    on_page(ui, ARTIST)
    ui.find("label", "Top songs")
    _tab_to(ui, "push button", "Info")
    ui.shot("artist-info")
    # Return plays a row; its other commands (like, dislike, its artist) are
    # its menu (see song_row_by_keyboard), its actions for a reader and its
    # swipe for the mouse.
    row = _tab_until(ui, "a top song", lambda node: node.role == "list item")
    ui.keys("Down")
    second = _focused_after(ui, "the next top song",
                            lambda node: node.role == "list item" and node.name != row.name)
    ui.keys("Return")
    on_mini_player(ui, second.name.split(",")[0])
    ui.shot("artist-top-song-playing")
    ui.keys("Escape")
    on_page(ui, "Search")
    _keyboard_on(ui, "push button", ARTIST, "Back from the artist")
    ui.shot("back-on-the-artist")

    # A playlist from Top Playlists: its songs, and Alt+Left back to its tile.
    _side_bar(ui, "Top Playlists")
    on_page(ui, "Top Playlists")
    _tab_to(ui, "push button", "Today's Top")
    ui.keys("Return")
    on_page(ui, "Today's Top")
    _tab_until(ui, "the playlist's songs", lambda node: node.role == "list item")
    ui.shot("playlist-song")
    ui.keys("alt+Left")
    on_page(ui, "Top Playlists")
    _keyboard_on(ui, "push button", "Today's Top", "Alt+Left from the playlist")

    # An album's bar: Share copies its link and keeps the keyboard; the
    # filter sheet's controls, and Escape back to the button that opened it.
    _side_bar(ui, "Search")
    on_page(ui, "Search")
    _tab_to(ui, "text", "Search")
    ui.type_keys(ALBUM)
    ui.keys("Return")
    _tab_to(ui, "page tab", "Albums")
    ui.keys("Return")
    _tab_to(ui, "push button", ALBUM)
    ui.keys("Return")
    on_page(ui, ALBUM)
    _tab_to(ui, "push button", "Share")
    ui.keys("Return")
    ui.find("label", "Copied to clipboard")
    _keyboard_on(ui, "push button", "Share", "sharing the album")
    ui.shot("album-shared")
    _tab_to(ui, "push button", "Filter", back=True)
    ui.keys("Return")
    # The sheet takes the keyboard (a reader says its name), Tab walks its
    # controls and stays inside it.
    opened = _focused_after(ui, "the keyboard in the filter sheet",
                            lambda node: node.role != "push button" or node.name != "Filter")
    stops = [opened]
    # The release years' slider is two stops, one a thumb: a reader tells
    # them apart by what the slider says of the thumb the keys move.
    thumbs = []
    entries = _side_bar_entries(ui)
    for _ in range(8):
        node = _tab(ui)
        if node is None or not node.name or node.accessible.path in entries:
            raise JourneyFailed(f"Tab in the filter sheet went to {node!r} after {stops!r}")
        stops.append(node)
        if node.role == "slider":
            thumbs.append(node.accessible.get_description())
    print(f"the filter sheet's stops: {stops!r}, the slider's thumbs {thumbs!r}")
    if thumbs != ["From year", "To year"]:
        raise JourneyFailed(f"the release years' thumbs read as {thumbs!r}")
    ui.shot("filter-sheet")
    ui.keys("Escape")
    _keyboard_on(ui, "push button", "Filter", "Escape in the filter sheet")
    ui.keys("Escape")
    on_page(ui, "Search")
    _keyboard_on(ui, "push button", ALBUM, "Back from the album")

    # The queue: Up next on the mini player, its songs by the arrows, and
    # Back to the button.
    _tab_to(ui, "push button", "Up next")
    ui.keys("Return")
    ui.find("label", "Now Playing")
    _tab_until(ui, "a song of the queue", lambda node: node.role == "list item")
    ui.keys("Down")
    ui.shot("queue")
    # Its share button's menu, by the arrows, closed with Escape.
    _tab_to(ui, "push button", "Share", back=True)
    ui.keys("Return")
    item = _focused_after(ui, "the share menu's first item", lambda node: node.role == "menu item")
    ui.keys("Down")
    _focused_after(ui, "the share menu's next item",
                   lambda node: node.role == "menu item" and node.name != item.name)
    ui.shot("queue-share-menu")
    ui.keys("Escape")
    _keyboard_on(ui, "push button", "Share", "Escape in the share menu")
    ui.keys("Escape")
    _keyboard_on(ui, "push button", "Up next", "Back from the queue")

    # Settings: each section by Tab; one opened and closed again.
    _side_bar(ui, "Settings")
    on_page(ui, "Settings")
    sections = [_tab(ui) for _ in range(12)]
    unnamed = [node for node in sections if node is None or not node.name]
    if unnamed:
        raise JourneyFailed(f"Tab in the settings went to unnamed controls: {sections!r}")
    ui.shot("settings-sections")
    # The filter's section folds out on Return, as a reader hears, and its
    # controls follow the row; Return folds it in again.
    from gi.repository import Atspi

    row = _tab_until(ui, "the filter's row", lambda node: node.name == "Filter")

    def folded_out():
        return row.accessible.get_state_set().contains(Atspi.StateType.EXPANDED)

    if folded_out():
        raise JourneyFailed("the settings' filter reads as folded out before Return")
    ui.keys("Return")
    ui.find("label", "Release years")
    wait_until("the filter's row read as folded out", folded_out)
    _tab_until(ui, "the filter's first switch", lambda node: node.role == "check box")
    ui.shot("settings-filter")
    _tab_until(ui, "the filter's row", lambda node: node.name == "Filter", back=True)
    ui.keys("Return")
    wait_until("the filter's row read as folded in", lambda: not folded_out())
    # The page's Back: the keyboard on the side bar's entry it was opened from.
    _tab_to(ui, "push button", "Back", back=True)
    ui.keys("Return")
    on_page(ui, "Search")
    _focused_after(ui, "the keyboard on the side bar's Settings after Back",
                   lambda node: node.accessible.path in _side_bar_entries(ui)
                   and node.name == "Settings")

    # My Taste: its tabs by the arrows.
    _side_bar(ui, "My Taste")
    on_page(ui, "My Taste")
    tab = _tab_until(ui, "My Taste's tabs", lambda node: node.role == "page tab")
    ui.keys("Right")
    other = _focused_after(ui, "the next tab", lambda node: node.role == "page tab"
                           and node.name != tab.name)
    ui.keys("space")
    wait_until(f"the tab {other.name!r} shown", lambda: ui.is_selected("page tab", other.name))
    ui.shot("my-taste-tabs")
    # Escape goes back; the keyboard on the side bar's entry that opened it.
    ui.keys("Escape")
    on_page(ui, "Search")
    _focused_after(ui, "the keyboard on the side bar's My Taste after Escape",
                   lambda node: node.accessible.path in _side_bar_entries(ui)
                   and node.name == "My Taste")



def _menu_item_by_arrows(ui, name, key="Down"):
    """Walks the open menu with `key` until the keyboard is on its item
    `name`; fails with the items heard on the way."""
    heard = []
    for _ in range(12):
        node = ui.focused()
        heard.append(repr(node))
        if node is not None and node.role == "menu item" and node.name == name:
            return node
        changes = ui.focus_changes
        ui.keys(key, step=False)
        deadline = time.monotonic() + KEY_FOCUS_BOUND_S
        while ui.focus_changes == changes and time.monotonic() < deadline:
            ui.pump(0.05)
    raise JourneyFailed(f"{key} in the menu never reached {name!r}: heard {heard!r}")


def song_row_by_keyboard(desktop, ui):
    """A song's commands by the keyboard alone, as the mouse has them on its
    swipe and its artist's name: the Menu key on an album's song opens the
    row's menu, its Love likes the song on the music service; Shift+F10 opens
    it again, its Open artist opens the song's artist; Escape comes back. The
    row then reads its like after its name."""
    from journeys import fakes_logged
    from navigation_journey import on_page

    desktop.start_app()
    reach_home(ui, tour_by_keyboard=True)
    _side_bar(ui, "Search")
    on_page(ui, "Search")
    _tab_to(ui, "text", "Search")
    ui.type_keys(ALBUM)
    ui.keys("Return")
    _tab_to(ui, "page tab", "Albums")
    ui.keys("Return")
    _tab_to(ui, "push button", ALBUM)
    ui.keys("Return")
    on_page(ui, ALBUM)
    row = _tab_until(ui, "a song of the album", lambda node: node.role == "list item")
    artist = row.name.split(", ")[-1]

    ui.keys("Menu")
    first = _focused_after(ui, "the row menu's first item", lambda node: node.role == "menu item")
    if first.name != "Play":
        raise JourneyFailed(f"the row's menu opened on {first!r}, not on its Play")
    ui.shot("row-menu")
    _menu_item_by_arrows(ui, "Love")
    ui.keys("Return")
    wait_until("the like on the music service",
               lambda: fakes_logged(desktop, r"PUT /v1/me/ratings/songs/\S+ -> 20"))
    _focused_after(ui, "the keyboard back on the song after its menu",
                   lambda node: node.role == "list item" and node.name == row.name)
    # A reader hears the like after the song's name, as the heart shows it.
    wait_until("the song read as loved",
               lambda: ui.find("list item", row.name).accessible.get_description()
               == "Your rating: Love")
    ui.shot("liked-by-keyboard")

    ui.keys("shift+F10")
    _focused_after(ui, "the row menu's first item again", lambda node: node.role == "menu item")
    _menu_item_by_arrows(ui, "Open artist", key="Up")
    ui.keys("Return")
    on_page(ui, artist)
    ui.shot("artist-by-keyboard")
    ui.keys("Escape")
    on_page(ui, ALBUM)
