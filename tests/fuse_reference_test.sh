#!/usr/bin/env bash
# Debian's Fuse emulator, an emulated Spectrum of its own, as the reference
# for the tapes whose loading screen only a running Spectrum shows: every
# made loading tape (tests/make_containers.cpp) is loaded by Fuse's 48K
# machine on the same OpenSE BASIC ROM, LOAD "" typed on its keyboard
# (through XTest, in an X server of its own), its frames recorded as a
# movie and cut into screens by fmfconv. The screen scrkiv-tape-loader
# gives for a tape must be one that Fuse shows for a second or more (50
# frames in a row), or one that differs from such a screen only in the
# ROM's lower screen (its report below a picture, in its own font). The
# tapes whose picture depends on the ULA's hold on memory and ports, the
# floating bus or the EAR output, show another picture on a machine that
# gets them wrong, so Fuse decides those too. Tapes without a loading
# screen are not compared: Fuse shows what they draw, and only our rules
# say it is no loading screen.
# Where the shared folder beside the project has Sinclair's ROMs (its
# roms/), the tapes made for them (make_containers --rom-tapes) are loaded
# the same way on Sinclair's 48K ROM (LOAD typed as keywords) or, those
# that only a 128K loads, on Fuse's 128K from its menu's Tape Loader, and
# scrkiv-tape-loader is offered the same ROMs.
# Skipped (77) without fuse-sdl, fmfconv, xdotool or the ROM.
# Usage: fuse_reference_test.sh BUILD_DIR
source "$(dirname "$0")/support/checks.sh"
build=$1
rom=/usr/share/spectrum-roms/opense.rom
sinclair=$(dirname "$0")/../../shared/roms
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

# Types LOAD "" (CODE) as each ROM's editor takes it: OpenSE BASIC's letter
# by letter, Sinclair's as keywords (J; E mode, both shifts, then I for
# CODE); the 128K picks its menu's first line. Control is Symbol Shift:
# SS+P is the quote.
type_load() {  # type_load MACHINE
  quote() { xdotool keydown Control_L; press p; xdotool keyup Control_L; }
  case $1 in
    opense)
      press Return  # past the ROM's first screen
      sleep 0.5
      for key in l o a d space; do press "$key"; done
      quote; quote ;;
    48)
      press Return
      sleep 0.5
      press j; quote; quote
      if [[ ${CODE:-} ]]; then
        xdotool keydown Shift_L keydown Control_L; sleep 0.06
        xdotool keyup Control_L keyup Shift_L; sleep 0.1
        press i
      fi ;;
    128) sleep 1 ;;  # the menu, ready
  esac
  press Return
}

# Loads TAPE in Fuse on MACHINE (opense, 48 or 128) in an X server of its
# own and cuts the movie of its frames into screens in FOLDER/frames.
fuse_load() {  # fuse_load TAPE FOLDER MACHINE
  local tape=$1 folder=$2 machine=${3:-opense} xvfb fuse roms
  case $machine in
    opense) roms=(--machine 48 --rom-48 "$rom") ;;
    48) roms=(--machine 48 --rom-48 "$sinclair/48.rom") ;;
    128) roms=(--machine 128 --rom-128-0 "$sinclair/128-0.rom" --rom-128-1 "$sinclair/128-1.rom") ;;
  esac
  mkdir -p "$folder/frames"
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$folder/display" 2>/dev/null &
  xvfb=$!
  while [[ ! -s $folder/display ]]; do sleep 0.1; done
  (
    export HOME=$folder DISPLAY=:$(cat "$folder/display") SDL_AUDIODRIVER=dummy
    fuse-sdl "${roms[@]}" --tape "$tape" --no-sound --no-traps --no-detect-loader \
      --speed "$speed" --movie-start "$folder/movie.fmf" --no-autosave-settings \
      --no-confirm-actions >"$folder/fuse.log" 2>&1 &
    fuse=$!
    sleep 1
    xdotool mousemove 100 100  # the keyboard's focus follows the pointer
    sleep 0.5
    type_load "$machine"
    press F8  # the tape's play key, pressed as ENTER goes in; it plays on as a deck does
    sleep $((emulated_seconds / (speed / 100)))
    xdotool key F10  # Fuse's exit, which closes the movie
    for _ in $(seq 50); do kill -0 "$fuse" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$fuse" 2>/dev/null || true
  )
  kill "$xvfb" 2>/dev/null || true
  fmfconv -q -y -f raw --scr "$folder/movie.fmf" "$folder/frames/frame.scr" >/dev/null 2>&1 || true
}

