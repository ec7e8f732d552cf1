#!/usr/bin/env bash
# Makes the three short clips the media test plays: the formats most sites serve. The outputs are
# checked in; the tests never run this. Needs ffmpeg (scripts/setup-debian.sh --with-asset-tools).
#   clip.mp4   H.264 video and AAC audio, the index (moov) first so it plays while it loads
#   clip.webm  VP9 video and Opus audio
#   tone.mp3   MP3 audio
# Three seconds each, small pictures and low rates: a few kilobytes, enough for time to advance.
set -euo pipefail
cd "$(dirname "$0")"
picture=(-f lavfi -i "testsrc2=size=160x120:rate=15:duration=3")
sound=(-f lavfi -i "sine=frequency=440:duration=3")
input=(-y -nostdin -loglevel error)
# No encoder name or date in the files: running this again gives the same bytes.
output=(-map_metadata -1 -fflags +bitexact -flags:v +bitexact -flags:a +bitexact)

ffmpeg "${input[@]}" "${picture[@]}" "${sound[@]}" "${output[@]}" -shortest \
  -c:v libx264 -profile:v baseline -pix_fmt yuv420p -b:v 60k -c:a aac -b:a 32k -ac 1 \
  -movflags +faststart clip.mp4
ffmpeg "${input[@]}" "${picture[@]}" "${sound[@]}" "${output[@]}" -shortest \
  -c:v libvpx-vp9 -b:v 60k -deadline realtime -cpu-used 8 -c:a libopus -b:a 24k -ac 1 clip.webm
ffmpeg "${input[@]}" "${sound[@]}" "${output[@]}" -c:a libmp3lame -b:a 32k -ac 1 tone.mp3
