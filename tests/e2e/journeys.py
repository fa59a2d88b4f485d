"""A user's journeys through Lirva, each from a fresh desktop.

Controls are found by their accessible role and name only, as a screen reader
finds them; a step that cannot find its control fails the journey.
"""

import subprocess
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


def open_drawer_entry(ui, name):
    ui.press("push button", name)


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


def page_is_dark(ui, label):
    """Whether the page's background, sampled away from any text, is dark."""
    shot = ui.shot(label)
    # The right edge of the content, under the app bar: page background only.
    colour = subprocess.run(
        ["convert", str(shot), "-crop", "1x1+1100+400", "-format", "%[fx:luminance]", "info:"],
        capture_output=True, text=True, check=True).stdout
    return float(colour) < 0.3


# -- (4) theme and language -----------------------------------------------------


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
    "theme_and_language": Journey(theme_and_language),
    "failing_service": Journey(failing_service),
    "new_user": Journey(new_user, signed_in=False),
}
