"""A user's desktop around one real Lirva, driven through the accessibility bus.

`Desktop` starts, each in its own scratch folder, what a desktop gives the
program: an X display, a private session bus with the accessibility bus, an
unlocked throw-away keyring, a sound server with a null sink, and the loopback
fakes of every service. `Ui` finds controls by role and name in the program's
accessibility tree, acts on them as a screen reader would, and waits for
states by polling the tree within a bound.
"""

import fcntl
import json
import os
import random
import shutil
import signal
import subprocess
import threading
import time
from pathlib import Path

import a11y_wire
import x_screenshot

# What the suite runs, and the Debian package that provides it.
NEEDED = {
    "Xvfb": "xvfb",
    "dbus-daemon": "dbus",
    "dbus-send": "dbus",
    "gnome-keyring-daemon": "gnome-keyring",
    "pulseaudio": "pulseaudio",
    "/usr/libexec/at-spi-bus-launcher": "at-spi2-core",
    "import": "imagemagick",
    "xdotool": "xdotool",
}

# The roles of controls a user acts on; each needs a name a screen reader
# can say.
INTERACTIVE_ROLES = {
    "push button", "toggle button", "check box", "radio button", "text", "password text",
    "combo box", "slider", "spin button", "list item", "menu item", "page tab", "link",
}

# The X displays the journeys use, far above those of desktops and of
# other programs that pick the first free one; LIRVA_E2E_DISPLAYS ("161-164")
# confines them to a range of one's own on a shared machine.
def _display_numbers():
    wanted = os.environ.get("LIRVA_E2E_DISPLAYS", "")
    first, _, last = wanted.partition("-")
    if first.isdigit() and (last or first).isdigit():
        return range(int(first), int(last or first) + 1)
    return range(200, 1200)


DISPLAY_NUMBERS = _display_numbers()

# The exit status ctest reads as "skipped".
SKIPPED = 77

# Bounds for the waits: a debug build on a busy two-core machine starts in
# seconds and answers a step in less than one; anything slower than these is
# a failure worth reporting. They cost nothing while things go well.
START_BOUND_S = 120.0
STEP_BOUND_S = 60.0
# How long one key may take to move the focus before the journey looks anyway.
KEY_FOCUS_BOUND_S = 10.0
POLL_S = 0.25
# A wait that has lasted this long waits for something slow (the program
# giving up on a service that hangs, a start): it looks less often, each
# look being a walk of the tree.
LONG_WAIT_S = 5.0
LONG_POLL_S = 1.0

# The accessibility bus's interfaces the walks ask, and the path of no object.
ACCESSIBLE = "org.a11y.atspi.Accessible"
PROPERTIES = "org.freedesktop.DBus.Properties"
NULL_PATH = "/org/a11y/atspi/null"


class JourneyFailed(AssertionError):
    pass


def missing_packages():
    """The packages whose programs are absent, for the skip message."""
    missing = set()
    for program, package in NEEDED.items():
        if shutil.which(program) is None and not os.access(program, os.X_OK):
            missing.add(package)
    try:
        import gi  # noqa: F401

        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi  # noqa: F401
        import pyatspi  # noqa: F401
    except (ImportError, ValueError):
        missing.add("python3-pyatspi")
    return sorted(missing)


def wait_until(what, check, bound=STEP_BOUND_S):
    """Polls `check` until it returns something true; fails after `bound`."""
    start = time.monotonic()
    deadline = start + bound
    last_error = None
    while True:
        try:
            value = check()
            if value:
                return value
        except Exception as error:  # the tree changes under us; try again
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise JourneyFailed(f"gave up after {bound:.0f} s waiting for {what}{detail}")
        time.sleep(POLL_S if time.monotonic() - start < LONG_WAIT_S else LONG_POLL_S)


