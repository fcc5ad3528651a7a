#!/usr/bin/env bash
# The suite's build entry point.
#   ./build.sh demo             install, build, run the main job on the embedded default
#   ./build.sh test             install, build, run the tests (ctest, in parallel)
#   ./build.sh build            install what is missing, configure, build
#   add --sanitize to build or test with ASan+UBSan (build-sanitize/);
#   under CI (CI set) `test` runs both builds, one after the other, removing the first
#   ./build.sh fuzz [NAME [SECONDS]]   a longer run of a fuzz target (default script_fuzz, 600 s)
#   SUITE_JOBS=N limits the parallel compile and test jobs (default: all cores)
# The build shows Ninja's progress and keeps the compiler's output in
# build/build.log. cmake/ccache-clone-check.sh [TARGET...] shows that a fresh
# clone of the same commit builds from the compiler cache.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
# Paths below the checkout are hashed relative to it, so another clone of the
# same commit reuses the compiler cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT}

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  libjsoncpp-dev libsimdjson-dev zlib1g-dev libminizip-dev libsqlite3-dev sqlite3
  mosquitto libmosquittopp-dev libmosquitto-dev
  libcurl4-openssl-dev libssl-dev liblog4cpp5-dev libcpp-httplib-dev
  qt6-base-dev qt6-multimedia-dev libqscintilla2-qt6-dev qt6-translations-l10n
  libgtest-dev libgmock-dev googletest libbenchmark-dev libcli11-dev
  clang libclang-rt-14-dev
  fonts-noto-cjk
)

