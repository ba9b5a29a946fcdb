#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed program headless to the
# end of its demo, with no --assets: it must find its shipped files from its own place and
# keep its data in the XDG data folder. Then checks the desktop entry and the AppStream
# metadata, and that the .deb holds the same tree and runs from it.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
cd "$work"  # not the source tree: nothing may be found from the working folder
out=$(XDG_DATA_HOME="$work/xdg" "$work/prefix/bin/shiftbot" --headless 2>&1)
grep -q "demo: done" <<<"$out" || { echo "installed program: no end of demo"; echo "$out" | tail -5; exit 1; }
[ -f "$work/xdg/shiftbot/settings.db" ] || { echo "no settings store in the XDG data folder"; exit 1; }

desktop-file-validate "$work/prefix/share/applications/dev.shiftbot.Shiftbot.desktop"
appstreamcli validate --no-net "$work/prefix/share/metainfo/dev.shiftbot.Shiftbot.metainfo.xml" >/dev/null
[ -f "$work/prefix/share/icons/hicolor/scalable/apps/dev.shiftbot.Shiftbot.svg" ]

(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null)
deb=$(ls "$work"/deb/*.deb)
dpkg-deb -f "$deb" Depends | grep -q "fonts-dejavu-core" || { echo "the .deb does not depend on its font"; exit 1; }
dpkg-deb -x "$deb" "$work/root"
out=$(XDG_DATA_HOME="$work/xdg2" "$work/root/usr/bin/shiftbot" --headless 2>&1)
grep -q "demo: done" <<<"$out" || { echo "program from the .deb: no end of demo"; exit 1; }
echo "installed, validated and packaged"
