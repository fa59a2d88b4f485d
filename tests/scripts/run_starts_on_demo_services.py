#!/usr/bin/python3
"""`scripts/run` with no configuration, as a new user runs it: in a scratch
home, on a display of its own, in a desktop session with an accessibility
bus, it starts the demo services and the program against them signed in,
whose controls a screen reader of that desktop reads, says so in one line,
and logs no stack trace; told to
end (SIGTERM), it ends the program, the demo services, their bus and keyring,
and removes its throw-away folder.

Usage: run_starts_on_demo_services.py --source DIR --preset NAME --output DIR
The preset's tree must be built (ctest runs this from it). Exits 77 (skipped)
when a program it needs is missing.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

SKIPPED = 77
# scripts/run configures the preset again and checks every package before
# it builds (nothing, the tree being built) and starts; a debug build on a
# busy machine then reaches the signed-in start-up within these.
START_BOUND_S = 240.0
END_BOUND_S = 60.0
POLL_S = 0.25

NEEDED = {"Xvfb": "xvfb", "dbus-daemon": "dbus", "gnome-keyring-daemon": "gnome-keyring",
          "/usr/libexec/at-spi-bus-launcher": "at-spi2-core"}

REGISTRY = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
ACCESSIBLE = "org.a11y.atspi.Accessible"
PROPERTIES = "org.freedesktop.DBus.Properties"

# The music service answers the account's own storefront only for a user
# token, so this request answered means the program is signed in with the
# demo token the script seeded.
SIGNED_IN_REQUEST = "GET /v1/me/storefront"
ANNOUNCEMENT = "scripts/run: Lirva on the demo services"
# A frame of a logged stack trace: "#12 /path/libApp.so(+0x1f00) [0x7f00...]".
STACK_FRAME = re.compile(r"^#\d+ .*\[0x[0-9a-f]+\]\s*$", re.MULTILINE)
# A sanitizer's report (a build of the asan preset): its frames are of
# another form, and the program may still end as asked after one.
SANITIZER_REPORT = re.compile(
    r"^(==\d+==ERROR: \w+Sanitizer.*|SUMMARY: \w+Sanitizer.*|.*: runtime error: .*)$", re.MULTILINE)


class Failed(AssertionError):
    pass


def wait_until(what, check, bound):
    deadline = time.monotonic() + bound
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failed(f"gave up after {bound:.0f} s waiting for {what}")
        time.sleep(POLL_S)


sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
import a11y_wire  # noqa: E402
import e2e  # noqa: E402


def start_desktop(scratch, env):
    """A display of its own, by the journeys' locked choice of a number, and
    the desktop's session bus with its accessibility bus, where a screen
    reader looks. Returns the desktop and the accessibility bus's address."""
    (scratch / "logs").mkdir(parents=True, exist_ok=True)
    desktop = e2e.Desktop(scratch, scratch, signed_in=False)
    try:
        env["DISPLAY"] = desktop._start_display()
        env["DBUS_SESSION_BUS_ADDRESS"] = desktop._start_bus(env)
        desktop.env = dict(env)
        desktop._start_accessibility()
        return desktop, desktop.accessibility_address()
    except e2e.JourneyFailed as failure:
        desktop.close()
        raise Failed(f"the desktop did not start: {failure}")


def readable_app(address):
    """True when the accessibility bus lists an application "Lirva" whose
    root names its children, as a screen reader finds the program."""
    bus = a11y_wire.Bus(address)
    try:
        (apps,) = bus.call_all([REGISTRY + (ACCESSIBLE, "GetChildren", "", ())])[0]
        names = bus.call_all([(name, path, PROPERTIES, "Get", "ss", (ACCESSIBLE, "Name"))
                              for name, path in apps])
        for (name, path), answer in zip(apps, names):
            if isinstance(answer, Exception) or answer[0] != "Lirva":
                continue
            children = bus.call_all([(name, path, ACCESSIBLE, "GetChildren", "", ())])[0]
            if not isinstance(children, Exception) and children[0]:
                return True
        return False
    finally:
        bus.close()


def processes_of(folder, script):
    """The processes whose command line or environment names `folder`: what
    the script started for the demo (the services, their bus and keyring,
    the program)."""
    found = {}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit() or int(entry.name) == script:
            continue
        try:
            argv = (entry / "cmdline").read_bytes().split(b"\0")
            environment = (entry / "environ").read_bytes()
        except OSError:
            continue
        if str(folder).encode() in b"\0".join(argv) + environment:
            found[int(entry.name)] = os.path.basename(argv[0].decode(errors="replace"))
    return found


def alive(pid):
    try:
        state = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
    except (OSError, IndexError):
        return False
    return state != "Z"


