#!/usr/bin/env bash
# Shows that a fresh clone of the same commit builds from the compiler cache.
#
#   cmake/ccache-clone-check.sh [--workdir DIR] [TARGET...]
#
# Clones the checkout's commit twice, into folders of different names below
# DIR (default: a new temporary folder, removed afterwards), builds each and
# reports, from each build's own ccache statistics log (other builds sharing
# the cache do not count), how many compilations came from the cache. The
# first clone fills the cache where the checkout's own builds have not; the
# second shows what a fresh clone gets. Without targets each clone runs
# `./build.sh build` (a few GiB of disk); with targets only those are built
# (`platform foundation marketdata` is a quick check). Each clone is removed
# once its build is reported. Exits 1 when the second clone's build had no
# cache hit. SUITE_JOBS limits the jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$root" rev-parse HEAD)
work=
targets=()
while (($#)); do
  case $1 in
    --workdir) work=$2; shift 2 ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if ! command -v ccache >/dev/null; then
  echo "ccache is not installed" >&2
  exit 2
fi
if [[ -n $work ]]; then
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/ccache-clone-check-XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
echo "commit $commit"

# "hits of compilations", then up to five files that were compiled.
summarize() {
  awk '
    /^# / { file = substr($0, 3); n++; next }
    /^(direct|preprocessed)_cache_hit$/ { hits++ }
    /^cache_miss$/ { misses++; if (shown < 5) { missed[shown++] = file } }
    END {
      printf "%d of %d compilations from the cache, %d compiled\n", hits, n, misses
      for (i = 0; i < shown; i++) printf "  compiled: %s\n", missed[i]
    }' "$1"
}

build() {
  local clone=$1
  if ((${#targets[@]} == 0)); then
    "$clone/build.sh" build
  else
    # What build.sh does, for the named targets only.
    (cd "$clone" && export CCACHE_BASEDIR=$clone && cmake --preset default >/dev/null &&
      cmake --build --preset default -j "${SUITE_JOBS:-$(nproc)}" --target "${targets[@]}" >"$clone/build.log" 2>&1) ||
      { tail -20 "$clone/build.log" >&2; return 1; }
  fi
}

hits=0
for n in 1 2; do
  clone=$work/clone-$n
  git clone -q --no-checkout "$root" "$clone"
  git -C "$clone" checkout -q --detach "$commit"
  stats=$work/stats-$n.log
  : >"$stats"
  echo "== clone $n: $clone"
  if ! CCACHE_STATSLOG=$stats build "$clone"; then
    echo "the build of clone $n failed" >&2
    exit 1
  fi
  summarize "$stats"
  hits=$(grep -cE '^(direct|preprocessed)_cache_hit$' "$stats" || true)
  rm -rf "$clone"
done
if ((hits == 0)); then
  echo "a fresh clone got nothing from the cache" >&2
  exit 1
fi
