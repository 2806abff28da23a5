#!/usr/bin/env bash
# End to end, on a private X server: open a synthetic ROM through the real
# file dialog, type a nickname, save with Ctrl+S, dismiss the message, quit
# with Alt+F4, and check the file on disk.
#   open-edit-save.sh KELVANE MAKE_TRADE_ROM CASE
# CASE "english" types letters of the US keyboard into a Red ROM; "kana"
# types katakana, which no key of that keyboard types, into a Japanese one.
set -euo pipefail
kelvane=$1
make_trade_rom=$2
case ${3:-} in
  # Route 2 of Red/Blue is the record at 0x71B89; its nickname lies at
  # +3 ... +12. "Mr Mime" loses its leading spaces and is padded with the
  # terminator 0x50.
  english) release=R record=0x71B89 field=10 typed='  Mr Mime' expected=" 8c b1 7f 8c a8 ac a4 50 50 50 " ;;
  # Route 2 of Japanese Red is the record at 0x7204B, its nickname at
  # +3 ... +7: ピ 0x41, カ 0x85.
  kana) release="jp red 1.0" record=0x7204B field=5 typed='ピカ' expected=" 41 85 50 50 50 " ;;
  *) echo "usage: open-edit-save.sh KELVANE MAKE_TRADE_ROM english|kana" >&2; exit 2 ;;
esac
source "$(dirname "$0")/x-session.sh"
x_start

rom="$x_workdir/trades.gb"
"$make_trade_rom" "$rom" "$release"
cp "$rom" "$x_workdir/before.gb"

x_open_rom "$kelvane" trades.gb
main=$x_main
kelvane_pid=$x_kelvane_pid

# Back in the main window the location list has the focus; the nickname box
# is three steps further in the tab order.
x_focus "$main"
xdotool key Tab Tab Tab ctrl+a
x_type "$typed"
xdotool key ctrl+s
message=$(x_window '^Information$')
x_focus "$message"
xdotool key Return
x_window_gone '^Information$'
x_alone "$main"

x_focus "$main"
xdotool key alt+F4
x_quit "$kelvane_pid" "$main"

nickname=$(od -An -v -tx1 -j $((record + 3)) -N "$field" "$rom" | tr -s ' \n' ' ')
[ "$nickname" = "$expected" ] || x_fail "nickname bytes are '$nickname', expected '$expected'"

# Nothing else changed: every differing byte lies in the nickname.
first=$((record + 3 + 1)) # cmp counts bytes from 1
last=$((first + field - 1))
while read -r position _ _; do
  [ "$position" -ge "$first" ] && [ "$position" -le "$last" ] || x_fail "byte $((position - 1)) changed"
done < <(cmp -l "$x_workdir/before.gb" "$rom" || true)
[ "$(stat -c %s "$rom")" = "$(stat -c %s "$x_workdir/before.gb")" ] || x_fail "the file changed its size"
echo "PASS"