class Desktop:
    """The daemons of one journey, all ended by `close`, in reverse order."""

    def __init__(self, build_dir: Path, scratch: Path, *, signed_in: bool, program=None,
                 sound=False, account=None, preview_ms=None):
        self.build_dir = build_dir
        # How long the fakes' preview clips last (None: their default, about
        # 30 s as the music service's own).
        self.preview_ms = preview_ms
        # The fake user the program is signed in as (None: the account its
        # first sign-in makes).
        self.account = account
        self.sound = sound
        self.program = program or build_dir / "bin" / "lirva"
        self.scratch = scratch
        self.signed_in = signed_in
        self.processes = []
        self.app = None
        self.app_runs = 0
        # Second starts that handed a link to the running program, with
        # their logs: each must end, and end well, before the journey passes.
        self.link_starts = []
        self.link_start_seconds = []
        # Further copies of the program, each in a session of its own.
        self.other_apps = []
        # The environment of each further copy's session, by its process id:
        # its own session bus, where its media controls are.
        self.other_envs = {}
        self.env = {}
        self.display_lock = None
        # The session each link the fakes host runs, by the link's short id.
        self.hosted_sessions = {}

    # -- start-up -------------------------------------------------------------

    def start(self):
        if self.scratch.exists():
            shutil.rmtree(self.scratch)
        for folder in ("home", "config", "data", "cache", "runtime", "shots", "logs"):
            (self.scratch / folder).mkdir(parents=True)
        (self.scratch / "runtime").chmod(0o700)
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(self.scratch / "home"),
            "XDG_CONFIG_HOME": str(self.scratch / "config"),
            "XDG_DATA_HOME": str(self.scratch / "data"),
            "XDG_CACHE_HOME": str(self.scratch / "cache"),
            "XDG_RUNTIME_DIR": str(self.scratch / "runtime"),
            "LANG": "C.UTF-8",
        }
        # A sanitizer build's settings (the asan preset's test environment)
        # reach the program and every copy of it.
        for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        env["DISPLAY"] = self._start_display()
        env["DBUS_SESSION_BUS_ADDRESS"] = self._start_bus(env)
        self.env = env
        self._start_keyring()
        self._start_sound()
        self._start_accessibility()
        self._start_fakes()
        return self

    def _spawn(self, name, argv, env=None, **kwargs):
        log = open(self.scratch / "logs" / f"{name}.log", "wb")
        kwargs.setdefault("stdout", log)
        process = subprocess.Popen(
            argv, env=env or self.env or os.environ, stderr=log, start_new_session=True, **kwargs
        )
        self.processes.append((name, process))
        return process

    def _start_display(self):
        # Xvfb can pick a free display itself, but to it a display whose server
        # is still ending is free, and that server's clean-up then removes the
        # new server's socket: the program finds no display. So each journey
        # holds a lock on its display number until its own server has ended,
        # and starts from a random number of a range other desktops leave alone.
        numbers = list(DISPLAY_NUMBERS)
        start = random.randrange(len(numbers))
        for number in numbers[start:] + numbers[:start]:
            lock = open(f"/tmp/.lirva-e2e-display-{number}.lock", "w")
            try:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except OSError:
                lock.close()
                continue
            if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
                lock.close()
                continue
            read_end, write_end = os.pipe()
            log = open(self.scratch / "logs" / "xvfb.log", "wb")
            process = subprocess.Popen(
                ["Xvfb", f":{number}", "-displayfd", str(write_end), "-screen", "0", "1280x800x24",
                 "-nolisten", "tcp"],
                pass_fds=(write_end,),
                stdout=log,
                stderr=log,
                start_new_session=True,
            )
            os.close(write_end)
            with os.fdopen(read_end) as pipe:
                ready = pipe.readline().strip()
            if ready != str(number):
                # Taken by a server that is not a journey's: the next number.
                process.wait()
                lock.close()
                continue
            self.processes.append(("xvfb", process))
            self.display_lock = lock
            return f":{number}"
        raise JourneyFailed("no free X display: see logs/xvfb.log")

    def _start_bus(self, env):
        process = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
            env=env,
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            start_new_session=True,
        )
        self.processes.append(("dbus", process))
        address = process.stdout.readline().decode().strip()
        if not address:
            raise JourneyFailed("the session bus did not start")
        return address

    def bus_name_owned(self, name, env=None):
        reply = subprocess.run(
            [
                "dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{name}",
            ],
            env=env or self.env, capture_output=True, text=True,
        )
        return "boolean true" in reply.stdout

    def _start_keyring(self, env=None, name="keyring"):
        keyring = self._spawn(
            name,
            ["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
            env=env,
            stdin=subprocess.PIPE,
        )
        # An empty login keyring unlocked with a throw-away password: the
        # Secret Service then answers without a prompt nobody could see.
        keyring.stdin.write(b"e2e")
        keyring.stdin.close()
        wait_until("the keyring on the bus",
                   lambda: self.bus_name_owned("org.freedesktop.secrets", env), START_BOUND_S)

    def _start_sound(self):
        self._spawn(
            "pulseaudio",
            [
                "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                "--load=module-null-sink sink_name=e2e",
                "--load=module-native-protocol-unix",
            ],
        )
        socket = self.scratch / "runtime" / "pulse" / "native"
        wait_until("the sound server", socket.exists, START_BOUND_S)

    def _start_accessibility(self):
        self._spawn("at-spi", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        wait_until("the accessibility bus", lambda: self.bus_name_owned("org.a11y.Bus"), START_BOUND_S)

    def _start_fakes(self):
        config = self.scratch / "fake.json"
        argv = [str(self.build_dir / "bin" / "lirva-fake-services"), "--first-port", "0",
                "--config", str(config)]
        if self.preview_ms is not None:
            argv += ["--preview-ms", str(self.preview_ms)]
        if self.signed_in:
            argv += ["--user-token-config", str(self.scratch / "config")]
            if self.account:
                argv += ["--account", self.account]
        self._spawn("fakes", argv)
        wait_until("the fake services", config.exists, START_BOUND_S)
        self.env["LIRVA_CONFIG_FILE"] = str(config)

    # -- the program ----------------------------------------------------------

    def start_app(self, extra_env=None):
        env = dict(self.env)
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
        })
        if not self.sound:
            env["LIRVA_PLAYER"] = "simulated"
        env.update(extra_env or {})
        self.app_runs += 1
        log = open(self.scratch / "logs" / f"lirva-{self.app_runs}.log", "wb")
        self.app = subprocess.Popen(
            [str(self.program)], env=env, stdout=log, stderr=log,
            start_new_session=True,
        )
        return self.app

    def hand_link(self, link):
        """A link handed to a second start of the program, as the desktop
        does: it passes the link to the running program over the
        single-instance socket and ends. Not waited for here: what comes
        next waits for the running program to show the link (a sanitizer
        build may take long over its report at the second start's end);
        `link_starts_ended` checks at the journey's end how each ended."""
        env = dict(self.env, QT_QPA_PLATFORM="xcb")
        path = self.scratch / "logs" / f"lirva-link-{len(self.link_starts) + 1}.log"
        log = open(path, "wb")
        started = time.monotonic()
        process = subprocess.Popen([str(self.program), link], env=env, stdout=log, stderr=log,
                                   start_new_session=True)
        noting = threading.Thread(target=self._note_link_start_end,
                                  args=(process, path.name, started), daemon=True)
        noting.start()
        self.link_starts.append((process, path, noting))
        return process

    def _note_link_start_end(self, process, name, started):
        """How long a second start took, for the journey's output."""
        process.wait()
        self.link_start_seconds.append((name, time.monotonic() - started))

    def link_starts_ended(self):
        """Fails unless every second start has ended, each with status 0."""
        for process, path, noting in self.link_starts:
            try:
                code = process.wait(timeout=START_BOUND_S)
                noting.join()
            except subprocess.TimeoutExpired:
                raise JourneyFailed(f"the second start of {path.name} did not end "
                                    f"within {START_BOUND_S:.0f} s")
            if code != 0:
                raise JourneyFailed(f"the second start of {path.name} ended with status {code}")
        for name, seconds in self.link_start_seconds:
            print(f"the second start of {name} ended after {seconds:.1f} s")

    def start_other_app(self, account, name="second", device=None):
        """Another copy of the program on the same display, sound server and
        fakes, as a second person's computer: its own home and XDG folders,
        runtime folder (so it does not hand its start to the first copy),
        session bus and unlocked keyring, signed in as the fake user
        `account`. Its controls show on the first session's accessibility
        bus, beside the first copy's. With `device`, the copy is that device
        of the account (a second computer of the first copy's account needs
        an id of its own). Returns the process."""
        root = self.scratch / name
        if root.exists():
            shutil.rmtree(root)
        for folder in ("home", "config", "data", "cache", "runtime"):
            (root / folder).mkdir(parents=True)
        (root / "runtime").chmod(0o700)
        env = dict(self.env)
        env.update({
            "HOME": str(root / "home"),
            "XDG_CONFIG_HOME": str(root / "config"),
            "XDG_DATA_HOME": str(root / "data"),
            "XDG_CACHE_HOME": str(root / "cache"),
            "XDG_RUNTIME_DIR": str(root / "runtime"),
            # The one sound server, found by its socket rather than the
            # runtime folder.
            "PULSE_SERVER": f"unix:{self.scratch / 'runtime' / 'pulse' / 'native'}",
        })
        env["DBUS_SESSION_BUS_ADDRESS"] = self._start_bus(env)
        self._start_keyring(env, name=f"keyring-{name}")
        # Its session's accessibility bus is the first session's: the copy's
        # controls show beside the first copy's, where the journey looks.
        self._spawn(f"a11y-alias-{name}",
                    ["/usr/bin/python3",
                     str(Path(__file__).resolve().parents[2] / "scripts" / "a11y-bus-alias"),
                     self.accessibility_address()], env=env)
        wait_until("the accessibility bus of the second session",
                   lambda: self.bus_name_owned("org.a11y.Bus", env), START_BOUND_S)
        # As the fakes seed the first session: the ready user token, the
        # host's settings and the chosen account, in this session.
        seeded = subprocess.run(
            [str(self.build_dir / "bin" / "lirva-fake-services"),
             "--seed-session", str(self.scratch / "fake.json"),
             "--user-token-config", env["XDG_CONFIG_HOME"], "--account", account]
            + (["--device", device] if device else []),
            env=env, capture_output=True, text=True, timeout=START_BOUND_S)
        (self.scratch / "logs" / f"seed-{name}.log").write_text(seeded.stdout + seeded.stderr)
        if seeded.returncode != 0:
            raise JourneyFailed(f"the fakes could not seed the {name} session: {seeded.stderr}")
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
        })
        if not self.sound:
            env["LIRVA_PLAYER"] = "simulated"
        log = open(self.scratch / "logs" / f"lirva-{name}.log", "wb")
        process = subprocess.Popen([str(self.program)], env=env, stdout=log, stderr=log,
                                   start_new_session=True)
        self.other_apps.append(process)
        self.other_envs[process.pid] = env
        return process

    def session_env(self, process):
        """The environment of the session `process` runs in (the first
        copy's, or a further copy's own)."""
        return self.other_envs.get(process.pid, self.env)

    def accessibility_address(self):
        """The address of the first session's accessibility bus."""
        reply = subprocess.run(
            ["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
             "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
            env=self.env, capture_output=True, text=True, timeout=10)
        address = reply.stdout.strip()
        if not address:
            raise JourneyFailed(f"no accessibility bus address: {reply.stderr.strip()}")
        return address

    def stop_app(self):
        """Ends the program as the desktop does at log-out, and waits for it."""
        if self.app is None:
            return None
        self.app.send_signal(signal.SIGTERM)
        try:
            code = self.app.wait(timeout=STEP_BOUND_S)
        except subprocess.TimeoutExpired:
            self.app.kill()
            raise JourneyFailed(f"the program did not end within {STEP_BOUND_S:.0f} s of SIGTERM")
        self.app = None
        return code

    def fake_faults(self, match, answer):
        """Makes the fakes answer every request whose path contains `match`
        with `answer` ("500" or "hang"); `answer` None clears every fault."""
        import urllib.parse
        import urllib.request

        config = json.loads((self.scratch / "fake.json").read_text())
        base = f"http://{config['appleApi']['domain']}/__faults"
        if answer is None:
            request = urllib.request.Request(base, method="DELETE")
        else:
            query = urllib.parse.urlencode({"match": match, "answer": answer})
            request = urllib.request.Request(f"{base}?{query}", method="POST")
        with urllib.request.urlopen(request, timeout=5) as reply:
            if reply.status != 200:
                raise JourneyFailed(f"the fakes refused the fault: {reply.status}")

    def fake_host(self, link, name, user, songs=(), online=True):
        """Has the fakes play `user`'s computer hosting the shared session of
        the link `link` (named `name`): online, playing the catalogue songs
        `songs` from the first; or, with `online` False, not there at all."""
        import urllib.parse
        import urllib.request

        config = json.loads((self.scratch / "fake.json").read_text())
        fields = {"link": link, "name": name, "user": user}
        if online:
            fields["songs"] = ",".join(songs)
        else:
            fields["online"] = "false"
        request = urllib.request.Request(
            f"http://{config['lirvaApi']['domain']}/__shared/host?"
            f"{urllib.parse.urlencode(fields, quote_via=urllib.parse.quote)}", method="POST")
        with urllib.request.urlopen(request, timeout=5) as reply:
            answer = json.loads(reply.read())
        if online:
            self.hosted_sessions[link] = answer["sessionId"]
        return answer

    def fakes_log(self):
        return (self.scratch / "logs" / "fakes.log").read_text(errors="replace")

    def close(self):
        for process in [self.app] + self.other_apps + [p for p, _, _ in self.link_starts]:
            if process is not None and process.poll() is None:
                process.kill()
                process.wait()
        for _, process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for _, process in reversed(self.processes):
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        # Only now that its server has ended may another journey take the display.
        if self.display_lock is not None:
            self.display_lock.close()
            self.display_lock = None


class Node:
    """One accessible object as found: role, name and the object itself.

    A node of a walk (`Ui.nodes`) also knows where it sat in that walk: its
    parent, its place among the parent's children, its states and the showing
    nodes below it. Its role and its libatspi object are asked for only when
    read, as most nodes of a walk are only ever read by name."""

    def __init__(self, accessible, role, name, depth, *, ui=None, address=None, parent=None,
                 index=0):
        self._accessible = accessible
        self._role = role
        self.name = name
        self.depth = depth
        self.ui = ui
        # (bus name, object path) on the accessibility bus.
        self.address = address
        self.parent = parent
        self.index = index
        self.states = ()
        self.children = []

    @property
    def accessible(self):
        if self._accessible is None:
            self._accessible = self.ui._accessible_of(self)
        return self._accessible

    @property
    def role(self):
        if self._role is None:
            self.ui.read_roles([self])
        return self._role

    def has_state(self, state):
        """Whether the walk read the state (an Atspi.StateType) on the node."""
        word, bit = divmod(int(state), 32)
        return word < len(self.states) and bool(self.states[word] >> bit & 1)

    def subtree(self):
        """The node and the showing nodes below it, depth first."""
        stack = [self]
        while stack:
            node = stack.pop()
            yield node
            stack.extend(reversed(node.children))

    def __repr__(self):
        return f"[{self.role}] {self.name!r}"


class Ui:
    """The program as a screen reader sees it."""

    def __init__(self, desktop: Desktop):
        self.desktop = desktop
        # The copy of the program looked at (None: the only one).
        self.process_id = None
        self.step = 0
        # The step whose screenshot is still to take: an action's result shows
        # only once the program has answered it, which the journey waits for
        # before its next action; the shot is taken then (or replaced by the
        # journey's own, better named one).
        self.pending_shot = None
        # Controls seen without a name (see `nodes`), for unnamed-controls.txt.
        self.unnamed = set()
        # The accessibility client reads the bus and display from the
        # environment when it starts, so it starts after the desktop.
        for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[key] = desktop.env[key]
        import gi

        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi

        self.Atspi = Atspi
        Atspi.init()
        from gi.repository import GLib

        self.root = Atspi.get_desktop(0)
        # Every question goes to the program: a cache filled by events we
        # never dispatch would answer with an old tree.
        self.root.set_cache_mask(Atspi.Cache.NONE)
        # The keyboard focus as the program announces it, as a screen reader
        # follows it: walking the tree for it would take seconds a key.
        self.context = GLib.MainContext.default()
        self.focus_source = None
        self.focus_changes = 0
        self.listener = Atspi.EventListener.new(self._on_focus)
        self.listener.register("object:state-changed:focused")
        # The walks ask the program directly on the accessibility bus, the
        # questions of a whole level of the tree at once and the children of
        # a node in one answer, where libatspi waits out one round trip per
        # question and asks for children one at a time. Their connection is
        # their own: a walk dispatches no announcement.
        self.bus = a11y_wire.Bus(desktop.accessibility_address())
        # The libatspi object of each (bus name, path) looked up so far (see
        # `_accessible_of`): no more than an address, whatever it is asked
        # still goes to the program.
        self.handles = {}

    def _on_focus(self, event):
        if event.detail1:
            self.focus_source = event.source
            self.focus_changes += 1

    def pump(self, seconds=0.0):
        """Takes in what the program announced, for up to `seconds`."""
        deadline = time.monotonic() + seconds
        while True:
            while self.context.iteration(False):
                pass
            if time.monotonic() >= deadline:
                return
            time.sleep(0.01)

    # -- the tree -------------------------------------------------------------

    def application(self):
        for i in range(self.root.get_child_count()):
            child = self.root.get_child_at_index(i)
            if child is None or child.get_name() != "Lirva":
                continue
            if self.process_id is not None and child.get_process_id() != self.process_id:
                continue
            child.set_cache_mask(self.Atspi.Cache.NONE)
            return child
        return None

    def follow(self, process):
        """Looks at the copy of the program that `process` runs from now on
        (None: whichever copy is there), as a user turns to another window."""
        self.process_id = process.pid if process is not None else None

    def wait_for_app(self):
        return wait_until("the program on the accessibility bus", self.application, START_BOUND_S)

    def nodes(self, limit=20000):
        """The showing part of the tree, depth first.

        Every state, name and list of children is asked of the program on
        this walk, none kept from an earlier one. The questions of one level
        of the tree go out together: first the states of its nodes, then the
        names and children of those that show (a hidden node is left out with
        all below it). Roles are asked only of the nodes read by role."""
        app = self.application()
        if app is None:
            return []
        address = (app.app.bus_name, app.path)
        self.handles[address] = app
        root = Node(app, None, "", 0, ui=self, address=address)
        showing = self.Atspi.StateType.SHOWING
        count = 0
        level = [root]
        while level and count < limit:
            states = self._bus_calls([(node.address, ACCESSIBLE, "GetState", None)
                                      for node in level])
            shown = []
            for node, (words,) in zip(level, states):
                node.states = tuple(words)
                if node.depth == 0 or node.has_state(showing):
                    shown.append(node)
            shown = shown[:limit - count]
            count += len(shown)
            answers = self._bus_calls([
                call for node in shown
                for call in ((node.address, PROPERTIES, "Get", (ACCESSIBLE, "Name")),
                             (node.address, ACCESSIBLE, "GetChildren", None))])
            level = []
            for i, node in enumerate(shown):
                (name,), (children,) = answers[2 * i], answers[2 * i + 1]
                node.name = name or ""
                if node.parent is not None:
                    node.parent.children.append(node)
                level += [Node(None, None, "", node.depth + 1, ui=self, address=tuple(child),
                               parent=node, index=index)
                          for index, child in enumerate(children) if child[1] != NULL_PATH]
        out = list(root.subtree())
        self._note_unnamed(out)
        return out

    def _note_unnamed(self, nodes):
        """Notes, for the journey's report, each control the keyboard reaches
        that a screen reader could only call by its role, with the two named
        controls nearest above it."""
        focusable = self.Atspi.StateType.FOCUSABLE
        candidates = [node for node in nodes if not node.name and node.has_state(focusable)]
        self.read_roles(candidates)
        unnamed = [node for node in candidates if node.role in INTERACTIVE_ROLES]
        for node in unnamed:
            above = []
            parent = node.parent
            while parent is not None and len(above) < 2:
                if parent.name:
                    above.insert(0, parent)
                parent = parent.parent
            self.read_roles(above)
            self.unnamed.add(" > ".join([repr(named) for named in above] + [node.role]))

    def _bus_calls(self, calls):
        """The answers to `calls` ((bus name, path), interface, method,
        string arguments), all sent before the first answer is read: the
        program answers a batch in one go rather than one round trip each.
        Raises the first error (an object gone since its parent named it)."""
        if not calls:
            return []
        answers = self.bus.call_all([
            (bus_name, path, interface, method, "s" * len(arguments or ()), arguments or ())
            for (bus_name, path), interface, method, arguments in calls])
        for answer in answers:
            if isinstance(answer, Exception):
                raise answer
        return answers

    def read_roles(self, nodes):
        """Asks the program the roles of those of `nodes` not read yet, at once."""
        unknown = [node for node in nodes if node._role is None]
        roles = self._bus_calls([(node.address, ACCESSIBLE, "GetRole", None) for node in unknown])
        for node, (role,) in zip(unknown, roles):
            # The name libatspi gives a role, as its get_role_name does; a
            # role it does not know by number is asked for by name.
            try:
                known = self.Atspi.Role(role)
            except ValueError:
                known = self.Atspi.Role.EXTENDED
            name = self.Atspi.role_get_name(known) if known != self.Atspi.Role.EXTENDED else None
            if not name:
                (name,) = self._bus_calls([(node.address, ACCESSIBLE, "GetRoleName", None)])[0]
            node._role = name

    def _accessible_of(self, node):
        """The libatspi object of a walked node, for its actions, text and
        extents: the child at the node's place in its parent's, or, where the
        parent's children changed since the walk, the one at its address."""
        known = self.handles.get(node.address)
        if known is not None:
            return known
        parent = node.parent.accessible
        child = parent.get_child_at_index(node.index)
        if child is None or child.path != node.address[1]:
            child = next((candidate for i in range(parent.get_child_count())
                          for candidate in [parent.get_child_at_index(i)]
                          if candidate is not None and candidate.path == node.address[1]), None)
        if child is None:
            raise JourneyFailed(f"{node} left the tree")
        self.handles[node.address] = child
        return child

    def matching(self, nodes, role=None, name=None, contains=None, where=None):
        """Those of `nodes` with that role and name (or a name holding
        `contains`, or one the test `where` takes); roles are asked only of
        those whose name fits."""
        named = [node for node in nodes
                 if (name is None or node.name == name)
                 and (contains is None or contains in node.name)
                 and (where is None or where(node.name))]
        if role is None:
            return named
        self.read_roles(named)
        return [node for node in named if node.role == role]

    def find_all(self, role=None, name=None, contains=None, where=None):
        return self.matching(self.nodes(), role, name, contains, where)

    def find_any(self, *wanted):
        """The controls of the first of `wanted` ((role, name) pairs) that
        the tree shows, all looked for in one walk."""
        nodes = self.nodes()
        for role, name in wanted:
            found = self.matching(nodes, role, name)
            if found:
                return found
        return []

    def find(self, role=None, name=None, contains=None, bound=STEP_BOUND_S, index=0):
        what = f"[{role or '*'}] {name if name is not None else contains!r}"

        def look():
            found = self.find_all(role, name, contains)
            return found[index] if len(found) > index else None

        return wait_until(what, look, bound)

    def gone(self, role=None, name=None, contains=None, bound=STEP_BOUND_S):
        what = f"[{role or '*'}] {name if name is not None else contains!r} to go"
        wait_until(what, lambda: not self.find_all(role, name, contains), bound)

    def below(self, container, role=None, name=None, contains=None):
        """The first control with that role and name in the walked node
        `container` or under it (None: there is none)."""
        found = self.matching(container.subtree(), role, name, contains)
        return found[0] if found else None

    def near(self, anchor, role=None, name=None, contains=None, levels=5, bound=STEP_BOUND_S):
        """A control in the same part of the window as the control `anchor`
        (role, name): within the `levels` nearest containers of the anchor.
        How a screen reader user finds the title beside the player's buttons."""
        showing = self.Atspi.StateType.SHOWING
        what = (f"[{role or '*'}] {name if name is not None else contains!r} "
                f"beside [{anchor[0]}] {anchor[1]!r}")

        def look():
            container = self.find_all(*anchor)[0]
            for _ in range(levels):
                container = container.parent
                if container is None:
                    return None
                if container.has_state(showing):
                    found = self.below(container, role, name, contains)
                    if found is not None:
                        return found
            return None

        return wait_until(what, look, bound)

    def dump(self):
        nodes = self.nodes()
        self.read_roles(nodes)
        return "\n".join("  " * n.depth + repr(n) for n in nodes)

    # -- acting ---------------------------------------------------------------

    def is_selected(self, role, name=None, contains=None, index=0):
        """Whether the control (a tab) is the selected one, as a screen reader
        reads it."""
        from gi.repository import Atspi

        node = self.find(role, name, contains, index=index)
        return node.accessible.get_state_set().contains(Atspi.StateType.SELECTED)

    def choose_tab(self, name):
        """Shows the tab `name`: a tab already shown offers nothing to press
        (a search opens on the tab that has results)."""
        if not self.is_selected("page tab", name):
            self.press("page tab", name)
        wait_until(f"the tab {name!r} shown", lambda: self.is_selected("page tab", name))

    def press(self, role, name=None, contains=None, index=0, action=None):
        """Does the control's first action ("Press" on a button), or the one
        named `action` (a song row's "Play")."""
        node = self.find(role, name, contains, index=index)
        actions = node.accessible.get_action_iface()
        names = [actions.get_action_name(i) for i in range(actions.get_n_actions())] if actions else []
        if not names:
            raise JourneyFailed(f"{node} has no action a screen reader could do")
        if action is not None and action not in names:
            raise JourneyFailed(f"{node} offers {names}, not {action!r}")
        actions.do_action(names.index(action) if action is not None else 0)
        self.acted(f"{action or 'press'}-{node.name}")
        return node

    def type_text(self, role, name, text):
        """Replaces the field's text as a screen reader's text entry does."""
        node = self.find(role, name)
        editable = node.accessible.get_editable_text_iface()
        if editable is None:
            raise JourneyFailed(f"{node} is not an editable text")
        editable.set_text_contents(text)
        self.acted(f"type-{text}")
        return node

    def focus_window(self):
        """Gives the program's main window the keyboard, as a window manager
        does on a click; the bare display has none, and its keys would go to
        whatever lies under the pointer."""
        windows = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Lirva$"],
            env=self.desktop.env, capture_output=True, text=True).stdout.split()
        if not windows:
            raise JourneyFailed("the program has no visible window to type into")
        subprocess.run(["xdotool", "windowfocus", "--sync", windows[0]], env=self.desktop.env,
                       check=True)

    def keys(self, *names, step=True):
        """Keys as the keyboard sends them (X key names: Tab, Return, Down)."""
        self.focus_window()
        for key in names:
            subprocess.run(["xdotool", "key", "--clearmodifiers", key], env=self.desktop.env, check=True)
            self.pump(0.05)
        if step:
            self.acted("keys-" + "-".join(names))

    def type_keys(self, text):
        self.focus_window()
        subprocess.run(["xdotool", "type", "--delay", "20", text], env=self.desktop.env, check=True)
        self.acted(f"typed-{text}")

    def focused(self):
        """The control that has the keyboard, as last announced."""
        self.pump()
        source = self.focus_source
        if source is None:
            return None
        try:
            return Node(source, source.get_role_name(), source.get_name() or "", 0)
        except Exception:  # announced by a program that has ended since
            return None

    def tab_to(self, what, matches, limit=120):
        """Presses Tab until the focused control `matches`; fails after `limit`."""
        for _ in range(limit):
            changes = self.focus_changes
            self.keys("Tab", step=False)
            deadline = time.monotonic() + KEY_FOCUS_BOUND_S
            while self.focus_changes == changes and time.monotonic() < deadline:
                self.pump(0.05)
            node = self.focused()
            if node is not None and matches(node):
                self.acted(f"tab-to-{node.name or node.role}")
                return node
        raise JourneyFailed(f"{limit} presses of Tab never reached {what}")

    def acted(self, label):
        """Notes an action whose result the next screenshot shows."""
        self.settled()
        self.pending_shot = label

    def settled(self):
        """Takes the screenshot of the last action, now that its result shows."""
        if self.pending_shot is not None:
            label, self.pending_shot = self.pending_shot, None
            self.shot(label)

    def shot(self, label):
        """A screenshot of the whole display, numbered in step order."""
        self.pending_shot = None
        self.step += 1
        label = "".join(c if c.isalnum() or c in "-_" else "_" for c in label)[:60]
        path = self.desktop.scratch / "shots" / f"{self.step:02d}-{label}.png"
        try:
            x_screenshot.shot(self.desktop.env["DISPLAY"], path)
        except OSError:
            subprocess.run(["import", "-window", "root", str(path)], env=self.desktop.env,
                           check=True)
        return path
