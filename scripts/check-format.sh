#!/usr/bin/env bash
# Checks that every C++ file under version control follows .clang-format, and names those that
# do not. `make test` runs it; `clang-format -i FILE...` puts the named files right.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
    echo "check-format: clang-format is missing (scripts/install-deps.sh installs it)" >&2
    exit 2
fi

# One line per file that differs from its formatted text. Files are checked in parallel, sixteen
# to each clang-format.
misformatted=$(git ls-files -z '*.cpp' '*.h' |
    xargs -0 -r -n 16 -P "$(nproc)" sh -c '
        for f; do [ -e "$f" ] || continue; clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' check |
    sort)

if [ -n "$misformatted" ]; then
    echo "These files do not follow .clang-format ($(clang-format --version)):" >&2
    echo "$misformatted" | sed 's/^/  /' >&2
    echo "Put them right with: clang-format -i <file>..." >&2
    exit 1
fi
echo "check-format: every C++ file follows .clang-format"
