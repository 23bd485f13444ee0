#!/usr/bin/env bash
# Formats the C and C++ sources that git tracks with the project's .clang-format, or,
# with --check, lists those it would change and fails without changing any. The
# generated dsp/ImpulseResponses.cpp stays as tools/design_impulses.py writes it.
# The style is tuned for clang-format 14 (Debian 12); another version may wrap some
# lines differently.
#
#   bash scripts/format.sh              # every tracked source, in place
#   bash scripts/format.sh --check      # change nothing; exit 1 if a file is not formatted
#   bash scripts/format.sh FILE...      # only these files
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi

command -v clang-format >/dev/null || bash scripts/setup.sh --format
version=$(clang-format --version)
case "$version" in
  *"version 14."*) ;;
  *) echo "format: $version; the style is tuned for clang-format 14" >&2 ;;
esac

files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c' | grep -v '^dsp/ImpulseResponses\.cpp$')
fi

if [ "$check" -eq 1 ]; then
  clang-format --style=file --dry-run --Werror "${files[@]}"
else
  clang-format --style=file -i "${files[@]}"
fi
