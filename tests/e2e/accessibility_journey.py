"""Journeys of a screen reader's own questions and of the keyboard alone."""

from e2e import ACCESSIBLE, PROPERTIES, JourneyFailed, wait_until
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

