#!/usr/bin/env bash
# Lintian finds no error in the package, and no warning other than those kept
# in lintian-kept-warnings.txt with their reasons.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/package_path.sh"
fail() {
  echo "package_lintian: $*" >&2
  exit 1
}
command -v lintian >/dev/null || fail "lintian is not installed (scripts/bootstrap installs it)"

report="$(lintian --display-level '>=warning' --no-tag-display-limit "$package" 2>&1 || true)"
echo "$report"
if grep -q '^E: ' <<<"$report"; then
  fail "lintian reports errors in $package"
fi
kept="$(sed -e 's/#.*//' -e 's/[[:space:]].*//' -e '/^$/d' "$here/lintian-kept-warnings.txt")"
unexpected=0
while read -r tag; do
  [ -n "$tag" ] || continue
  if ! grep -qxF "$tag" <<<"$kept"; then
    echo "package_lintian: warning $tag is not among the kept ones" >&2
    unexpected=1
  fi
done < <(sed -n 's/^W: [^:]*: \([^ ]*\).*/\1/p' <<<"$report" | sort -u)
[ "$unexpected" = 0 ] || fail "lintian reports warnings that are not kept"
echo "package_lintian: no errors, no warnings but the kept ones in $(basename "$package")"