log() { printf '== %s\n' "$*"; }

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if ((${#missing[@]} == 0)); then
    return 0
  fi
  log "installing ${missing[*]}"
  local sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

PRESET=default
BUILD_DIR=$ROOT/build

# Progress of a build from Ninja's "[done/total]" lines: one line updated in
# place on a terminal, otherwise a line at every tenth of the way.
show_progress() {
  local line done total percent shown=-1 tty=
  [[ -t 1 ]] && tty=1
  while IFS= read -r line; do
    [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
    done=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
    ((done > 0)) || continue
    percent=$((done * 100 / total))
    if [[ -n $tty ]]; then
      printf '\r   %3d%% (%d/%d)' "$percent" "$done" "$total"
    elif ((percent / 10 > shown)); then
      shown=$((percent / 10))
      printf '   %3d%% (%d/%d)\n' "$percent" "$done" "$total"
    fi
  done
  [[ -z $tty ]] || printf '\n'
}

build() {
  install_packages
  local jobs
  jobs=${SUITE_JOBS:-$(nproc)}
  # Configure every time: cheap, and it picks up folders that joined the build.
  cmake --preset "$PRESET" >/dev/null
  log "building ($PRESET)"
  mkdir -p "$BUILD_DIR"
  # The compiler's output goes to a log (its end is shown when the build
  # fails); Ninja's step counter is shown as progress.
  if ! cmake --build --preset "$PRESET" -j "$jobs" 2>&1 | tee "$BUILD_DIR/build.log" | show_progress; then
    grep -E 'error|FAILED' "$BUILD_DIR/build.log" | head -40 >&2 || true
    tail -40 "$BUILD_DIR/build.log" >&2
    echo "build failed; whole log: $BUILD_DIR/build.log" >&2
    exit 1
  fi
  log "built into $BUILD_DIR/suite"
}

run_tests() {
  build
  log "testing ($PRESET)"
  local jobs
  jobs=${SUITE_JOBS:-$(nproc)}
  ctest --preset "$PRESET" -j "$jobs" --no-tests=error "$@"
}

# A longer run of one fuzz target (script_fuzz, json_fuzz, contracts_fuzz, unpack_fuzz,
# ... : every suite_fuzz_target): its finds go
# to a corpus folder in the build tree, crashes to build/fuzz-<name>-*.
run_fuzz() {
  local name=${1:-script_fuzz} seconds=${2:-600}
  build
  local fuzzer=$BUILD_DIR/tests/$name
  if [[ ! -x $fuzzer ]]; then
    echo "no fuzz target $name (clang's libFuzzer missing?)" >&2
    exit 2
  fi
  local corpus=$BUILD_DIR/fuzz-$name-corpus seeds=()
  mkdir -p "$corpus"
  # The seed corpus lives beside the target's source (<folder>/fuzz/corpus/<name>
  # where a folder has several targets, else <folder>/fuzz/corpus).
  local source
  source=$(find "$ROOT" -path "$ROOT/build*" -prune -o -name "$name.cpp" -path '*/fuzz/*' -print | head -1)
  if [[ -n $source && -d $(dirname "$source")/corpus/$name ]]; then
    seeds=("$(dirname "$source")/corpus/$name")
  elif [[ -n $source && -d $(dirname "$source")/corpus ]]; then
    seeds=("$(dirname "$source")/corpus")
  fi
  # A dictionary of the input's words beside the source (<folder>/fuzz/<name>.dict).
  local dict=()
  if [[ -n $source && -f ${source%.cpp}.dict ]]; then dict=("-dict=${source%.cpp}.dict"); fi
  log "fuzzing $name for $seconds s"
  "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 "${dict[@]}" \
    -artifact_prefix="$BUILD_DIR/fuzz-$name-" "$corpus" "${seeds[@]}"
}

run_demo() {
  build
  log "demo"
  "$BUILD_DIR/suite/suitedemo" "$@"
  # The replay window opened for the demo user, its picture kept.
  local shot="$BUILD_DIR/screenshots/demo/replay_window.png"
  mkdir -p "${shot%/*}"
  "$BUILD_DIR/suite/tickreel" demo --dir "$BUILD_DIR/suite" --screenshot "$shot" && log "replay window: $shot"
  # The evaluation window opened for the demo user with the servers of the demo, its picture kept.
  local evalShot="$BUILD_DIR/screenshots/demo/scorecard_window.png"
  "$BUILD_DIR/suite/scorecard" "demo|127.0.0.1|1883|127.0.0.1|9010" --dir "$BUILD_DIR/suite" --screenshot "$evalShot" \
    && log "evaluation window for demo: $evalShot"
  # The strategy generator opened for the demo user with the servers of the demo, its picture kept.
  local genShot="$BUILD_DIR/screenshots/demo/stratforge_window.png"
  "$BUILD_DIR/suite/stratforge" "demo|127.0.0.1|1883|127.0.0.1|9010" --dir "$BUILD_DIR/suite" --screenshot "$genShot" \
    && log "strategy generator for demo: $genShot"
  # The optimiser opened for the demo user's MaCross, its picture kept.
  local optShot="$BUILD_DIR/screenshots/demo/paramtuner_window.png"
  "$BUILD_DIR/suite/paramtuner" "demo|127.0.0.1|1883|127.0.0.1|9010|MaCross" --dir "$BUILD_DIR/suite" \
    --screenshot "$optShot" && log "optimiser for MaCross: $optShot"
  # The copy-trading window opened for the demo user, over the follow database the terminal's log-in lays out.
  local deskShot="$BUILD_DIR/screenshots/demo/mirrordesk_window.png"
  local deskDb="$BUILD_DIR/suite/user/demo/documentary.db"
  [[ -f $deskDb ]] || { mkdir -p "$(dirname "$deskDb")" && cp "$BUILD_DIR/suite/resource/Template/documentary.db" "$deskDb"; }
  "$BUILD_DIR/suite/mirrordesk" "demo|127.0.0.1|1883|127.0.0.1|9010" --dir "$BUILD_DIR/suite" --screenshot "$deskShot" \
    && log "copy-trading window opened for demo: $deskShot"
  # The message centre with a test message stored and popped up, its two pictures kept.
  local hubShot="$BUILD_DIR/screenshots/demo/notifyhub_window.png"
  rm -f "$hubShot" "${hubShot%.png}_popup.png"
  "$BUILD_DIR/suite/notifyhub" --dir "$BUILD_DIR/suite" --test-message --screenshot "$hubShot" \
    && [[ -f ${hubShot%.png}_popup.png ]] \
    && log "message centre opened, a test message stored and popped up: $hubShot ${hubShot%.png}_popup.png"
}

cmd=${1:-}
shift || true
if [[ ${1:-} == --sanitize ]]; then
  PRESET=sanitize
  BUILD_DIR=$ROOT/build-sanitize
  shift
fi
case $cmd in
  build) build ;;
  test)
    run_tests "$@"
    if [[ -n ${CI:-} && $PRESET == default ]]; then
      # CI also runs the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer,
      # on a disk that holds one build tree at a time (the compiler cache keeps the objects).
      log "removing $BUILD_DIR before the sanitized build"
      rm -rf "$BUILD_DIR"
      PRESET=sanitize
      BUILD_DIR=$ROOT/build-sanitize
      run_tests "$@"
    fi
    ;;
  demo) run_demo "$@" ;;
  fuzz) run_fuzz "$@" ;;
  *)
    echo "usage: ./build.sh demo|test|build [--sanitize] | fuzz [NAME [SECONDS]]" >&2
    exit 2
    ;;
esac
