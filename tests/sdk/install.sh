#!/usr/bin/env bash
# The SDK as a game sees it: the build installed into a scratch prefix holds the game side
# only; examples/viewer builds against it as a project of its own (find_package), and a small
# game builds with pkg-config and runs without a display; each in C++17 and in C++20.
# Usage: install.sh BUILD_DIR SOURCE_DIR CXX_COMPILER SANITIZE(ON|OFF)
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
cxx=$3
flags=
[ "$4" = ON ] && flags="-fsanitize=address,undefined"

# Inside the build folder, so ccache finds the objects of the last run under the same paths.
work=$build/sdk-test
rm -rf "$work"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() {
    echo "sdk: $*" >&2
    exit 1
}

cd "$prefix"
installed=$(find . -type f | sort)
extra=$(grep -vE '^\./include/rux/(RUX|Tessly)\.hpp$|^\./include/rux/level/[A-Za-z]+\.hpp$|^\./lib(/[^/]+)?/(libruxlevel\.a|libruxtessly\.a|cmake/RUX/RUX[A-Za-z-]*\.cmake|pkgconfig/rux-(level|tessly)\.pc)$' <<<"$installed" || true)
[ -z "$extra" ] || fail "installed beyond the game side:"$'\n'"$extra"
for want in include/rux/RUX.hpp include/rux/Tessly.hpp include/rux/level/Level.hpp libruxlevel.a libruxtessly.a \
    RUXConfig.cmake rux-level.pc rux-tessly.pc; do
    grep -q "/$want\$" <<<"$installed" || fail "$want is not installed"
done
# An installed header that reaches for an editor header would break every game.
if grep -nE '#[[:space:]]*include[[:space:]]*[<"](app|editor|env|platform|files|code|script|package|generator|gl3d)/|imgui|lua' \
    -r include; then
    fail "an installed header includes an editor header"
fi
pcdir=$(dirname "$(find "$prefix" -name rux-level.pc)")

cat >"$work/game.cpp" <<'GAME'
// Reads back an empty level and writes a one-shape frame, with no display.
#include <RUX.hpp>
#include <Tessly.hpp>
#include <SFML/System/MemoryInputStream.hpp>
#include <string>

int main() {
    rux::Graphics::setHeadless(true);
    std::string bytes;
    rux::Level().saveToMemory(bytes);
    sf::MemoryInputStream in;
    in.open(bytes.data(), bytes.size());
    rux::Level level;
    const Tessly::Object shape{4, 4, 0, 2, sf::Color::Red};
    return level.loadFromStream(in, ".") && Tessly::Save({shape}, {8, 8}, "frame.tyu", 0) ? 0 : 1;
}
GAME

for std in 17 20; do
    cmake -S "$src/examples/viewer" -B "$work/viewer$std" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_STANDARD=$std \
        -DCMAKE_CXX_STANDARD_REQUIRED=ON -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
        >"$work/log" 2>&1 || { cat "$work/log"; fail "the viewer does not configure against the SDK (C++$std)"; }
    cmake --build "$work/viewer$std" >"$work/log" 2>&1 ||
        { cat "$work/log"; fail "the viewer does not build against the SDK (C++$std)"; }

    # shellcheck disable=SC2046
    ccache "$cxx" -std=c++$std $flags "$work/game.cpp" -o "$work/game$std" \
        $(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs rux-level rux-tessly) ||
        fail "a game does not build with pkg-config (C++$std)"
    (cd "$work" && env -u DISPLAY "./game$std" 2>/dev/null) || fail "the pkg-config game (C++$std) failed to run"
done
echo "sdk: installed the game side only; the viewer and a pkg-config game build in C++17 and C++20"
