# shellcheck shell=bash
# What the scripts that start the real program share with the tests: a
# virtual display of its own and a home whose first run is over. Sourced.

# Starts an X server (Xvfb) that picks a free display number and writes it
# to the given file; sets virtual_display (what DISPLAY names) and
# virtual_display_pid (what to stop).
# shellcheck disable=SC2034 # both are read by the sourcing script
start_virtual_display() { # file WxH
    Xvfb -displayfd 3 -screen 0 "$2x24" -nolisten tcp 3>"$1" 2>/dev/null &
    virtual_display_pid=$!
    for _ in $(seq 100); do [[ -s "$1" ]] && break; sleep 0.1; done
    virtual_display=":$(cat "$1")"
}

# The settings of a user who has already dismissed the introduction, under
# the configuration folder the program is given (XDG_CONFIG_HOME).
write_introduction_seen() { # folder
    mkdir -p "$1/Morvane"
    printf '[General]\nnew=1\n' >"$1/Morvane/Zintaro.conf"
}
