#!/usr/bin/env bash
# Builds the Debian package in a build folder (the first argument, default
# build) and checks it as installed: unpacked into a temporary root, its
# desktop entry and metainfo validated, its tools run from there, and a
# search with the unpacked pelorin-cli against the unpacked demo server.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")

rm -f "$build"/pelorin_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
deb=$(echo "$build"/pelorin_*.deb)
[ -f "$deb" ] || { echo "package-check: no package made in $build" >&2; exit 1; }

root=$(mktemp -d /tmp/pelorin-package.XXXXXX)
server=
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  chmod -R u+w "$root"
  rm -rf "$root"
}
trap cleanup EXIT
dpkg-deb -x "$deb" "$root"

fail() { echo "package-check: $*" >&2; exit 1; }

# What dpkg-shlibdeps found: the browser engine and its helper process, and
# the video player module's libmpv.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6webenginewidgets6 libqt6webenginecore6-bin libmpv2 libcurl4 \
  libsqlite3-0; do
  [[ $depends == *"$package"* ]] || fail "Depends lacks $package: $depends"
done
# The live sources' downloads and their merging want the download tool and ffmpeg.
recommends=$(dpkg-deb -f "$deb" Recommends)
for package in yt-dlp ffmpeg; do
  [[ $recommends == *"$package"* ]] || fail "Recommends lacks $package: $recommends"
done

for file in usr/bin/pelorin usr/bin/pelorin-cli usr/bin/pelorin-demo-server \
  usr/bin/pelorin-favdb usr/lib/pelorin/libpelorin-player.so usr/share/pelorin/pelorin.Ini \
  usr/share/pelorin/Bos.htm usr/share/pelorin/favorites.sql \
  usr/share/icons/hicolor/scalable/apps/org.pelorin.Pelorin.svg \
  usr/share/icons/hicolor/48x48/apps/org.pelorin.Pelorin.png; do
  [ -f "$root/$file" ] || fail "missing $file"
done
desktop-file-validate "$root/usr/share/applications/org.pelorin.Pelorin.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.pelorin.Pelorin.metainfo.xml" >/dev/null \
  || fail "the metainfo file does not validate"

version=$(grep -m1 -o 'project(Pelorin VERSION [0-9.]*' CMakeLists.txt | awk '{print $3}')
[ "$("$root/usr/bin/pelorin-cli" --version)" = "pelorin-cli $version" ] || fail "pelorin-cli --version"
# The program answers without a display.
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/pelorin" --version)" = "pelorin $version" ] \
  || fail "pelorin --version"

# The value of KEY in [SECTION] of an INI file (CRLF or LF), exactly as stored.
ini_value() {
  awk -v section="$2" -v key="$3" '
    { sub(/\r$/, "") }
    /^\[/ { current = substr($0, 2, index($0, "]") - 2); next }
    current == section && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }
  ' "$1"
}
# Installed settings: the live sources on their real services, with no key;
# the maker's server and the result-page sites on the demo server.
installed_settings_check() {
  local file=$1
  for expected in "YOUTUBEAPI Host https://www.googleapis.com" \
    "YOUTUBEAPI Embed https://www.youtube-nocookie.com/embed/" \
    "DAILYMOTION Host https://api.dailymotion.com" \
    "DAILYMOTION Embed https://www.dailymotion.com/embed/video/" \
    "PEERTUBE Host https://sepiasearch.org" "ARCHIVE Host https://archive.org" \
    "HOSTS Maker 127.0.0.1:8461" "HOSTS Youtube 127.0.0.1:8461"; do
    read -r section key value <<<"$expected"
    [ "$(ini_value "$file" "$section" "$key")" = "$value" ] \
      || fail "$file: [$section] $key is '$(ini_value "$file" "$section" "$key")', not $value"
  done
  [ -z "$(ini_value "$file" YOUTUBEAPI Key)" ] || fail "$file: the installed settings hold a key"
}
installed_settings_check "$root/usr/share/pelorin/pelorin.Ini"

# Installed in a folder that may not be written, the tool takes the user's
# settings, made from the unpacked defaults through the built-in relative path.
chmod 0555 "$root/usr/bin"
XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
  "$root/usr/bin/pelorin-cli" parse --source Google tests/data/google_example.html \
  >/dev/null 2>"$root/parse.err" || fail "pelorin-cli parse failed: $(cat "$root/parse.err")"
for file in config/pelorin/pelorin.Ini data/pelorin/Bos.htm data/pelorin/Tarvesk.sys; do
  [ -f "$root/$file" ] || fail "the installed tool did not make $file"
done
installed_settings_check "$root/config/pelorin/pelorin.Ini"
chmod 0755 "$root/usr/bin"

# The demo server from the unpacked tree, on a free port; the search goes
# there through a copy of the unpacked default settings.
"$root/usr/bin/pelorin-demo-server" --port 0 >"$root/demo.out" 2>/dev/null &
server=$!
for _ in $(seq 100); do
  grep -q '^listening on ' "$root/demo.out" && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
line=$(grep -m1 '^listening on ' "$root/demo.out") || fail "the demo server did not start"
hostport=${line#listening on }
sed "s/127\.0\.0\.1:8461/$hostport/g" "$root/usr/share/pelorin/pelorin.Ini" >"$root/test.Ini"
rows=$(XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
  "$root/usr/bin/pelorin-cli" search --source Youtube --ini "$root/test.Ini" kedi 2>"$root/search.err" \
  | wc -l) || fail "pelorin-cli search failed: $(cat "$root/search.err")"
[ "$rows" -gt 0 ] || fail "pelorin-cli search found nothing: $(cat "$root/search.err")"
echo "package-check: $(basename "$deb") unpacked, validated; pelorin-cli search found $rows rows"
