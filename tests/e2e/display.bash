# Gives the end-to-end script an X server of its own, so scripts can run side by side without
# sharing the keyboard focus, the pointer, the clipboard or the screen their screenshots read.
# -displayfd lets the server take the first free display number and tell it. Key repeat
# starts after a minute: a key a script holds while a busy machine draws slowly must stay one
# press, as the script meant it.
start_own_display() {
    local fifo number
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp -ardelay 60000 3>"$fifo" >/dev/null 2>&1 &
    OWN_XVFB=$!
    read -r -t 20 number <"$fifo"
    rm -f "$fifo"
    [ -n "$number" ] || { echo "FAIL: no X server of its own started" >&2; exit 1; }
    export DISPLAY=":$number"
    unset XAUTHORITY
}
stop_own_display() { [ -n "${OWN_XVFB:-}" ] && kill "$OWN_XVFB" 2>/dev/null; }
start_own_display
