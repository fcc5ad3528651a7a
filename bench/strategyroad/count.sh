#!/usr/bin/env bash
# Instructions and system calls a quote of the order road, the host's and the
# plain one's, counted where no hardware counter is to be had:
#   bench/strategyroad/count.sh [build folder, default build]
# Each path runs BM_QuoteCount twice, with SMALL and LARGE quotes pushed back
# to back (STRATEGYROAD_QUOTES); the difference of the two runs' whole-process
# counts over the difference of the quotes drops the set-up and the end. Under
# callgrind (user-space instructions of every thread, --fair-sched so threads
# take turns) and under strace -f -c (every system call of every thread).
# SMALL and LARGE (default 1000 and 3000) may be set in the environment.
set -euo pipefail

build=${1:-build}
bench=$build/benchmarks/strategyroad
small=${SMALL:-1000}
large=${LARGE:-3000}
[[ -x $bench ]] || { echo "count.sh: $bench is not built (cmake --build $build --target bench_strategyroad)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "count.sh: valgrind is not installed" >&2; exit 1; }
command -v strace >/dev/null || { echo "count.sh: strace is not installed" >&2; exit 1; }
(( large > small )) || { echo "count.sh: LARGE must be above SMALL" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run PATH QUOTES TOOL: one BM_QuoteCount run under the tool; prints its out file.
run() {
  local path=$1 quotes=$2 tool=$3
  local out=$work/$tool.$path.$quotes
  local args=(--benchmark_filter="BM_QuoteCount/path:$path/" --benchmark_min_warmup_time=0)
  if [[ $tool == callgrind ]]; then
    STRATEGYROAD_QUOTES=$quotes valgrind --tool=callgrind --fair-sched=yes --callgrind-out-file="$out" \
      "$bench" "${args[@]}" >"$out.log" 2>&1
  else
    STRATEGYROAD_QUOTES=$quotes strace -f -c -o "$out" "$bench" "${args[@]}" >"$out.log" 2>&1
  fi
  grep -q "BM_QuoteCount/path:$path/" "$out.log" || { echo "count.sh: the run failed:" >&2; cat "$out.log" >&2; exit 1; }
  echo "$out"
}

# The total instructions of a callgrind out file.
instructions() { awk '/^(summary|totals):/ { print $2; exit }' "$1"; }

# "name calls" lines of a strace -c table.
calls() {
  awk '$1 ~ /^-+$/ { table = !table; next }
       table && NF >= 5 && $NF != "total" { print $NF, $4 }' "$1"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg); quotes $small and $large a run"
for path in 0 1; do
  name=$([[ $path == 0 ]] && echo host || echo plain)
  out=$(run $path $small callgrind)
  a=$(instructions "$out")
  out=$(run $path $large callgrind)
  b=$(instructions "$out")
  [[ -n $a && -n $b ]] || { echo "count.sh: callgrind gave no totals" >&2; exit 1; }
  per=$(( (b - a) / (large - small) ))
  echo "$name: $per instructions a quote ($a and $b in all)"
  declare -A before=() after=()
  out=$(run $path $small strace)
  while read -r sys n; do before[$sys]=$n; done < <(calls "$out")
  out=$(run $path $large strace)
  while read -r sys n; do after[$sys]=$n; done < <(calls "$out")
  line=""
  for sys in $(printf '%s\n' "${!after[@]}" "${!before[@]}" | sort -u); do
    d=$(( ${after[$sys]:-0} - ${before[$sys]:-0} ))
    (( d != 0 )) && line+=" $sys $(awk -v d=$d -v q=$((large - small)) 'BEGIN { printf "%.3f", d / q }')"
  done
  echo "$name: system calls a quote:${line:- none}"
  unset before after
done
