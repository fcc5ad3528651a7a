#!/usr/bin/env bash
# Shows that a fresh clone of the same commit builds from the compiler cache.
#
#   cmake/ccache-clone-check.sh [WORKDIR]
#
# Clones the checkout's commit twice, into folders of different names below
# WORKDIR (default: a new temporary folder, removed afterwards), builds each
# with `./build.sh build` and reports, from each build's own ccache statistics
# log (other builds sharing the cache do not count), how many compilations
# came from the cache. The first clone fills the cache where the checkout's
# own builds have not; the second shows what a fresh clone gets. Each clone
# is removed once its build is reported (a build takes a few GiB). Exits 1
# when the second clone's build had no cache hit. SUITE_JOBS limits the jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$root" rev-parse HEAD)
if ! command -v ccache >/dev/null; then
  echo "ccache is not installed" >&2
  exit 2
fi
if [[ $# -ge 1 ]]; then
  work=$1
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/ccache-clone-check-XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
echo "commit $commit"

# "hits misses compilations" of a statistics log, then up to five files that missed.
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

hits=0
for n in 1 2; do
  clone=$work/clone-$n
  git clone -q --no-checkout "$root" "$clone"
  git -C "$clone" checkout -q --detach "$commit"
  stats=$work/stats-$n.log
  : >"$stats"
  echo "== clone $n: $clone"
  if ! CCACHE_STATSLOG=$stats "$clone/build.sh" build; then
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
