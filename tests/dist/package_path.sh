# Sourced by the package tests: sets `package` to the package to check, the
# one LIRVA_PACKAGE names or else the one scripts/package left in the release
# build tree, or exits with 77 (the tests' "skipped") when there is none.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
package="${LIRVA_PACKAGE:-}"
if [ -z "$package" ]; then
  package="$(ls -t "$root"/build/release/package/lirva_*.deb 2>/dev/null | head -n 1 || true)"
fi
if [ -z "$package" ] || [ ! -f "$package" ]; then
  echo "no package built: run scripts/package (or set LIRVA_PACKAGE) first; skipped"
  exit 77
fi
package="$(realpath "$package")"
