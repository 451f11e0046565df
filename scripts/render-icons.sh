#!/usr/bin/env bash
# Renders the icons drawn in resources/Icons/svg into the PNGs the program loads: each at its
# own size and at twice that size as <name>@2x.png, which Qt picks on high-density screens.
# Then lists every PNG in resources/icons.qrc under the alias "Icons/<file>".
# Needs rsvg-convert (Debian package librsvg2-bin). The PNGs are kept in the repository, so
# building the program does not need this script.
set -euo pipefail
cd "$(dirname "$0")/../resources/Icons"

render() { # <name> <size>
    rsvg-convert -w "$2" -h "$2" "svg/$1.svg" -o "$1.png"
    rsvg-convert -w "$(($2 * 2))" -h "$(($2 * 2))" "svg/$1.svg" -o "$1@2x.png"
}

for svg in svg/*.svg; do
    name=$(basename "$svg" .svg)
    case "$name" in
    icon_*) render "$name" 40 ;;   # element buttons and the cavity schematic
    t_*) render "$name" 32 ;;      # main window toolbar
    p_*) render "$name" 24 ;;      # plot navigation toolbars
    orlenz) rsvg-convert -w 256 -h 256 "$svg" -o orlenz.png ;;
    *) echo "render-icons: no size known for $name" >&2; exit 1 ;;
    esac
done

cd ..
{
    echo '<!DOCTYPE RCC>'
    echo '<RCC version="1.0">'
    echo '<qresource prefix="/">'
    for png in Icons/*.png; do
        echo "    <file alias=\"$png\">$png</file>"
    done
    echo '</qresource>'
    echo '</RCC>'
} >icons.qrc
