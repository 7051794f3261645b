#!/usr/bin/env bash
# scripts/check_layers.sh on a scratch project: every include of the table
# below sits on line 3 of its own file; the check must name exactly the
# faulty ones with file and line, fail when there is one, and pass on the
# project as it is.
# Usage: check_layers_test.sh <project root>
set -uo pipefail

ROOT="$(cd "$1" && pwd)"
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
failures=0

# file                              line 3 of the file                          expected
CASES='
codec/qt.cpp                        #include <QString>                          fault
codec/up.cpp                        #include "sound/rendering.h"                fault
codec/text.cpp                      #include "text/utf16.h"                     ok
practice/ui.cpp                     #include "ui/framework/log.h"                fault
sound/app.cpp                       #include "app/window_registry.h"            fault
transforms/gmp.cpp                  #include <gmp.h>                            ok
keyer/below.cpp                     #include "practice/timing.h"                 ok
keyer/ui.h                          #include "ui/widgets/controls.h"            fault
keyer/qt.cpp                        #include <QtCore/QObject>                   fault
decoder/below.cpp                   #include "codec/morse_codec.h"              ok
decoder/unlinked.cpp                #include "sound/rendering.h"                fault
decoder/sideways.cpp                #include "keyer/keyer.h"                    fault
ui/framework/up.cpp                 #include "ui/widgets/text_box.h"            fault
ui/framework/windows.cpp            #include "ui/windows/form1.h"               fault
ui/framework/qt.cpp                 #include <QWidget>                          ok
ui/widgets/up.cpp                   #  include "ui/windows/form2.h"             fault
ui/widgets/down.cpp                 #include "ui/framework/twips.h"             ok
ui/widgets/pure.cpp                 #include "text/large_text.h"               ok
ui/windows/app.cpp                  #include "app/window_registry.h"            fault
ui/windows/module.cpp               #include "ui/web_view/plugin/panel_web_view.h" fault
ui/windows/config.cpp               #include "ui/web_view/plugin/side_panel_config.h" ok
ui/windows/keyer.cpp                #include "keyer/keyer.h"                    ok
ui/windows/own.cpp                  #include "own_test.moc"                     ok
ui/sound_output/plugin/up.cpp       #include "ui/framework/log.h"                fault
ui/sound_output/plugin/iface.cpp    #include "ui/sound_output/sound_output_module.h" ok
ui/audio/loader.cpp                 #include "ui/sound_output/sound_output_loader.h" ok
ui/audio/widgets.cpp                #include "ui/widgets/controls.h"            fault
app/registry.cpp                    #include "ui/windows/form1.h"               ok
tests/ui/any.cpp                    #include "app/window_registry.h"            ok
misc/stray.cpp                      #include <vector>                           fault
'

PROJECT="$SCRATCH/project"
mkdir -p "$PROJECT"
# The include line of a case, without the expectation.
include_of() { sed -E 's/[[:space:]]+[a-z]+$//' <<<"$1"; }

while read -r file include; do
    [[ -n "$file" ]] || continue
    mkdir -p "$PROJECT/$(dirname "$file")"
    printf '// %s\n\n%s\n' "$file" "$(include_of "$include")" >"$PROJECT/$file"
done <<<"$CASES"
# A commented-out include is no include.
printf '// #include "ui/windows/form1.h"\n' >"$PROJECT/codec/comment.cpp"
git -C "$PROJECT" init -q

"$ROOT/scripts/check_layers.sh" "$PROJECT" >"$SCRATCH/out.txt" 2>&1
status=$?
if ((status == 0)); then
    echo "FAIL: the check passes on faulty includes" >&2
    failures=$((failures + 1))
fi

while read -r file include; do
    [[ -n "$file" ]] || continue
    expected="${include##* }"
    if [[ "$file" == misc/* ]]; then
        named="^$file: in no layer"
    else
        named="^$file:3: "
    fi
    if [[ "$expected" == fault ]] && ! grep -q "$named" "$SCRATCH/out.txt"; then
        echo "FAIL: $file ($(include_of "$include")) is not named" >&2
        failures=$((failures + 1))
    elif [[ "$expected" == ok ]] && grep -q "^$file:" "$SCRATCH/out.txt"; then
        echo "FAIL: $file ($(include_of "$include")) is named: $(grep "^$file:" "$SCRATCH/out.txt")" >&2
        failures=$((failures + 1))
    fi
done <<<"$CASES"
if grep -q '^codec/comment.cpp' "$SCRATCH/out.txt"; then
    echo "FAIL: a commented-out include is named" >&2
    failures=$((failures + 1))
fi

# The project itself keeps to its layers.
if ! "$ROOT/scripts/check_layers.sh" "$ROOT" >"$SCRATCH/project.txt" 2>&1; then
    echo "FAIL: the project breaks its layering:" >&2
    cat "$SCRATCH/project.txt" >&2
    failures=$((failures + 1))
fi

if ((failures > 0)); then
    echo "--- check output on the scratch project:" >&2
    cat "$SCRATCH/out.txt" >&2
    exit 1
fi
echo "check_layers: every case as expected"
