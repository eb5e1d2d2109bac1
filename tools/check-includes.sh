#!/usr/bin/env bash
# Fails when a source file includes a header from a folder it must not depend on.
#
# The table is the architecture, bottom first: each folder of src/ with the folders it may
# include. A folder may name only folders above it in the table, so no two folders can ever
# depend on each other. include/RUX.hpp belongs to level and include/Tessly.hpp to generator.
# The game-side folders may also include only the system headers listed for them.
#
# Usage: check-includes.sh [ROOT]      check ROOT/src and ROOT/include (default: this tree)
#        check-includes.sh --self-test  check that the checker catches what it must
set -uo pipefail

read -r -d '' LAYERS <<'TABLE'
level:
gl3d:
generator: gl3d
package: level
tiled: level
platform:
dock:
env: level platform
editor: level env platform
panels: level env platform editor
files: level gl3d generator env platform editor
script: level env platform editor
code: level env platform editor script
app: level gl3d generator package tiled env platform dock editor panels files script code
TABLE

read -r -d '' PARTS <<'TABLE'
app/kit:
app/project:
app/export: app/kit
app/view:
app/scripting: app/kit app/project
app/files: app/kit app/project app/export
app/tessly: app/kit app/project
app/leveldialogs: app/kit
app/session: app/kit app/project
app/compare: app/kit
app/shell: app/kit app/project app/export app/view app/scripting app/files app/tessly app/leveldialogs app/session app/compare
TABLE

# Angle-bracket headers beyond the C++ standard library (names without a dot) and the POSIX
# headers <unistd.h>, <fcntl.h> and <sys/...>. Folders not listed may include any.
read -r -d '' SYSTEM <<'TABLE'
level: SFML
gl3d: SFML epoxy X11
generator: SFML epoxy X11 stb libavcodec libavformat libavutil libswscale
TABLE

declare -A allowed system
order=()
# read_table TEXT PREFIX: adds each folder of TEXT to the order, allowed PREFIX plus what its
# line names, each of which must stand above it; returns 1 when one does not.
read_table() {
    local folder deps earlier ok=0
    while IFS=: read -r folder deps; do
        [ -n "$folder" ] || continue
        for dep in $deps; do
            earlier=0
            for f in "${order[@]}"; do [ "$f" = "$dep" ] && earlier=1; done
            if [ $earlier -eq 0 ]; then
                echo "check-includes: $folder may include $dep, which is not listed above it" >&2
                ok=1
            fi
        done
        order+=("$folder")
        allowed[$folder]="$2$deps "
    done <<<"$1"
    return $ok
}

load_tables() {
    local folder deps ok=0
    read_table "$LAYERS" " " || ok=1
    # A part reaches what app reaches; app itself holds nothing but parts.
    read_table "$PARTS" "${allowed[app]:-}" || ok=1
    while IFS=: read -r folder deps; do
        [ -n "$folder" ] && system[$folder]=" $deps "
    done <<<"$SYSTEM"
    return $ok
}

# Prints one line per include that breaks the table; returns 1 when there is any.
check_tree() {
    local root=$1 status=0 file folder number text target head name
    local -A folderOf
    while IFS= read -r file; do
        case $file in
            include/RUX.hpp) folder=level ;;
            include/Tessly.hpp) folder=generator ;;
            include/*) echo "$file: a public header the table does not place"; status=1; continue ;;
            src/app/*/*) folder=${file#src/}; folder=${folder%/*}; folder=${folder%%/*}/$(cut -d/ -f2 <<<"$folder") ;;
            src/app/*) echo "$file: every file of src/app belongs in the folder of its part"; status=1; continue ;;
            *) folder=${file#src/}; folder=${folder%%/*} ;;
        esac
        if [ -z "${allowed[$folder]+set}" ]; then
            echo "$file: src/$folder is not in the table of tools/check-includes.sh"
            status=1
            continue
        fi
        folderOf[$file]=$folder
    done < <(cd "$root" && find src include -type f \( -name '*.hpp' -o -name '*.cpp' -o -name '*.h' \) | sort)

    while IFS=: read -r file number text; do
        folder=${folderOf[$file]:-}
        [ -n "$folder" ] || continue
        [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\">]+) ]] || continue
        name=${BASH_REMATCH[2]}
        target=
        case $name in
            RUX.hpp) target=level ;;
            Tessly.hpp) target=generator ;;
            app/*/*) head=app/$(cut -d/ -f2 <<<"$name"); [ -n "${allowed[$head]+set}" ] && target=$head ;;
            */*) head=${name%%/*}; [ -n "${allowed[$head]+set}" ] && target=$head ;;
        esac
        if [ -z "$target" ]; then
            if [ "${BASH_REMATCH[1]}" = '"' ]; then
                # Quoted and not a folder of ours: a header next to the file.
                [ -e "$root/$(dirname "$file")/$name" ] && continue
                echo "$file:$number: \"$name\" is neither beside the file nor in a folder of the table"
                status=1
                continue
            fi
            [ -n "${system[$folder]+set}" ] || continue
            [[ $name != *.* ]] && continue
            [[ $name == unistd.h || $name == fcntl.h || $name == sys/* ]] && continue
            [[ $name == */* && ${system[$folder]} == *" ${name%%/*} "* ]] && continue
            echo "$file:$number: $folder includes <$name>; besides the standard headers it may use only $(Words "${system[$folder]}")"
            status=1
            continue
        fi
        [ "$target" = "$folder" ] && continue
        if [[ ${allowed[$folder]} != *" $target "* ]]; then
            echo "$file:$number: $folder includes $name; $folder may include only $(Words "${allowed[$folder]}")"
            status=1
        fi
    done < <(cd "$root" && grep -rnE --include='*.hpp' --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include' src include)
    return $status
}

