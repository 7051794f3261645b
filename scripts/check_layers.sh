#!/usr/bin/env bash
# Checks every #include of the project's C++ files against the layering, the
# same graph the CMake libraries link (scripts/check_layer_links.py holds the
# table against a configured build's link graph): a file may include its own
# layer and the layers its row names, nothing else. The pure libraries include
# no Qt.
# Each include against the layering is named with its file and line.
# Usage: check_layers.sh [project root]    (default: this script's project)
set -euo pipefail

ROOT="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"

# A layer is a folder (or one file) of the project; a file belongs to the
# longest layer its path starts with, and so does the file an include names.
# "pure" stands for every pure library; "all" for every layer.
#
# layer                                          may include (besides itself)
LAYERS='
text                                             -
codec                                            text
transforms                                       text
sound                                            text codec
practice                                         text codec sound
keyer                                            text codec sound practice decoder
decoder                                          text codec
record                                           text codec sound practice keyer decoder
contest                                          text codec sound practice
ui/framework                                     -
ui/sound_output/plugin                           ui/sound_output/sound_output_module.h
ui/sound_output/plugin/sound_output_config.h     -
ui/sound_output                                  ui/framework ui/sound_output/plugin/sound_output_config.h
ui/web_view/plugin                               ui/web_view/web_view_module.h
ui/web_view/plugin/side_panel_config.h           -
ui/web_view                                      ui/framework ui/web_view/plugin/side_panel_config.h
ui/audio                                         text codec sound ui/framework ui/sound_output
ui/widgets                                       text codec sound practice keyer decoder ui/framework
ui/practice                                      text codec sound practice keyer decoder record ui/framework ui/widgets ui/sound_output ui/audio
ui/windows                                       pure ui/framework ui/widgets ui/sound_output ui/web_view ui/audio ui/practice ui/web_view/plugin/side_panel_config.h
app                                              pure ui/framework ui/widgets ui/sound_output ui/web_view ui/audio ui/practice ui/windows
tests                                            all
bench                                            all
'
# The pure libraries: no Qt, no ui/, no app/.
PURE='text codec transforms sound practice keyer decoder record contest'

cd "$ROOT"
mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- \
    '*.cpp' '*.h' '*.inc' '*.h.in' | sort -zu)
((${#files[@]} > 0)) || { echo "check_layers: no C++ files under $ROOT" >&2; exit 1; }

# file:line:text of every include, fed to the checker with the table first.
{
    printf '%s\n' "$LAYERS" | sed -e '/^[[:space:]]*$/d' -e 's/^/LAYER /'
    echo "PURE $PURE"
    grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' -- "${files[@]}" || true
} | awk '
function layerOf(path,    name, best) {
    best = ""
    for (name in allowed) {
        if ((path == name || index(path, name "/") == 1) && length(name) > length(best)) {
            best = name
        }
    }
    return best
}
$1 == "LAYER" {
    allowed[$2] = ""
    for (i = 3; i <= NF; ++i) {
        if ($i == "-") continue
        allowed[$2] = allowed[$2] " " $i
    }
    allowed[$2] = allowed[$2] " "
    next
}
$1 == "PURE" {
    for (i = 2; i <= NF; ++i) pure[$i] = 1
    next
}
{
    # file:line:#include "path" (or <path>)
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2)
    line = rest; sub(/:.*/, "", line)
    text = substr(rest, length(line) + 2)
    where = file ":" line ": "

    from = layerOf(file)
    if (from == "") {
        if (!(file in unplaced)) {
            unplaced[file] = 1
            print file ": in no layer; add its folder to the table in scripts/check_layers.sh"
            ++faults
        }
        next
    }

    if (match(text, /<[^>]*>/)) {
        header = substr(text, RSTART + 1, RLENGTH - 2)
        if ((from in pure) && header ~ /^Q/) {
            print where "pure library " from " includes Qt: <" header ">"
            ++faults
        }
        next
    }
    if (!match(text, /"[^"]*"/)) next
    path = substr(text, RSTART + 1, RLENGTH - 2)
    if (index(path, "/") == 0) next   # the file'"'"'s own moc output and the like

    to = layerOf(path)
    if (to == from || allowed[from] ~ / all /) next
    if (to == "") {
        print where "includes \"" path "\", which is in no layer"
        ++faults
        next
    }
    if (index(allowed[from], " " to " ") || index(allowed[from], " " path " ")) next
    if ((to in pure) && allowed[from] ~ / pure /) next
    print where from " may not include " to ": \"" path "\""
    ++faults
}
END {
    if (faults > 0) {
        print faults " include(s) against the layering (table: scripts/check_layers.sh)"
        exit 1
    }
}'
