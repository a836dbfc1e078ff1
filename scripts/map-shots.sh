#!/usr/bin/env bash
# Takes a screenshot of every map by night and by day, as a player sees it after the first nights
# of the map's plan: each milestone M0's plan (assets/plans/NAME_M0.json) is played by quillmark-sim
# in a fresh data directory (after the tutorial's), the session is marked as quit while playing, so the game opens the map
# at the night after the plan's last stored day; the night is shot, the day is started with Space
# and shot 10 s later.
#
# usage: scripts/map-shots.sh OUT_DIR [NAME ...]     (NAME: TUTO01, MAP_003, MOTM_WINTER ...; all by default)
# needs the release programs: cmake --build build/release --target quillmark quillmark-sim quillmark-save
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${QM_BIN:-$root/build/release/bin}"
out="${1:?usage: scripts/map-shots.sh OUT_DIR [NAME ...]}"
shift
mkdir -p "$out"
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for plan in "$root"/assets/plans/*_M0.json; do
    name="$(basename "$plan" _M0.json)"
    names+=("$name")
  done
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat > "$work/script.txt" <<SCRIPT
wait 7
screenshot night.png
key Space
wait 10
screenshot day.png
SCRIPT
for name in "${names[@]}"; do
  data="$work/$name"
  mkdir -p "$data"
  # The tutorial won first, so that the game opens on the map rather than the first launch's intro.
  if [ "$name" != TUTO01 ]; then
    "$bin/quillmark-sim" --assets "$root/assets" --data-dir "$data" "$root/assets/plans/TUTO01_M0.json" > /dev/null
  fi
  "$bin/quillmark-sim" --assets "$root/assets" --data-dir "$data" "$root/assets/plans/${name}_M0.json" > /dev/null
  "$bin/quillmark-save" dump "$data/SavedGameSession.bin" |
    python3 -c 'import json, sys; d = json.load(sys.stdin); d["p"] = True; json.dump(d, sys.stdout)' > "$work/session.json"
  "$bin/quillmark-save" write SavedGameSessionV0 "$work/session.json" "$data/SavedGameSession.bin" > /dev/null
  # A calendar map is only offered on its dates: the game is told the date of its calendar item.
  date="$(python3 - "$root/assets/catalogue.json" "$name" <<'PY'
import json, sys
catalogue, name = json.load(open(sys.argv[1])), sys.argv[2]
for item in catalogue["calendar"]:
    if item["mapOfTheMoment"]["map"]["mapID"]["id"] == name:
        print("--date %02d-%02d" % (item["day"], item["month"]))
PY
)"
  # shellcheck disable=SC2086
  ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "$bin/quillmark" --headless --assets "$root/assets" --data-dir "$data" --size 1280x720 $date --script "$work/script.txt" > /dev/null 2>&1
  mv "$work/night.png" "$out/${name}_night.png"
  mv "$work/day.png" "$out/${name}_day.png"
  echo "$out/${name}_night.png $out/${name}_day.png"
done
