#!/usr/bin/env bash
# Installs the build into temporary prefixes and runs the installed program headless to the
# end of its demo, with no --assets: it must find its shipped files from its own place and,
# headless with no --data-dir, leave the player's folders alone. A ~/.local-style install
# keeps the shipped files apart from the player's, so deleting the saves keeps the game.
# Then checks the desktop entry and the AppStream metadata, and that the .deb holds the same
# tree and runs from it.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
cd "$work"  # not the source tree: nothing may be found from the working folder
export XDG_DATA_HOME="$work/xdg/data" XDG_CACHE_HOME="$work/xdg/cache" XDG_STATE_HOME="$work/xdg/state"
export XDG_CONFIG_HOME="$work/xdg/config"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/prefix/games/shiftbot" 2>&1)
grep -q "demo: done" <<<"$out" || { echo "installed program: no end of demo"; echo "$out" | tail -5; exit 1; }
[ ! -e "$work/xdg" ] || fail "the headless demo wrote into the player's folders: $(find "$work/xdg")"
"$work/prefix/games/shiftbot" --version | grep -q '^shiftbot [0-9]' || fail "no version"

# A per-user install: HOME/.local holds the game in share/games/shiftbot, the saves go to
# share/shiftbot. Resetting the progress by deleting that folder leaves the game whole.
home="$work/home"
cmake --install "$build" --prefix "$home/.local" >/dev/null
saves="$home/.local/share/shiftbot"
[ -f "$home/.local/share/games/shiftbot/shiftbot.toml" ] || fail "no shipped files in share/games/shiftbot"
echo "set Cash 9" >"$work/set.script"
HOME=$home "$home/.local/games/shiftbot" --headless --data-dir "$saves" --script "$work/set.script" >/dev/null 2>&1 \
  || fail "the per-user install did not run a script"
[ -f "$saves/settings.db" ] || fail "no saves in $saves"
[ -z "$(find "$saves" -name shiftbot.toml)" ] || fail "shipped files among the saves"
rm -rf "$saves"
out=$(HOME=$home "$home/.local/games/shiftbot" --headless 2>&1)
grep -q "demo: done" <<<"$out" || fail "the game went with the saves: $(tail -3 <<<"$out")"

desktop-file-validate "$work/prefix/share/applications/dev.shiftbot.Shiftbot.desktop"
appstreamcli validate --no-net "$work/prefix/share/metainfo/dev.shiftbot.Shiftbot.metainfo.xml" >/dev/null
[ -f "$work/prefix/share/icons/hicolor/scalable/apps/dev.shiftbot.Shiftbot.svg" ]

(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null)
deb=$(ls "$work"/deb/*.deb)
dpkg-deb -f "$deb" Depends | grep -q "fonts-dejavu-core" || { echo "the .deb does not depend on its font"; exit 1; }
dpkg-deb -x "$deb" "$work/root"
out=$("$work/root/usr/games/shiftbot" --headless 2>&1)
grep -q "demo: done" <<<"$out" || { echo "program from the .deb: no end of demo"; exit 1; }
[ ! -e "$work/xdg" ] || fail "the program from the .deb wrote into the player's folders"
echo "installed, validated and packaged"
