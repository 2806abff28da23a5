#!/usr/bin/env bash
# End to end, the ways to start Kelvane from a shell or a desktop entry:
# help, the version and a wrong command line print and end without any
# display; a ROM named on the command line opens in the window (Save ROM
# works at once and writes that file), also one named like a Qt option.
#   open-by-name.sh KELVANE MAKE_TRADE_ROM
set -euo pipefail
kelvane=$1
make_trade_rom=$2
source "$(dirname "$0")/x-session.sh"

# No display at all for these: they end before the application object, so
# they print and exit even where no window could be shown. Each is bounded:
# a command line taken for a start would otherwise wait for a window forever.
no_display() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 "$kelvane" "$@"; }
help=$(no_display --help 2>/dev/null) && status=0 || status=$?
[ "$status" = 0 ] || x_fail "--help without a display: exit status $status"
[ "$(head -n1 <<<"$help")" = "Usage: kelvane [options] [FILE]" ] || x_fail "--help printed '$help'"
version=$(no_display --version 2>/dev/null) && status=0 || status=$?
[ "$status" = 0 ] || x_fail "--version without a display: exit status $status"
[[ "$version" =~ ^Kelvane\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || x_fail "--version printed '$version'"
for wrong in "red.gb blue.gb" "--fast" "-x red.gb"; do
  # shellcheck disable=SC2086 # the words of each wrong command line
  errors=$(no_display $wrong 2>&1 >/dev/null) && status=0 || status=$?
  [ "$status" = 2 ] || x_fail "'$wrong': exit status $status, expected 2"
  grep -qx 'Usage: kelvane \[FILE\]' <<<"$errors" || x_fail "'$wrong': no usage on standard error: $errors"
done

x_start
# A file named like one of Qt's options, after "--", relative to the folder
# Kelvane starts in, as a shell passes it: Qt must not take it for its own.
rom="$x_workdir/-reverse"
"$make_trade_rom" "$rom" R
touch -d '2000-01-01' "$rom"
(cd "$x_workdir" && exec "$kelvane" -- -reverse) &
kelvane_pid=$!
x_pids+=("$kelvane_pid")
main=$(x_window '^Kelvane$')
x_focus "$main"
xdotool key ctrl+s
message=$(x_window '^Information$') # only a loaded ROM can be saved
x_focus "$message"
xdotool key Return
x_window_gone '^Information$'
x_alone "$main"
[ "$(stat -c %Y "$rom")" -gt "$(date -d '2001-01-01' +%s)" ] ||
  x_fail "the ROM named on the command line was not saved"

x_focus "$main"
xdotool key alt+F4
x_quit "$kelvane_pid" "$main"
echo "PASS"