# Whether Fuse showed SCREEN for 50 frames in a row among FOLDER's frames,
# or a screen that differs from it only in the lower screen (the two
# lowest rows of cells: the bitmap's last 16 lines, the last 64 colours).
fuse_showed() {  # fuse_showed SCREEN FOLDER
  /usr/bin/python3 - "$1" "$2/frames" <<'EOF'
import pathlib, sys
def upper(screen):
    lines = [screen[(y >> 6) * 2048 + (y & 7) * 256 + ((y >> 3) & 7) * 32:][:32]
             for y in range(176)]
    return b"".join(lines) + screen[6144:6144 + 704]
wanted = pathlib.Path(sys.argv[1]).read_bytes()
for same, how in ((lambda f: f == wanted, ""),
                  (lambda f: upper(f) == upper(wanted), ", but for the lower screen")):
    run = longest = 0
    for frame in sorted(pathlib.Path(sys.argv[2]).glob("*.scr")):
        run = run + 1 if same(frame.read_bytes()) else 0
        longest = max(longest, run)
    if longest >= 50:
        break
print(f"  {longest} frames in a row{how}")
sys.exit(0 if len(wanted) == 6912 and longest >= 50 else 1)
EOF
}

mkdir "$work/tapes"
"$build/tests/make_containers" "$work/tapes" >/dev/null
mapfile -t tapes < <(cd "$work/tapes" && ls | grep -E '\.(tap|tzx)$' |
  grep -v -e '^game\.' -e '^no-screen' -e '^not-ours' | grep -e "${ONLY:-.}")
declare -A machines=()
for tape in "${tapes[@]}"; do machines[$tape]=opense; done
offered=()
if [[ -f $sinclair/48.rom && -f $sinclair/128-0.rom && -f $sinclair/128-1.rom ]]; then
  offered=(--rom "$sinclair/48.rom" --rom "$sinclair/128-0.rom" --rom "$sinclair/128-1.rom")
  mkdir "$work/rom-tapes"
  "$build/tests/make_containers" --rom-tapes "$work/rom-tapes" >/dev/null
  for tape in $(cd "$work/rom-tapes" && ls | grep -e "${ONLY:-.}"); do
    mv "$work/rom-tapes/$tape" "$work/tapes/sinclair-$tape"
    tapes+=("sinclair-$tape")
    case $tape in
      refuses-a-48k.tzx | says-it-needs-a-128k.tzx | shadow-screen.tap | shadow-screen-for-a-while.tap)
        machines[sinclair-$tape]=128 ;;
      *) machines[sinclair-$tape]=48 ;;
    esac
  done
else
  echo "no Sinclair ROMs in $sinclair: Fuse is compared on OpenSE BASIC alone"
fi
for tape in "${tapes[@]}"; do
  roms=()
  [[ ${machines[$tape]} != opense ]] && roms=("${offered[@]}")
  "$build/scrkiv-tape-loader" "${roms[@]}" "$work/tapes/$tape" >"$work/$tape.scr" 2>/dev/null || true
done
# Six at a time. Fuse keeps its pace by the clock, so on a loaded machine a
# run may end before the tape has played, or miss a key: a tape whose
# screen Fuse did not show is loaded again, alone and for twice as long,
# up to twice. A screen that Fuse shows otherwise fails every time.
load() {  # load TAPE
  CODE=$([[ $1 == *code-first* ]] && echo 1) fuse_load "$work/tapes/$1" "$work/fuse/$1" "${machines[$1]}"
}
for tape in "${tapes[@]}"; do
  while (($(jobs -rp | wc -l) >= 6)); do wait -n || true; done
  load "$tape" &
done
wait
for tape in "${tapes[@]}"; do
  for again in 1 2; do
    fuse_showed "$work/$tape.scr" "$work/fuse/$tape" >/dev/null && break
    echo "$tape: Fuse did not show our screen; loaded again, alone ($again)"
    rm -rf "$work/fuse/$tape"
    emulated_seconds=$((emulated_seconds * 2)) load "$tape"
  done
  check "$tape (${machines[$tape]}): our screen is one Fuse shows" \
    fuse_showed "$work/$tape.scr" "$work/fuse/$tape"
done
[[ -n ${KEEP:-} ]] && cp -r "$work" "$KEEP"
finish
