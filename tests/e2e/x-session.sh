# Shell helpers to run Kelvane on a private Xvfb display and drive it with
# xdotool. Sourced by the end-to-end test and by scripts/screenshot.sh.
# Every wait polls often and gives up after a bound.

x_pids=()
x_workdir=""

# Ends what we started and removes our files; installed as the EXIT trap.
x_cleanup() {
  local i pid
  # Newest first, so the program goes before its X server.
  for ((i = ${#x_pids[@]} - 1; i >= 0; i--)); do
    pid=${x_pids[i]}
    kill "$pid" 2>/dev/null || true
    # Bounded: what does not end on SIGTERM within 5 s is killed.
    X_TIMEOUT=5 x_poll x_gone "$pid" || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  [ -n "$x_workdir" ] && rm -rf "$x_workdir"
  return 0
}

x_fail() {
  echo "FAIL: $*" >&2
  if [ -n "$x_workdir" ] && [ -s "$x_workdir/xvfb.log" ]; then
    echo "Xvfb said:" >&2
    tail -n 20 "$x_workdir/xvfb.log" >&2
  fi
  exit 1
}

x_gone() { ! kill -0 "$1" 2>/dev/null; }

# Every xdotool call is bounded too: an X server or window that stops
# answering fails the test at the bound instead of hanging it.
xdotool() {
  local status=0
  timeout 10 xdotool "$@" || status=$?
  [ "$status" != 124 ] || x_fail "xdotool $* did not return within 10 s"
  return "$status"
}

# Polls `$@` every 20 ms until it succeeds, for at most $X_TIMEOUT seconds.
x_poll() {
  local deadline=$((SECONDS + ${X_TIMEOUT:-20}))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.02
  done
}

# Makes a work folder and starts Xvfb on a display it chooses itself (so
# parallel runs never collide); exports DISPLAY.
x_start() {
  x_workdir=$(mktemp -d "${TMPDIR:-/tmp}/kelvane-x-XXXXXX")
  trap x_cleanup EXIT
  # -noreset: by default the server resets when its last client leaves (our
  # readiness probe), and refuses connections while it does.
  # -r: no key repeat. On a busy machine xdotool can be kept from running
  # between a key's press and its release for longer than the repeat delay,
  # and the server would then type the key again ("Mrr Mime", a third Tab).
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset -r 3>"$x_workdir/display" 2>"$x_workdir/xvfb.log" &
  x_pids+=($!)
  x_poll test -s "$x_workdir/display" || x_fail "Xvfb did not start: $(cat "$x_workdir/xvfb.log")"
  export DISPLAY=":$(head -n1 "$x_workdir/display")"
  unset QT_QPA_PLATFORM
  # Only a server that answers a client is ready for the program.
  x_answers() { timeout 5 xdpyinfo >/dev/null 2>&1; }
  x_poll x_answers || x_fail "Xvfb on $DISPLAY does not answer"
}

# Prints the id of the visible window whose name matches the regular
# expression $1, waiting for it to appear.
x_window() {
  local found=""
  x_find() { found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1) && [ -n "$found" ]; }
  x_poll x_find "$1" || x_fail "no window named '$1' appeared; the visible ones: $(x_window_names)"
  echo "$found"
}

# The names of the visible windows, for a failure's message.
x_window_names() {
  local id names=""
  for id in $(timeout 5 xdotool search --onlyvisible --name '.' 2>/dev/null); do
    names+="'$(timeout 5 xdotool getwindowname "$id" 2>/dev/null)' "
  done
  echo "${names:-none}"
}

# Waits until no visible window's name matches $1.
x_window_gone() {
  x_none() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
  x_poll x_none "$1" || x_fail "the window named '$1' did not close"
}

# The ids of the viewable top-level windows, named or not, in decimal as
# xdotool prints them.
x_viewable() {
  local id
  for id in $(timeout 5 xwininfo -root -children | awk '/^ +0x/ { print $1 }'); do
    if timeout 5 xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then printf '%d\n' "$id"; fi
  done
}

# Waits until window $1 is the only one on the screen. A closed dialog is not
# enough: Qt hides a dialog's pop-ups after the dialog itself (the open
# dialog's list of matching names), and a pop-up holds the keyboard while it
# is shown, so keys sent as soon as the dialog is gone would go to it and be
# lost.
x_alone() {
  x_only() { [ "$(x_viewable)" = "$1" ]; }
  x_poll x_only "$1" || x_fail "window $1 is not alone on the screen: $(x_viewable | tr '\n' ' ')are viewable; the named ones: $(x_window_names)"
}

# Gives window $1 the keyboard: with no window manager, nobody else does.
x_focus() {
  timeout 10 xdotool windowfocus --sync "$1" || x_fail "window $1 did not take the focus within 10 s"
}

# Types the text $1 into the window that has the keyboard.
x_type() {
  x_bind_characters "$1"
  LC_ALL=C.UTF-8 xdotool type --delay 10 "$1"
}

# Gives each character of $1 that no key of the keyboard types (kana, say) a
# key of its own, for the rest of the session. Left to xdotool, such a
# character is bound to a spare key just for its press and unbound at once;
# a program reads the keyboard's map only when it gets to the key, so a busy
# one finds the key unbound (or bound to the next character) and the
# character is lost: "ピカ" arrived as "ピ". Bound for good before the keys
# are sent, the map any program reads from then on holds the character, and
# xdotool finds it on the keyboard and binds nothing.
x_bind_characters() {
  # Characters, not bytes, whatever the caller's locale.
  local LC_ALL=C.UTF-8
  local map="$x_workdir/keymap.xkb" text=$1 char keysym wanted=() i
  timeout 10 xkbcomp -w 0 -xkb "$DISPLAY" "$map" || x_fail "could not read the keyboard map of $DISPLAY"
  for ((i = 0; i < ${#text}; i++)); do
    char=${text:i:1}
    [[ $char == [\ -~] ]] && continue # printable ASCII: on the US keyboard
    keysym=$(printf 'U%04X' "'$char")
    grep -qw "$keysym" "$map" || [[ " ${wanted[*]} " == *" $keysym "* ]] || wanted+=("$keysym")
  done
  [ ${#wanted[@]} -gt 0 ] || return 0
  # Each goes to a key that has a name but is named nowhere in the symbols
  # section (no symbols, no modifier), at the end of that section.
  awk -v wanted="${wanted[*]}" '
    /^xkb_keycodes/ { section = "keycodes" }
    /^xkb_symbols/ { section = "symbols" }
    section == "keycodes" && match($0, /<[^>]+> *= *[0-9]+;/) { split(substr($0, RSTART, RLENGTH), field, /[ =;]+/); named[field[1]] = 1 }
    section == "symbols" {
      for (rest = $0; match(rest, /<[^>]+>/); rest = substr(rest, RSTART + RLENGTH)) used[substr(rest, RSTART, RLENGTH)] = 1
    }
    section == "symbols" && /^};/ {
      count = split(wanted, keysym, " ")
      for (key in named) if (!(key in used) && bound < count) printf "    key %s { [ %s ] };\n", key, keysym[++bound]
      if (bound < count) exit 1
    }
    /^};/ { section = "" }
    { print }' "$map" >"$map.bound" || x_fail "no spare key left for ${wanted[*]}"
  timeout 10 xkbcomp -w 0 "$map.bound" "$DISPLAY" || x_fail "could not load the keyboard map into $DISPLAY"
}

# After the keys that close Kelvane: waits for it to take its main window
# ($2) off the screen and to end (pid $1), and checks that it ended well.
x_quit() {
  x_closed() { ! timeout 5 xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
  x_poll x_closed "$2" || x_fail "Kelvane did not close its window"
  # Ending can take far longer than closing: in the sanitizer build the leak
  # check runs at exit over the whole heap, a second or more on a busy
  # machine where the rest takes a few milliseconds.
  X_TIMEOUT=60 x_poll x_gone "$1" || x_fail "Kelvane closed its window but did not end within 60 s"
  wait "$1" || x_fail "Kelvane exited with status $?"
}

# Starts Kelvane ($1) in the work folder, opens $2 (a file there) through the
# real open dialog, and leaves the main window's id in x_main and the
# program's pid in x_kelvane_pid.
x_open_rom() {
  # Started in the ROM's folder: the dialog's first folder is the current one.
  (cd "$x_workdir" && exec "$1") &
  x_kelvane_pid=$!
  x_pids+=("$x_kelvane_pid")
  x_main=$(x_window '^Kelvane$')
  x_focus "$x_main"
  xdotool key ctrl+o
  local dialog
  dialog=$(x_window '^Open Pok.*mon Red, Blue or Yellow ROM$')
  x_focus "$dialog"
  x_type "$2"
  xdotool key Return
  x_window_gone '^Open Pok.*mon Red'
  x_alone "$x_main"
}
