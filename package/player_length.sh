#!/usr/bin/env bash
# Prints the length of the player image that a build's ombrix.exe embeds (its resource 101): the
# value of the "SCRStart" setting that goes with that ombrix.exe. Fails unless the resource is a
# whole player image and nothing more.
#   player_length.sh OMBRIX.exe
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
ombrix=${1:?ombrix.exe}
player=$(mktemp)
trap 'rm -f "$player"' EXIT
length=$(python3 "$here/pe_resource.py" resource "$ombrix" CUSTOM 101 --out "$player")
image=$(python3 "$here/pe_resource.py" image-length "$player")
if [ "$length" != "$image" ]; then
  echo "player_length: the player inside $ombrix is $length bytes but its image ends at $image" >&2
  exit 1
fi
echo "$length"
