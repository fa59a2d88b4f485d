#!/usr/bin/python3
"""Runs one journey against the real program: `run_journey.py <journey>`.

The build folder holding bin/lirva and bin/lirva-fake-services comes from
--build-dir (ctest passes its own); the journey's logs and screenshots go to
--output/<journey>/. Exits 77 (skipped) only when a package is missing.
"""

import argparse
import sys
import time
import traceback
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import e2e  # noqa: E402
import journeys  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("journey", choices=sorted(journeys.JOURNEYS))
    parser.add_argument("--build-dir", type=Path, required=True)
    parser.add_argument("--output", type=Path, required=True)
    parser.add_argument("--program", type=Path,
                        help="the lirva to drive, if not the one in --build-dir (e.g. build/run/bin/lirva)")
    parser.add_argument("--keep", action="store_true",
                        help="leave the desktop up after the journey until <output>/<journey>/stop exists")
    args = parser.parse_args()

    missing = e2e.missing_packages()
    if missing:
        print(f"SKIPPED: the journeys need {', '.join(missing)} (scripts/bootstrap installs them)")
        return e2e.SKIPPED

    journey = journeys.JOURNEYS[args.journey]
    scratch = (args.output / args.journey).resolve()
    desktop = e2e.Desktop(args.build_dir.resolve(), scratch, signed_in=journey.signed_in,
                          program=args.program.resolve() if args.program else None,
                          sound=journey.sound, account=journey.account,
                          preview_ms=journey.preview_ms)
    ui = None
    try:
        desktop.start()
        # What a developer needs to look at the kept desktop from a shell.
        (scratch / "desktop.env").write_text(
            "".join(f"export {key}='{value}'\n" for key, value in desktop.env.items()))
        ui = e2e.Ui(desktop)
        journey.run(desktop, ui)
        ui.settled()
        desktop.link_starts_ended()
        print(f"PASSED {args.journey}: screenshots in {scratch / 'shots'}")
        return 0
    except Exception:
        traceback.print_exc()
        if ui is not None:
            try:
                ui.shot("failure")
                (scratch / "failure-tree.txt").write_text(ui.dump())
            except Exception:
                pass
        for log in sorted((scratch / "logs").glob("lirva-*.log")):
            print(f"--- {log.name} (last lines)")
            print("\n".join(log.read_text(errors="replace").splitlines()[-30:]))
        print(f"FAILED {args.journey}: screenshots, tree and logs in {scratch}")
        return 1
    finally:
        if ui is not None and ui.unnamed:
            (scratch / "unnamed-controls.txt").write_text("".join(f"{c}\n" for c in sorted(ui.unnamed)))
            print(f"note: {len(ui.unnamed)} focusable controls without an accessible name were "
                  f"shown, see {scratch / 'unnamed-controls.txt'}")
        if args.keep:
            print(f"desktop kept: touch {scratch / 'stop'} to end it", flush=True)
            while not (scratch / "stop").exists():
                time.sleep(1)
        desktop.close()


if __name__ == "__main__":
    sys.exit(main())
