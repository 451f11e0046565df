#!/bin/sh
# Starts the real program on the command line a desktop entry would use: `orlenz FILE`.
#   startOrlenz.sh <orlenz> <cavity file>
# With two file arguments it must refuse with a usage line and exit status 2. With one it must
# open the file (which then stands first among the recent files in its settings) and keep running
# until it is ended. Settings go to a temporary folder, the version check to a closed loopback
# port, the window to the offscreen platform.
set -u
program=$1
file=$2
scratch=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$scratch" ORLENZ_VERSION_URL=http://127.0.0.1:1/version QT_QPA_PLATFORM=offscreen

"$program" "$file" "$file" >"$scratch/refused" 2>&1
status=$?
if [ "$status" -ne 2 ] || ! grep -q '^usage: orlenz \[cavity-file\]$' "$scratch/refused"; then
    echo "two arguments: exit status $status, output:"
    cat "$scratch/refused"
    exit 1
fi

"$program" "$file" >"$scratch/output" 2>&1 &
pid=$!
settings="$scratch/Orlenz/Orlenz.conf"
for _ in $(seq 100); do
    grep -qF "recentFiles=$file" "$settings" 2>/dev/null && break
    sleep 0.1
done
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "orlenz ended at start with status $?, output:"
    cat "$scratch/output"
    exit 1
fi
if ! grep -qF "recentFiles=$file" "$settings" 2>/dev/null; then
    echo "orlenz did not open $file, output:"
    cat "$scratch/output"
    exit 1
fi
echo "orlenz opened $file"
