#!/usr/bin/env bash
# The package, extracted with dpkg -x into a scratch folder, starts from there
# with the release build tree moved away: the program finds its private
# libraries through its own run path, and no path of the build or the checkout
# is in what it ships. It runs offscreen with HOME and every XDG base folder in
# the scratch folder, logs "Start app", loads its libraries from the extracted
# tree (the preview player's module not yet: it is loaded when something is
# first played, by name on the same run path, and its own libraries are all
# found from there), and quits with status 0 on SIGTERM, having written its
# files under the XDG folders and nothing under HOME or where it was started.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/package_path.sh"
fail() {
  echo "package_starts_extracted: $*" >&2
  [ -s "${log:-/nonexistent}" ] && sed 's/^/  lirva: /' "$log" >&2
  exit 1
}

scratch="$(mktemp -d "${TMPDIR:-/tmp}/lirva-package-start.XXXXXX")"
release="$root/build/release"
moved="$root/build/release.moved-away.$$"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
  fi
  if [ -d "$moved" ]; then
    mv "$moved" "$release"
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

tree="$scratch/root"
dpkg -x "$package" "$tree"
program="$tree/usr/bin/lirva"
[ -x "$program" ] || fail "the package has no /usr/bin/lirva"
private="$(dirname "$(find "$tree/usr/lib" -name libApp.so | head -n 1)")"
for library in libApp.so liblirva_toolkit.so libPreviewPlayer.so; do
  [ -f "$private/$library" ] || fail "the package has no $library in a private library folder"
done
relative="${private#"$tree/usr/"}"

runpath() { readelf -d "$1" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]$/\1/p'; }
[ "$(runpath "$program")" = "\$ORIGIN/../$relative" ] ||
  fail "the program's run path is '$(runpath "$program")', not \$ORIGIN/../$relative"
for library in libApp.so libPreviewPlayer.so; do
  [ "$(runpath "$private/$library")" = '$ORIGIN' ] ||
    fail "$library's run path is '$(runpath "$private/$library")'"
done
if leaks="$(grep -rlF "$root" "$tree")"; then
  fail "files of the package name the checkout $root: $leaks"
fi

if [ -d "$release" ]; then
  mv "$release" "$moved"
fi
if missing="$(env -i PATH=/usr/bin:/bin ldd "$private/libPreviewPlayer.so" | grep "not found")"; then
  fail "the preview player's module lacks libraries: $missing"
fi

for folder in home data config cache runtime cwd; do
  mkdir -p "$scratch/$folder"
done
chmod 700 "$scratch/runtime"
log="$scratch/lirva.log"
: >"$log"
mkfifo "$scratch/output"
# A clean environment: no library path, no application library named by
# hand, no session bus or display of the machine, and its own runtime folder
# (so that no running Lirva receives this start as a second instance).
(cd "$scratch/cwd" && exec env -i PATH=/usr/bin:/bin LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
  HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
  XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" \
  "$program" >"$scratch/output" 2>&1) &
pid=$!
exec {output}<"$scratch/output"

# Reads its output until it logs "Start app" or ends, within two minutes.
started=0
deadline=$((SECONDS + 120))
while [ "$SECONDS" -lt "$deadline" ] &&
  IFS= read -r -t "$((deadline - SECONDS))" line <&"$output"; do
  printf '%s\n' "$line" >>"$log"
  if [[ "$line" == *"Start app"* ]]; then
    started=1
    break
  fi
done
[ "$started" = 1 ] || fail "it did not log \"Start app\""
# The rest of its output, so that it never waits on a full pipe.
cat <&"$output" >>"$log" &
drain=$!

maps="$(cat "/proc/$pid/maps")"
for library in libApp.so liblirva_toolkit.so; do
  loaded="$(grep -o "/[^ ]*/$library\$" <<<"$maps" | sort -u)"
  [ "$loaded" = "$private/$library" ] ||
    fail "$library is loaded from '${loaded:-nowhere}', not from the extracted package"
done

# The preview player's module is looked up by name on the program's run path
# (checked above) the first time something plays, and not before.
if grep -q "/libPreviewPlayer.so\$" <<<"$maps"; then
  fail "the preview player's module is loaded at start"
fi

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
wait "$drain" || true
[ "$status" = 0 ] || fail "it exited with status $status on SIGTERM"

# Every file it wrote is under the XDG folders; none under HOME or where it ran.
stray="$(find "$scratch/home" "$scratch/cwd" -mindepth 1)"
[ -z "$stray" ] || fail "it wrote outside the XDG folders: $stray"
[ -d "$scratch/data/Lirva" ] || fail "it wrote no data under XDG_DATA_HOME/Lirva"
echo "written under the XDG folders:"
(cd "$scratch" && find data config cache -type f | sort | sed 's/^/  /')
echo "package_starts_extracted: $(basename "$package") started from $tree and quit on SIGTERM"