# "a b" -> "a, b"; nothing -> "its own headers".
Words() {
    local w=($1)
    if [ ${#w[@]} -eq 0 ]; then echo "its own headers"; else local IFS=,; echo "${w[*]}" | sed 's/,/, /g'; fi
}

self_test() {
    local dir failed=0 expect body name
    # Each case: a file, its line, and whether the tree must pass (0) or fail (1).
    while IFS='|' read -r expect name body; do
        dir=$(mktemp -d)
        mkdir -p "$dir/src/level" "$dir/src/editor" "$dir/include" "$dir/src/app/kit"
        echo '#pragma once' >"$dir/src/editor/Scene.hpp"
        echo '#pragma once' >"$dir/src/app/kit/Dialog.hpp"
        echo '#pragma once' >"$dir/src/level/Level.hpp"
        mkdir -p "$dir/$(dirname "$name")"
        printf '%s\n' "$body" >>"$dir/$name"
        check_tree "$dir" >/dev/null
        if [ $? -ne "$expect" ]; then
            echo "self-test: $name with '$body' should $([ "$expect" = 0 ] && echo pass || echo fail)"
            failed=1
        fi
        rm -rf "$dir"
    done <<'CASES'
0|src/editor/A.cpp|#include "level/Level.hpp"
0|src/editor/A.cpp|#include "Scene.hpp"
0|src/editor/A.cpp|#include <imgui.h>
0|src/level/A.cpp|#include <SFML/Graphics.hpp>
0|src/level/A.cpp|  #  include <sys/stat.h>
0|src/app/shell/A.cpp|#include <Tessly.hpp>
0|src/app/shell/A.cpp|#include "app/session/ProjectSession.hpp"
0|src/app/files/A.cpp|#include "app/kit/Dialog.hpp"
0|src/app/files/A.cpp|#include "editor/Scene.hpp"
0|src/app/kit/A.cpp|#include "Dialog.hpp"
1|src/level/A.cpp|#include "editor/Scene.hpp"
1|src/level/A.cpp|#include <imgui.h>
1|src/level/A.cpp|#include <epoxy/gl.h>
1|src/level/A.cpp|#include <Tessly.hpp>
1|src/generator/A.cpp|#include "RUX.hpp"
1|src/env/A.cpp|#include "editor/Scene.hpp"
1|src/editor/A.cpp|#include "Missing.hpp"
1|src/sound/A.cpp|#include <vector>
1|include/Extra.hpp|#include <vector>
1|src/app/A.cpp|#include <vector>
1|src/app/kit/A.cpp|#include "app/shell/App.hpp"
1|src/app/files/A.cpp|#include "app/session/ProjectSession.hpp"
1|src/app/view/A.cpp|#include "app/App.hpp"
1|src/app/kit/A.cpp|#include "app/nowhere/A.hpp"
CASES
    order=()
    LAYERS=$'level:\nenv: level editor\neditor: level'
    allowed=()
    if load_tables 2>/dev/null; then
        echo "self-test: a table naming a folder below the one that may include it should be refused"
        failed=1
    fi
    [ $failed -eq 0 ] && echo "check-includes: self-test passed"
    return $failed
}

load_tables || exit 1
if [ "${1:-}" = "--self-test" ]; then
    self_test
    exit
fi
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
if check_tree "$root"; then
    echo "check-includes: every include follows the table"
else
    exit 1
fi
