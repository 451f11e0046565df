#!/usr/bin/env bash
# Checks one part of an installed Orlenz tree.
#   checkInstall.sh install <prefix> <cmake> <build dir>   installs the build into an empty <prefix>
#   checkInstall.sh programs|desktop_entry|mime_type|icons <prefix>
# Prints every fault it finds and exits with 1 if there was any.
set -euo pipefail

part=$1
prefix=$2
faults=0

fault() {
    echo "FAULT: $*" >&2
    faults=$((faults + 1))
}

require_tool() { # <program> <Debian package>
    command -v "$1" >/dev/null || { echo "checkInstall: needs $1 (Debian package $2)" >&2; exit 2; }
}

# The type and the icon names that the desktop entry, the mime package and the icon theme share.
file_type=application/x-orlenz-cavity
file_icon=application-x-orlenz-cavity
icon_sizes=(16 22 24 32 48 64 128 256)
entry="$prefix/share/applications/orlenz.desktop"

install_tree() { # <cmake> <build dir>
    unset DESTDIR
    rm -rf "$prefix"
    "$1" --install "$2" --prefix "$prefix"
}

check_programs() {
    local installed=""
    if [ -d "$prefix/bin" ]; then installed=$(cd "$prefix/bin" && echo *); fi
    [ "$installed" = "orlenz orlenz-cli" ] || fault "bin/ holds '$installed', expected 'orlenz orlenz-cli'"
    for program in orlenz orlenz-cli; do
        if [ ! -f "$prefix/bin/$program" ] || [ ! -x "$prefix/bin/$program" ]; then
            fault "bin/$program is not an executable file"
        fi
    done
    # The installed command-line program runs on its own, away from the build tree.
    if ! (cd / && "$prefix/bin/orlenz-cli" --help >/dev/null 2>&1); then
        fault "bin/orlenz-cli --help fails"
    fi
}

desktop_value() { # <key>: the key's value in the desktop entry's main group
    sed -n "/^\[Desktop Entry\]/,/^\[/ s/^$1=//p" "$entry"
}

check_desktop_entry() {
    require_tool desktop-file-validate desktop-file-utils
    [ -f "$entry" ] || { fault "share/applications/orlenz.desktop is missing"; return; }

    local report
    report=$(desktop-file-validate "$entry" 2>&1) || fault "desktop-file-validate rejects the entry"
    [ -z "$report" ] || fault "desktop-file-validate reports: $report"

    # What the desktop launches must be what was installed, with the file it is asked to open.
    local exec program icon
    exec=$(desktop_value Exec)
    program=${exec%% *}
    [ -x "$prefix/bin/$program" ] || fault "Exec runs '$program', which is not in bin/"
    [[ " $exec " == *" %f "* ]] || fault "Exec '$exec' does not pass the file to open (%f)"
    icon=$(desktop_value Icon)
    [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fault "Icon '$icon' is not an installed icon"
    [[ ";$(desktop_value MimeType)" == *";$file_type;"* ]] || fault "MimeType does not list $file_type"
    [ "$(desktop_value GenericName)" = "Laser cavity designer" ] || fault "GenericName is not 'Laser cavity designer'"
}

check_mime_type() {
    require_tool xmllint libxml2-utils
    require_tool update-mime-database shared-mime-info
    local mime="$prefix/share/mime"
    local package="$mime/packages/orlenz.xml"
    [ -f "$package" ] || { fault "share/mime/packages/orlenz.xml is missing"; return; }
    xmllint --noout "$package" || fault "the mime package is not well-formed XML"

    # Build the database from the installed package alone, as the system's trigger does, and read
    # back which type a cavity file name gets and which icon that type shows. The prefix is named
    # as a data directory, so the tool has no reason to warn that nobody will read the database.
    local report
    if ! report=$(XDG_DATA_DIRS="$prefix/share" update-mime-database "$mime" 2>&1); then
        fault "update-mime-database fails: $report"
        return
    fi
    [ -z "$report" ] || fault "update-mime-database reports: $report"
    local by_glob
    by_glob=$(awk -F: '$3 == "*.oz" { print $2 }' "$mime/globs2")
    [ "$by_glob" = "$file_type" ] || fault "*.oz maps to '$by_glob' in globs2, expected $file_type"
    grep -qx "$file_type:$file_icon" "$mime/icons" 2>/dev/null || fault "$file_type does not show the icon $file_icon"
    grep -q "<comment>Orlenz cavity</comment>" "$mime/$file_type.xml" 2>/dev/null ||
        fault "$file_type is not described as 'Orlenz cavity'"
}

check_icon() { # <path below the theme> <file's description>
    local path="$prefix/share/icons/hicolor/$1"
    [ -f "$path" ] || { fault "icon $1 is missing"; return; }
    [[ "$(file -b "$path")" == "$2"* ]] || fault "icon $1 is '$(file -b "$path")', expected '$2'"
}

check_icons() {
    require_tool file file
    for size in "${icon_sizes[@]}"; do
        check_icon "${size}x${size}/apps/orlenz.png" "PNG image data, $size x $size,"
        check_icon "${size}x${size}/mimetypes/$file_icon.png" "PNG image data, $size x $size,"
    done
    check_icon scalable/apps/orlenz.svg "SVG Scalable Vector Graphics image"
    check_icon "scalable/mimetypes/$file_icon.svg" "SVG Scalable Vector Graphics image"
}

case "$part" in
install) install_tree "$3" "$4" ;;
programs) check_programs ;;
desktop_entry) check_desktop_entry ;;
mime_type) check_mime_type ;;
icons) check_icons ;;
*) echo "checkInstall: unknown part '$part'" >&2; exit 2 ;;
esac
[ "$faults" -eq 0 ]
