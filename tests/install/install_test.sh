#!/usr/bin/env bash
# Installs the build into a staging folder as `make install DESTDIR=...` does, checks the files,
# the desktop entry and the manual pages, speaks with the installed kivo-say from a folder of its
# own (also after the installation has been moved), then packages the build as `make deb` does
# and compares the package's files with the installed ones and runs lintian on it.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage="$work/stage"

fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$stage" cmake --install "$build" --prefix /usr > "$work/install.log"

expected=(
  usr/bin/kivo
  usr/bin/kivo-say
  usr/share/applications/kivo.desktop
  usr/share/man/man1/kivo.1.gz
  usr/share/man/man1/kivo-say.1.gz
  usr/share/doc/kivo/copyright
  usr/share/doc/kivo/changelog.Debian.gz
  usr/share/kivo/voices/default/osnova_kivo.txt
  usr/share/kivo/voices/default/wavhdr.wav
  usr/share/kivo/voices/default/readme/za_tavil_kivo_52004.htm
  usr/lib/speech-dispatcher-modules/sd_kivo
  usr/lib/kivo/alsa.so
  usr/lib/kivo/books.so
  usr/lib/kivo/encoders.so
  usr/share/kivo/speech-dispatcher/kivo.conf
  usr/share/kivo/speech-dispatcher/addmodule-kivo.conf
  usr/share/kivo/speech-dispatcher/kivo-bulgarian.conf
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/kivo.png")
done
for file in "${expected[@]}"; do
  [ -f "$stage/$file" ] || fail "not installed: $file"
done
[ -x "$stage/usr/bin/kivo" ] && [ -x "$stage/usr/bin/kivo-say" ] || fail "programs not executable"

desktop-file-validate "$stage/usr/share/applications/kivo.desktop" || fail "desktop entry"
grep -qx 'Exec=kivo %F' "$stage/usr/share/applications/kivo.desktop" || fail "Exec line"
grep -qx 'MimeType=text/plain;' "$stage/usr/share/applications/kivo.desktop" || fail "MimeType"

for page in kivo kivo-say; do
  MANWIDTH=80 man -l "$stage/usr/share/man/man1/$page.1.gz" > "$work/$page.txt" 2> "$work/man.err" \
    || fail "man -l $page.1.gz"
  grep -q '^NAME' "$work/$page.txt" || fail "$page.1 renders no NAME section"
  [ ! -s "$work/man.err" ] || fail "man -l $page.1 warns: $(cat "$work/man.err")"
done

# The installed voice is found relative to the program, wherever the user stands.
speak() {
  local program=$1 wav=$2
  mkdir -p "$work/elsewhere"
  (cd "$work/elsewhere" && printf 'Добър ден!' | "$program" --utf8 -o "$wav") \
    || fail "$program did not speak"
  [ "$(head -c 4 "$wav")" = RIFF ] || fail "$wav is no WAV file"
  [ "$(stat -c %s "$wav")" -gt 8000 ] || fail "$wav holds too little speech"
  # The encoders' module, found beside the program as well.
  (cd "$work/elsewhere" && printf 'Добър ден!' | "$program" --utf8 -o "$wav.flac") \
    || fail "$program did not write FLAC"
  [ "$(head -c 4 "$wav.flac")" = fLaC ] || fail "$wav.flac is no FLAC file"
}
speak "$stage/usr/bin/kivo-say" "$work/elsewhere/staged.wav"
# The speech-dispatcher module starts with the installed voice and no configuration file.
printf 'INIT\nQUIT\n' | "$stage/usr/lib/speech-dispatcher-modules/sd_kivo" "$work/none.conf" \
  2> /dev/null | grep -qx '299 OK LOADED SUCCESSFULLY' || fail "sd_kivo did not start"
# With an ALSA output of its own it finds the player's module from its own folder, which is
# not bin/: the speech lands in an ALSA file capture.
printf 'pcm.!default {\n type file\n slave.pcm { type null }\n file "%s"\n format "wav"\n}\n' \
  "$work/sd_captured.wav" > "$work/sd_asound.conf"
printf 'KivoAudioOutput "alsa"\n' > "$work/sd_alsa.conf"
coproc SD { ALSA_CONFIG_PATH="$work/sd_asound.conf" \
  "$stage/usr/lib/speech-dispatcher-modules/sd_kivo" "$work/sd_alsa.conf" 2> "$work/sd_alsa.log"; }
printf 'INIT\nAUDIO\naudio_output_method=alsa\n.\nSPEAK\nДобър ден.\n.\n' >&"${SD[1]}"
ended=no
while read -r -t 20 line <&"${SD[0]}"; do
  [ "$line" = "702 END" ] && { ended=yes; break; }
done
printf 'QUIT\n' >&"${SD[1]}"
wait "$SD_PID"
[ "$ended" = yes ] && [ "$(stat -c %s "$work/sd_captured.wav" 2> /dev/null || echo 0)" -gt 8000 ] \
  || { cat "$work/sd_alsa.log"; fail "sd_kivo did not play through its own ALSA output"; }
mv "$stage/usr" "$work/moved"
speak "$work/moved/bin/kivo-say" "$work/elsewhere/moved.wav"
mv "$work/moved" "$stage/usr"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" > "$work/cpack.log" \
  || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/package/kivo_*.deb)
dpkg-deb --field "$deb" Depends | grep -q libqt6widgets6 || fail "no run-time dependencies"
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./||' | sort > "$work/deb.txt"
(cd "$stage" && find . -type f -o -type l) | sed 's|^\./||' | sort > "$work/staged.txt"
diff "$work/staged.txt" "$work/deb.txt" || fail "the package's files differ from the installed ones"
# The package as Debian's tools see it: no lintian error, a machine-readable copyright file naming
# the code's and the voice's licences, and a changelog whose top entry is the package's version.
TMPDIR="$work" lintian --fail-on error "$deb" > "$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian"; }
copyright="$stage/usr/share/doc/kivo/copyright"
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  || fail "the copyright file is not machine-readable"
grep -qx 'License: GPL-3+' "$copyright" && grep -qx 'License: CC0-1.0' "$copyright" \
  || fail "the copyright file does not name both licences"
