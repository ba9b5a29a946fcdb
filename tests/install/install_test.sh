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

# The desktop's files: an entry and metadata that validate with nothing to say, the icon as
# SVG and in every PNG size, the manual pages, the licence and the change log.
share="$work/prefix/share"
out=$(desktop-file-validate "$share/applications/dev.shiftbot.shiftbot.desktop" 2>&1) || fail "desktop entry: $out"
[ -z "$out" ] || fail "desktop entry: $out"
appstreamcli validate --pedantic --no-net "$share/metainfo/dev.shiftbot.shiftbot.metainfo.xml" >"$work/as.txt" 2>&1 \
  || fail "AppStream metadata: $(cat "$work/as.txt")"
grep -q "^[EWIP]:" "$work/as.txt" && fail "AppStream metadata, pedantic: $(cat "$work/as.txt")"
[ -f "$share/icons/hicolor/scalable/apps/dev.shiftbot.shiftbot.svg" ] || fail "no SVG icon"
for size in 16 22 24 32 48 64 128 256 512; do
  png="$share/icons/hicolor/${size}x${size}/apps/dev.shiftbot.shiftbot.png"
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' ')" = "89504e470d0a1a0a" ] || fail "no PNG icon of $size pixels"
  [ "$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')" = "${size}x${size}" ] \
    || fail "the $size-pixel icon has another size"
done
grep -q "^StartupWMClass=dev.shiftbot.shiftbot$" "$share/applications/dev.shiftbot.shiftbot.desktop" \
  || fail "the desktop entry names no window class"
for page in shiftbot shiftbot-cipher; do
  [ -f "$share/man/man6/$page.6.gz" ] || fail "no manual page for $page"
  gzip -dc "$share/man/man6/$page.6.gz" | grep -q '^\.TH' || fail "the manual page of $page is not one"
done
gzip -dc "$share/man/man6/shiftbot.6.gz" | grep -qE 'data\\?-dir' || fail "shiftbot(6) lacks the options"
[ -f "$share/doc/shiftbot/copyright" ] && [ -f "$share/doc/shiftbot/changelog.gz" ] || fail "no copyright or changelog"

(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null)
deb=$(ls "$work"/deb/shiftbot_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for dep in fonts-dejavu-core libgl1 libglx0 libsdl2 libbullet; do
  grep -q "$dep" <<<"$depends" || fail "the .deb does not depend on $dep: $depends"
done
dpkg-deb -f "$deb" Recommends | grep -q xdg-utils || fail "the .deb does not recommend xdg-utils"
ls "$work"/deb/shiftbot-dbgsym_*.*deb >/dev/null 2>&1 || fail "no package of debug symbols"
# The distribution's own checks: no error and no warning (the informational tags that stay
# are listed in the README).
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning --suppress-tags-from-file /dev/null "$deb" >"$work/lintian.txt" 2>&1 \
    || fail "lintian: $(grep -E '^[EW]:' "$work/lintian.txt" || cat "$work/lintian.txt")"
else
  fail "lintian is not installed (scripts/setup installs it)"
fi
dpkg-deb -x "$deb" "$work/root"
file "$work/root/usr/games/shiftbot" | grep -q ", stripped" || fail "the program in the .deb is not stripped"
out=$("$work/root/usr/games/shiftbot" --headless 2>&1)
grep -q "demo: done" <<<"$out" || { echo "program from the .deb: no end of demo"; exit 1; }
[ ! -e "$work/xdg" ] || fail "the program from the .deb wrote into the player's folders"
echo "installed, validated and packaged"
