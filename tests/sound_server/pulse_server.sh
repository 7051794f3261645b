#!/usr/bin/env bash
# A private PulseAudio server for the sound tests, with one sink that writes
# everything it plays to a file, so that a test can compare what reached the
# sink with what the program rendered, and one source (the default input)
# that records whatever a test writes into a fifo. It has its own folder (runtime files,
# socket, state) and never touches a desktop's own sound server.
#
#   pulse_server.sh start DIR   starts it; clients use PULSE_SERVER=unix:DIR/native;
#                               the sink's samples (s16le, 48 kHz, mono) grow in DIR/sink.raw;
#                               samples written to DIR/source.fifo (the same format) are
#                               what the default source records
#   pulse_server.sh stop DIR    stops it and removes nothing but its processes
#   pulse_server.sh pause DIR   stalls it (SIGSTOP): its socket still takes connections but
#                               nothing answers, as a hung server does
#   pulse_server.sh resume DIR  lets a paused server go on (SIGCONT)
#
# Without pulseaudio installed, start only notes DIR/absent and succeeds: the
# tests that need the server skip.
set -euo pipefail

action="${1:?start or stop}"
dir="${2:?folder}"

stop_server() {
    local name pid
    for name in capture server; do
        if [[ -f "$dir/$name.pid" ]]; then
            pid="$(cat "$dir/$name.pid")"
            kill "$pid" 2>/dev/null || true
            kill -s CONT "$pid" 2>/dev/null || true # a paused server takes the signal only then
            for _ in $(seq 1 50); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
            kill -9 "$pid" 2>/dev/null || true
            rm -f "$dir/$name.pid"
        fi
    done
}

case "$action" in
start)
    stop_server 2>/dev/null || true
    rm -rf "$dir"
    mkdir -p "$dir/runtime" "$dir/state" "$dir/home"
    if ! command -v pulseaudio >/dev/null 2>&1; then
        echo "pulseaudio is not installed; the sound server tests skip" | tee "$dir/absent"
        exit 0
    fi
    # The sink paces itself by the clock: a file reader never makes it wait.
    HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" PULSE_RUNTIME_PATH="$dir/runtime" \
        PULSE_STATE_PATH="$dir/state" \
        setsid pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
        --disallow-exit --log-target=stderr \
        -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
        -L "module-pipe-sink file=$dir/sink.fifo format=s16le rate=48000 channels=1 sink_name=tinkvell_test use_system_clock_for_timing=yes" \
        -L "module-pipe-source file=$dir/source.fifo format=s16le rate=48000 channels=1 source_name=tinkvell_input" \
        </dev/null >"$dir/server.log" 2>&1 &
    echo $! >"$dir/server.pid"
    for _ in $(seq 1 100); do
        [[ -p "$dir/sink.fifo" && -p "$dir/source.fifo" && -S "$dir/native" ]] && break
        sleep 0.1
    done
    if [[ ! -p "$dir/sink.fifo" || ! -S "$dir/native" ]]; then
        cat "$dir/server.log" >&2
        stop_server
        echo "the private sound server did not start" >&2
        exit 1
    fi
    setsid cat "$dir/sink.fifo" </dev/null >"$dir/sink.raw" 2>/dev/null &
    echo $! >"$dir/capture.pid"
    for _ in $(seq 1 100); do
        PULSE_SERVER="unix:$dir/native" pactl info >/dev/null 2>&1 && break
        sleep 0.1
    done
    # The server's threads run real-time, as a desktop's sound server's do
    # (through RealtimeKit), where the system grants it: the pipe sink does
    # not ask for it, and a sink thread waiting behind busy processes runs a
    # low-latency stream such as the sidetone dry. Elsewhere they stay as
    # they are.
    if command -v chrt >/dev/null 2>&1; then
        for task in /proc/"$(cat "$dir/server.pid")"/task/*; do
            chrt -r -p 5 "${task##*/}" >/dev/null 2>&1 || true
        done
    fi
    # The test source, not the sink's monitor, is the default input.
    PULSE_SERVER="unix:$dir/native" pactl set-default-source tinkvell_input
    echo "private sound server at unix:$dir/native"
    ;;
stop)
    stop_server
    ;;
pause | resume)
    signal=STOP
    [[ "$action" == resume ]] && signal=CONT
    kill -s "$signal" "$(cat "$dir/server.pid")"
    ;;
*)
    echo "usage: $0 start|stop|pause|resume DIR" >&2
    exit 2
    ;;
esac