zcat "$stage/usr/share/doc/kivo/changelog.Debian.gz" > "$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$(dpkg-deb --field "$deb" Version)" ] \
  || fail "packaging/changelog's top entry is not the package's version $(dpkg-deb --field "$deb" Version)"
# The maintainer scripts, run as dpkg runs them on a root of the test's own: configure links
# clients/kivo.conf to the Bulgarian routing, remove takes the link back and leaves a file
# of the user's alone; without speech-dispatcher's folder nothing is made.
dpkg-deb --ctrl-tarfile "$deb" | tar -x -C "$work" ./postinst ./postrm
root="$work/root"
mkdir -p "$root/etc/speech-dispatcher/clients"
DPKG_ROOT="$root" sh "$work/postinst" configure
[ "$(readlink "$root/etc/speech-dispatcher/clients/kivo.conf")" = \
  /usr/share/kivo/speech-dispatcher/kivo-bulgarian.conf ] || fail "postinst made no clients/kivo.conf"
grep -qx 'LanguageDefaultModule "bg" "kivo"' "$stage/usr/share/kivo/speech-dispatcher/kivo-bulgarian.conf" \
  || fail "the clients file does not route Bulgarian to kivo"
DPKG_ROOT="$root" sh "$work/postrm" remove
[ ! -e "$root/etc/speech-dispatcher/clients/kivo.conf" ] || fail "postrm left clients/kivo.conf"
echo 'LanguageDefaultModule "bg" "espeak-ng"' > "$root/etc/speech-dispatcher/clients/kivo.conf"
DPKG_ROOT="$root" sh "$work/postinst" configure
DPKG_ROOT="$root" sh "$work/postrm" remove
grep -q espeak-ng "$root/etc/speech-dispatcher/clients/kivo.conf" || fail "a user's file was touched"
rm -r "$root/etc/speech-dispatcher"
DPKG_ROOT="$root" sh "$work/postinst" configure
[ ! -e "$root/etc/speech-dispatcher" ] || fail "postinst made speech-dispatcher's folder"

# A private server started with Debian's own speechd.conf and what the postinst made speaks
# Bulgarian with the installed module (its sound caught by an ALSA file device of the test's).
if [ -x /usr/bin/speech-dispatcher ] && [ -f /etc/speech-dispatcher/speechd.conf ]; then
  sd="$work/speechd"
  mkdir -p "$sd/etc/speech-dispatcher/clients" "$sd/etc/speech-dispatcher/modules" \
           "$sd/modules" "$sd/run" "$sd/log" "$sd/home"
  cp /etc/speech-dispatcher/speechd.conf "$sd/etc/speech-dispatcher/"
  DPKG_ROOT="$sd" sh "$work/postinst" configure
  ln -sfn "$stage/usr/share/kivo/speech-dispatcher/kivo-bulgarian.conf" \
          "$sd/etc/speech-dispatcher/clients/kivo.conf"  # the link, to the staged file
  ln -s "$stage/usr/lib/speech-dispatcher-modules/sd_kivo" "$sd/modules/sd_kivo"
  printf 'KivoAudioOutput "alsa"\nKivoAlsaDevice "kivo_capture"\n' \
    > "$sd/etc/speech-dispatcher/modules/kivo.conf"
  printf 'pcm.kivo_capture {\n type file\n slave.pcm { type null }\n file "%s"\n format "raw"\n}\n' \
    "$sd/captured.raw" > "$sd/asound.conf"
  in_private() {
    env -i PATH=/usr/bin:/bin HOME="$sd/home" XDG_RUNTIME_DIR="$sd/run" \
      XDG_CONFIG_HOME="$sd/home/.config" ALSA_CONFIG_PATH="$sd/asound.conf" \
      SPEECHD_ADDRESS="unix_socket:$sd/run/sock" "$@"
  }
  in_private speech-dispatcher -s -t 0 -c unix_socket -S "$sd/run/sock" \
    -C "$sd/etc/speech-dispatcher" -m "$sd/modules" -P "$sd/run/pid" -L "$sd/log" \
    > "$sd/log/server.out" 2>&1 &
  server=$!
  for _ in $(seq 100); do [ -S "$sd/run/sock" ] && break; sleep 0.1; done
  in_private timeout 20 spd-say -w -l bg "Добър ден" > "$sd/log/spd-say.out" 2>&1 || true
  # The server goes to the background on its own: its pid file names the process to stop, and
  # with it the module it started.
  kill "$server" "$(cat "$sd/run/pid" 2> /dev/null)" 2> /dev/null || true
  wait "$server" 2> /dev/null || true
  for _ in $(seq 50); do pgrep -f "$sd/run/sock" > /dev/null || break; sleep 0.1; done
  pkill -KILL -f "$sd/run/sock" 2> /dev/null || true
  [ -s "$sd/captured.raw" ] || { cat "$sd/log/"*; fail "Bulgarian did not reach sd_kivo"; }
  echo "speech-dispatcher spoke Bulgarian through sd_kivo: $(stat -c %s "$sd/captured.raw") bytes"
fi
echo "installed and packaged: $(wc -l < "$work/staged.txt") files"
