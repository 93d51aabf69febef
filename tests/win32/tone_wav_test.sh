#!/usr/bin/env bash
# The error tone as the Windows program plays it through waveOut: wine's ALSA
# driver takes the samples, ALSA's `file` plugin (in place of the machine's
# sound configuration) writes them into a WAV, and the WAV is measured. One
# refused answer sounds one sweep: 481 periods of the tone time base, 39,629
# samples at 48 kHz, the square wave with no gap and nothing else in it.
#   tone_wav_test.sh PROGRAM ALSA_CONFIG [WINE_ENV]...
set -euo pipefail
program=$1
config=$2
shift 2

dir=$(mktemp -d "${TMPDIR:-/tmp}/vl-tone.XXXXXX")
trap 'rm -rf "$dir"' EXIT

# Whether the WAV holds the sound and then a quarter of a second of silence
# after it: the sweep has been played (the device is fed silence while it
# stays open). Its samples are read only once there can be that many, so that
# the wait takes next to no processor time from the program it measures.
sweep_played() {
  local size
  size=$(stat -c %s "$dir/tone.wav" 2>/dev/null) || return 1
  [ "$size" -ge $((44 + 2 * (39629 + 12000))) ] || return 1
  od -An -v -t d2 -j 44 "$dir/tone.wav" | tr -s ' ' '\n' | sed '/^$/d' |
    awk '$1 != 0 { last = NR } END { exit !(last && NR - last >= 12000) }'
}

# The answer 0 is refused with the tone; the rest of the answers come once the
# sweep has been played, however long the program took to start, so that the
# end of the dialogue, which cuts a sounding tone off, never comes during it.
{
  printf '\r\n1\r\n0\r\n'
  for ((wait = 0; wait < 600; ++wait)); do
    sweep_played && break
    sleep 0.1
  done
  printf '220\r\n12\r\n1\r\n4\r\n50\r\n1\r\n\r\n'
} | env "$@" WINEDLLOVERRIDES=mscoree,mshtml= ALSA_CONFIG_PATH="$config" \
  TONE_WAV="$dir/tone.wav" wine "$program" >"$dir/output" 2>/dev/null

[ -s "$dir/tone.wav" ] || { echo "no sound was written" >&2; exit 1; }
# 16-bit mono samples after the 44-byte header, one a line.
od -An -v -t d2 -j 44 "$dir/tone.wav" | tr -s ' ' '\n' | sed '/^$/d' >"$dir/samples"
awk -v expected=39629 '
  $1 != 0 && $1 != 6000 && $1 != -6000 { print "sample " NR " is " $1 > "/dev/stderr"; bad = 1 }
  $1 != 0 { if (!first) first = NR; if (last && NR - last > 1) gaps++; last = NR }
  END {
    if (!first) { print "the WAV is silent" > "/dev/stderr"; exit 1 }
    length_ = last - first + 1
    printf "sound from sample %d, %d samples, %d gaps\n", first, length_, gaps
    if (bad || gaps || length_ != expected) {
      printf "expected one sweep of %d samples with no gap\n", expected > "/dev/stderr"
      exit 1
    }
  }' "$dir/samples"