def check(source, preset, scratch):
    home, tmp, runtime = scratch / "home", scratch / "tmp", scratch / "runtime"
    for folder in (home, tmp, runtime):
        folder.mkdir(parents=True)
    runtime.chmod(0o700)
    cache = os.environ.get("XDG_CACHE_HOME") or str(Path.home() / ".cache")
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": str(home),
        # The icon set scripts/bootstrap keeps and the compiler cache are
        # the user's; the demo gives the program a cache folder of its own.
        "XDG_CACHE_HOME": cache,
        "TMPDIR": str(tmp),
        "XDG_RUNTIME_DIR": str(runtime),
        "LANG": "C.UTF-8",
        "LIRVA_PRESET": preset,
    }
    if "CCACHE_DIR" in os.environ:
        env["CCACHE_DIR"] = os.environ["CCACHE_DIR"]
    desktop, accessibility = start_desktop(scratch, env)
    log_path = scratch / "logs" / "scripts-run.log"
    run = None
    try:
        with open(log_path, "wb") as log:
            run = subprocess.Popen([str(source / "scripts" / "run")], cwd=home, env=env, stdout=log,
                                   stderr=subprocess.STDOUT, start_new_session=True)

        def demo_folder():
            folders = list(tmp.glob("lirva-demo.*"))
            if run.poll() is not None:
                raise Failed(f"scripts/run ended with {run.returncode} before signing in")
            return folders[0] if len(folders) == 1 else None

        demo = wait_until("the demo folder", demo_folder, START_BOUND_S)
        services_log = demo / "services.log"

        def signed_in():
            demo_folder()
            text = services_log.read_text(errors="replace") if services_log.exists() else ""
            return re.search(re.escape(SIGNED_IN_REQUEST) + r"\S* -> 200$", text, re.MULTILINE)

        wait_until("the program's request with the demo token", signed_in, START_BOUND_S)
        started = processes_of(demo, run.pid)
        names = sorted(set(started.values()))
        for program in ("lirva", "lirva-fake-services", "dbus-daemon", "gnome-keyring-daemon"):
            if program not in names:
                raise Failed(f"no {program} of the demo runs (found {names})")
        shutil.copy(services_log, scratch / "logs" / "services.log")
        # The demo runs on a session bus of its own, yet a screen reader of
        # the desktop reads it.
        wait_until("the program's controls on the desktop's accessibility bus",
                   lambda: demo_folder() and readable_app(accessibility), START_BOUND_S)

        os.kill(run.pid, signal.SIGTERM)
        try:
            code = run.wait(timeout=END_BOUND_S)
        except subprocess.TimeoutExpired:
            raise Failed(f"scripts/run did not end within {END_BOUND_S:.0f} s of SIGTERM")
        if code != 128 + signal.SIGTERM:
            raise Failed(f"scripts/run ended with {code} on SIGTERM, not {128 + signal.SIGTERM}")
        left = {pid: name for pid, name in started.items() if alive(pid)}
        if left:
            raise Failed(f"still running after scripts/run ended: {left}")
        if demo.exists():
            raise Failed(f"scripts/run left its folder {demo}")
        for own in (".config/Lirva", ".config/lirva", ".local/share/Lirva"):
            if (home / own).exists():
                raise Failed(f"the demo wrote into the home's own ~/{own}")

        output = log_path.read_text(errors="replace")
        announced = [line for line in output.splitlines() if line.startswith(ANNOUNCEMENT)]
        if len(announced) != 1:
            raise Failed(f"scripts/run said {len(announced)} times that it runs the demo, not once")
        frames = STACK_FRAME.findall(output)
        if frames:
            raise Failed(f"the log holds a stack trace ({len(frames)} frames), first: {frames[0]}")
        reports = SANITIZER_REPORT.findall(output)
        if reports:
            raise Failed(f"the log holds {len(reports)} sanitizer report lines, first: {reports[0]}")
    finally:
        if run is not None and run.poll() is None:
            os.killpg(run.pid, signal.SIGKILL)
            run.wait()
        desktop.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--preset", required=True)
    parser.add_argument("--output", type=Path, required=True)
    args = parser.parse_args()
    missing = sorted({package for program, package in NEEDED.items() if shutil.which(program) is None})
    if missing:
        print(f"SKIPPED: needs {', '.join(missing)} (scripts/bootstrap installs them)")
        return SKIPPED
    scratch = args.output.resolve()
    if scratch.exists():
        shutil.rmtree(scratch)
    scratch.mkdir(parents=True)
    try:
        check(args.source.resolve(), args.preset, scratch)
    except Failed as failure:
        print(f"FAILED: {failure}")
        log = scratch / "logs" / "scripts-run.log"
        if log.exists():
            print("--- scripts/run (last lines)")
            print("\n".join(log.read_text(errors="replace").splitlines()[-40:]))
        return 1
    print(f"PASSED: logs in {scratch / 'logs'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
