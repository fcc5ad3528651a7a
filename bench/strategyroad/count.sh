#!/usr/bin/env bash
# Instructions and system calls a quote of the order road, the host's and the
# plain one's, counted where no hardware counter is to be had:
#   bench/strategyroad/count.sh [build folder, default build]
# Each path runs BM_QuoteCount twice, with SMALL and LARGE quotes pushed back
# to back (STRATEGYROAD_QUOTES); the difference of the two runs' whole-process
# counts over the difference of the quotes drops the set-up and the end. Under
# callgrind (user-space instructions, --fair-sched so threads take turns,
# --separate-threads so each thread is counted apart) and under strace -f -c
# (every system call of every thread). The instructions are given for the
# road's own threads (the one that pushes the quotes and the workers: the
# quote's work), for the log's thread (the lines the road queued, made and
# written there; logqueue.h) and for the whole process.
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
    STRATEGYROAD_QUOTES=$quotes valgrind --tool=callgrind --fair-sched=yes --separate-threads=yes --compress-strings=no \
      --callgrind-out-file="$out" "$bench" "${args[@]}" >"$out.log" 2>&1
  else
    STRATEGYROAD_QUOTES=$quotes strace -f -c -o "$out" "$bench" "${args[@]}" >"$out.log" 2>&1
  fi
  grep -q "BM_QuoteCount/path:$path/" "$out.log" || { echo "count.sh: the run failed:" >&2; cat "$out.log" >&2; exit 1; }
  echo "$out"
}

# The total instructions of one thread's callgrind out file.
total() { awk '/^(summary|totals):/ { print $2; exit }' "$1"; }
# "road log" instructions of a run: its threads but the log's, and the log's
# thread (the one whose file holds the queue's thread, Queue::Run; 0 when there is none).
instructions() {
  local road=0 log=0 file n
  for file in "$1"-[0-9]*; do
    n=$(total "$file")
    [[ -n $n ]] || return 1
    if grep -q 'Queue::Run' "$file"; then log=$((log + n)); else road=$((road + n)); fi
  done
  echo "$road $log"
}

# "name calls" lines of a strace -c table.
calls() {
  awk '$1 ~ /^-+$/ { table = !table; next }
       table && NF >= 5 && $NF != "total" { print $NF, $4 }' "$1"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg); quotes $small and $large a run"
for path in 0 1; do
  name=$([[ $path == 0 ]] && echo host || echo plain)
  out=$(run $path $small callgrind)
  read -r a alog < <(instructions "$out") || true
  out=$(run $path $large callgrind)
  read -r b blog < <(instructions "$out") || true
  [[ -n ${a:-} && -n ${b:-} ]] || { echo "count.sh: callgrind gave no totals" >&2; exit 1; }
  q=$((large - small))
  per=$(( (b - a) / q ))
  logper=$(( (blog - alog) / q ))
  echo "$name: $per instructions a quote on the road's threads, $logper on the log's thread, $((per + logper)) in all ($a and $b on the road's threads)"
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
