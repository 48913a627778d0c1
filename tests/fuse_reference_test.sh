#!/usr/bin/env bash
# Debian's Fuse emulator, an emulated Spectrum of its own, as the reference
# for the tapes whose loading screen only a running Spectrum shows: every
# made loading tape (tests/make_containers.cpp) is loaded by Fuse's 48K
# machine on the same OpenSE BASIC ROM, LOAD "" typed on its keyboard
# (through XTest, in an X server of its own), its frames recorded as a
# movie and cut into screens by fmfconv. The screen scrkiv-tape-loader
# gives for a tape must be one that Fuse shows for a second or more (50
# frames in a row). The tapes whose picture depends on the ULA's hold on
# memory and ports, the floating bus or the EAR output, show another
# picture on a machine that gets them wrong, so Fuse decides those too.
# Tapes without a loading screen are not compared: Fuse shows what they
# draw, and only our rules say it is no loading screen.
# Skipped (77) without fuse-sdl, fmfconv, xdotool or the ROM.
# Usage: fuse_reference_test.sh BUILD_DIR
source "$(dirname "$0")/support/checks.sh"
build=$1
rom=/usr/share/spectrum-roms/opense.rom
for tool in fuse-sdl fmfconv xdotool Xvfb; do
  command -v "$tool" >/dev/null || { echo "no $tool: Fuse is not compared"; exit 77; }
done
[[ -f $rom ]] || { echo "no $rom: Fuse is not compared"; exit 77; }

# Emulated seconds a made tape needs, at most, to show its screen; Fuse runs
# five times as fast as a Spectrum (faster still while the tape plays).
readonly speed=500
emulated_seconds=150

# Presses a key for a few of Fuse's frames, as a typist does.
press() {  # press KEY
  xdotool keydown "$1"
  sleep 0.06
  xdotool keyup "$1"
  sleep 0.1
}

# Loads TAPE in Fuse in an X server of its own and cuts the movie of its
# frames into screens in FOLDER/frames.
fuse_load() {  # fuse_load TAPE FOLDER
  local tape=$1 folder=$2 xvfb fuse
  mkdir -p "$folder/frames"
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$folder/display" 2>/dev/null &
  xvfb=$!
  while [[ ! -s $folder/display ]]; do sleep 0.1; done
  (
    export HOME=$folder DISPLAY=:$(cat "$folder/display") SDL_AUDIODRIVER=dummy
    fuse-sdl --machine 48 --rom-48 "$rom" --tape "$tape" --no-sound --no-traps --no-detect-loader \
      --speed "$speed" --movie-start "$folder/movie.fmf" --no-autosave-settings \
      --no-confirm-actions >"$folder/fuse.log" 2>&1 &
    fuse=$!
    sleep 1
    xdotool mousemove 100 100  # the keyboard's focus follows the pointer
    sleep 0.5
    press Return  # past the ROM's first screen
    sleep 0.5
    for key in l o a d space; do press "$key"; done
    for _ in 1 2; do  # Control is Symbol Shift: SS+P is the quote
      xdotool keydown Control_L
      press p
      xdotool keyup Control_L
    done
    press Return
    press F8  # the tape's play key, pressed as ENTER goes in; it plays on as a deck does
    sleep $((emulated_seconds / (speed / 100)))
    xdotool key F10  # Fuse's exit, which closes the movie
    for _ in $(seq 50); do kill -0 "$fuse" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$fuse" 2>/dev/null || true
  )
  kill "$xvfb" 2>/dev/null || true
  fmfconv -q -y -f raw --scr "$folder/movie.fmf" "$folder/frames/frame.scr" >/dev/null 2>&1 || true
}

# Whether Fuse showed SCREEN for 50 frames in a row among FOLDER's frames.
fuse_showed() {  # fuse_showed SCREEN FOLDER
  /usr/bin/python3 - "$1" "$2/frames" <<'EOF'
import pathlib, sys
wanted = pathlib.Path(sys.argv[1]).read_bytes()
run = longest = 0
for frame in sorted(pathlib.Path(sys.argv[2]).glob("*.scr")):
    run = run + 1 if frame.read_bytes() == wanted else 0
    longest = max(longest, run)
print(f"  {longest} frames in a row")
sys.exit(0 if longest >= 50 else 1)
EOF
}

mkdir "$work/tapes"
"$build/tests/make_containers" "$work/tapes" >/dev/null
mapfile -t tapes < <(cd "$work/tapes" && ls | grep -E '\.(tap|tzx)$' |
  grep -v -e '^game\.' -e '^no-screen' -e '^not-ours' | grep -e "${ONLY:-.}")
for tape in "${tapes[@]}"; do
  "$build/scrkiv-tape-loader" "$work/tapes/$tape" >"$work/$tape.scr" 2>/dev/null || true
done
# Six at a time. Fuse keeps its pace by the clock, so on a loaded machine a
# run may end before the tape has played, or miss a key: a tape whose
# screen Fuse did not show is loaded again, alone and for twice as long,
# up to twice. A screen that Fuse shows otherwise fails every time.
for tape in "${tapes[@]}"; do
  while (($(jobs -rp | wc -l) >= 6)); do wait -n || true; done
  fuse_load "$work/tapes/$tape" "$work/fuse/$tape" &
done
wait
for tape in "${tapes[@]}"; do
  for again in 1 2; do
    fuse_showed "$work/$tape.scr" "$work/fuse/$tape" >/dev/null && break
    echo "$tape: Fuse did not show our screen; loaded again, alone ($again)"
    rm -rf "$work/fuse/$tape"
    emulated_seconds=$((emulated_seconds * 2)) fuse_load "$work/tapes/$tape" "$work/fuse/$tape"
  done
  check "$tape: our screen is one Fuse shows" fuse_showed "$work/$tape.scr" "$work/fuse/$tape"
done
[[ -n ${KEEP:-} ]] && cp -r "$work" "$KEEP"
finish
