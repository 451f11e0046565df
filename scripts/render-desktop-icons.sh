#!/usr/bin/env bash
# Renders the icons that the installed program shows on the desktop into the hicolor theme's
# fixed sizes under packaging/icons/hicolor: the program's icon (resources/Icons/svg/orlenz.svg)
# as apps/orlenz.png and the cavity-file icon (packaging/icons/application-x-orlenz-cavity.svg)
# as mimetypes/application-x-orlenz-cavity.png. The SVGs themselves are installed as the
# scalable icons.
# Needs rsvg-convert (Debian package librsvg2-bin). The PNGs are kept in the repository, so
# building and installing the program does not need this script.
set -euo pipefail
cd "$(dirname "$0")/.."

app_icon=resources/Icons/svg/orlenz.svg
file_icon=packaging/icons/application-x-orlenz-cavity.svg
theme=packaging/icons/hicolor

for size in 16 22 24 32 48 64 128 256; do
    dir="$theme/${size}x${size}"
    mkdir -p "$dir/apps" "$dir/mimetypes"
    rsvg-convert -w "$size" -h "$size" "$app_icon" -o "$dir/apps/orlenz.png"
    rsvg-convert -w "$size" -h "$size" "$file_icon" -o "$dir/mimetypes/application-x-orlenz-cavity.png"
done
