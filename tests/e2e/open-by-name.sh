#!/usr/bin/env bash
# End to end, the ways to start Kelvane from a shell or a desktop entry:
# a wrong command line ends at once with the usage on standard error; a ROM
# named on the command line opens in the window (Save ROM works at once and
# writes that file).
#   open-by-name.sh KELVANE MAKE_TRADE_ROM
set -euo pipefail
kelvane=$1
make_trade_rom=$2
source "$(dirname "$0")/x-session.sh"

# No window for these: the offscreen platform is enough.
errors=$(QT_QPA_PLATFORM=offscreen "$kelvane" red.gb blue.gb 2>&1 >/dev/null) && status=0 || status=$?
[ "$status" = 2 ] || x_fail "two files: exit status $status, expected 2"
grep -qx 'Usage: kelvane \[FILE\]' <<<"$errors" || x_fail "two files: no usage on standard error: $errors"
version=$(QT_QPA_PLATFORM=offscreen "$kelvane" --version 2>/dev/null)
[[ "$version" =~ ^Kelvane\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || x_fail "--version printed '$version'"

x_start
"$make_trade_rom" "$x_workdir/trades.gb" R
touch -d '2000-01-01' "$x_workdir/trades.gb"

# A name relative to the folder Kelvane starts in, as a shell passes it.
(cd "$x_workdir" && exec "$kelvane" trades.gb) &
kelvane_pid=$!
x_pids+=("$kelvane_pid")
main=$(x_window '^Kelvane$')
x_focus "$main"
xdotool key ctrl+s
message=$(x_window '^Information$') # only a loaded ROM can be saved
x_focus "$message"
xdotool key Return
x_window_gone '^Information$'
[ "$(stat -c %Y "$x_workdir/trades.gb")" -gt "$(date -d '2001-01-01' +%s)" ] ||
  x_fail "the ROM named on the command line was not saved"

x_focus "$main"
xdotool key alt+F4
x_exited() { ! kill -0 "$kelvane_pid" 2>/dev/null; }
x_poll x_exited || x_fail "Kelvane did not quit on Alt+F4"
wait "$kelvane_pid" || x_fail "Kelvane exited with status $?"
echo "PASS"
