# The update check never holds the editor up: with a server that accepts and never answers,
# the first frame comes, the editor keeps answering keys, and quitting does not wait for the
# server. A server with a newer version is asked for it at start-up.
source "$(dirname "$0")/common.bash"

# serve MODE PORTFILE LOGFILE: a server on 127.0.0.1 at a free port that ends by itself after
# 60 s; "silent" accepts and never answers, "newer" answers every request with version 1.8.0.
serve() {
    python3 - "$@" <<'PY' &
import socket, sys, time
mode, portfile, logfile = sys.argv[1:4]
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(8); s.settimeout(0.5)
open(portfile + ".tmp", "w").write(str(s.getsockname()[1]))
import os; os.rename(portfile + ".tmp", portfile)
held = []
end = time.time() + 60
while time.time() < end:
    try:
        c, _ = s.accept()
    except socket.timeout:
        continue
    c.settimeout(2)
    try:
        request = c.recv(2048)
    except OSError:
        request = b""
    open(logfile, "ab").write(request)
    if mode == "silent":
        held.append(c)
    else:
        body = b"1\n8\n0\nx\n0\n0\n0\nfaster exports\n"
        c.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
        c.close()
PY
    PIDS+=("$!")
    for _ in $(seq 1 50); do [ -s "$2" ] && return 0; sleep 0.1; done
    fail "the $1 server did not start"
}

# start_against NAME: starts the editor pointed at server NAME and waits until it has asked.
start_against() {
    printf '{"checkUpdatesOnStart":"1","targetHTTPServer":"127.0.0.1:%s",%s}' "$(cat "$INST/$1.port")" "$FPS_CAP" > "$INST/sett.json"
    start_editor
    wait_window
    wait_started
    for _ in $(seq 1 50); do grep -q "GET /" "$INST/$1.log" 2>/dev/null && break; sleep 0.1; done
    grep -q "GET /rux/latest-version HTTP/1.1" "$INST/$1.log" || fail "the editor did not ask the $1 server"
}

serve silent "$INST/silent.port" "$INST/silent.log"
start_against silent
# Still answering while the server keeps silent: Escape on the start screen quits at once,
# and the pending check (2 s at most) does not keep the process alive.
start=$(date +%s%N)
press Escape
wait_exit 20
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$EXIT_CODE" = 0 ] || fail "exit status $EXIT_CODE"
[ "$elapsed" -lt 8000 ] || fail "quitting took $elapsed ms"

serve newer "$INST/newer.port" "$INST/newer.log"
start_against newer
# The dialog's two buttons, "DOWNLOAD" and "LATER", side by side in the middle of the window.
wait_buttons "$INST/newer.png" 440 660 436 || fail "no update dialog"
press Escape
wait_exit 20
echo "update_check: ok"
