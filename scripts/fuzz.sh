#!/usr/bin/env bash
# Runs a fuzzing campaign with libFuzzer over all cores and prints its figures.
#
#   scripts/fuzz.sh [TARGET] [SECONDS]
#
#   TARGET   fuzz_scheme (default), fuzz_job, fuzz_inputs, or all (the three, one after another)
#   SECONDS  how long each target runs (default 600)
#
# Environment:
#   NANDALG_FUZZ_IDS  fuzz_scheme and fuzz_job choose only among these scheme IDs, e.g.
#                     "120-139,200" for a group of schemes just landed
#   NANDALG_FUZZ_KNOWN  findings on these IDs (kept already, not mended yet) are said once and
#                     do not stop the campaign
#   FUZZ_WORKERS      parallel fuzzing processes (default: the number of cores)
#   FUZZ_FRESH=1      start from the kept inputs only and keep nothing afterwards (CI)
#
# Builds build-fuzz/ with Clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer). Each
# target starts from its seed corpus (fuzz/corpus/TARGET), the inputs that once failed
# (fuzz/regression/TARGET) and what earlier campaigns found (build-fuzz/corpus/TARGET, which
# grows from run to run). A finding (crash, sanitizer report, hang, leak or a check of the
# target) is written to build-fuzz/findings/TARGET/; the summary names it and the script exits
# 1. Mend the fault, then keep the input: copy it to fuzz/regression/TARGET/, named
# "id<N>-what-it-did" when it drives scheme ID N, so that the replay test runs it in every build.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

target=${1:-fuzz_scheme}
seconds=${2:-600}
case "$target" in
  fuzz_scheme | fuzz_job | fuzz_inputs) targets=("$target") ;;
  all) targets=(fuzz_scheme fuzz_job fuzz_inputs) ;;
  *) echo "usage: scripts/fuzz.sh [fuzz_scheme|fuzz_job|fuzz_inputs|all] [SECONDS]" >&2; exit 64 ;;
esac
[[ "$seconds" =~ ^[0-9]+$ ]] && ((seconds > 0)) || { echo "SECONDS must be a positive number" >&2; exit 64; }
workers=${FUZZ_WORKERS:-$(nproc 2>/dev/null || echo 4)}

scripts/deps.sh --fuzz
build=build-fuzz
CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNANDALG_FUZZ=ON \
  -DNANDALG_BENCH=OFF -DNANDALG_WERROR=OFF >/dev/null
cmake --build "$build" -j "$workers" --target "${targets[@]}"

# A small quarantine keeps each process's memory and its page faults down; -timeout catches
# hangs, the RSS limit runaway memory.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:malloc_context_size=8:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
for t in "${targets[@]}"; do
  bin=$root/$build/fuzz/$t
  corpus=$root/$build/corpus/$t
  findings=$root/$build/findings/$t
  logs=$root/$build/campaign/$t
  if [[ "${FUZZ_FRESH:-0}" == 1 ]]; then
    corpus=$root/$build/corpus/fresh-$t
    rm -rf "$corpus"
  fi
  mkdir -p "$corpus" "$findings" "$logs"
  rm -f "$logs"/fuzz-*.log "$logs/table.txt"
  kept=()
  for d in "$root/fuzz/corpus/$t" "$root/fuzz/regression/$t"; do
    [[ -d "$d" ]] && kept+=("$d")
  done
  # libFuzzer also keeps inputs slower than 10 s there ("slow-unit-"): on a loaded machine that
  # is no fault (a hang is -timeout's), so they are not counted.
  find "$findings" -type f ! -name 'slow-unit-*' | sort >"$logs/findings.before"
  echo "== $t: $workers processes for $seconds s"
  (cd "$logs" && "$bin" -jobs="$workers" -workers="$workers" -max_total_time="$seconds" \
    -timeout=25 -rss_limit_mb=3072 -max_len=8192 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" "${kept[@]}" >"$logs/main.log" 2>&1) || true

  # The figures: executions, their rate, the coverage of the corpus, and findings.
  runs=$(cat "$logs"/fuzz-*.log | awk '/stat::number_of_executed_units/ {n += $2} END {print n + 0}')
  rate=$(cat "$logs"/fuzz-*.log | awk '/stat::average_exec_per_sec/ {n += $2} END {print n + 0}')
  cov=$("$bin" -runs=0 "$corpus" "${kept[@]}" 2>&1 | grep -o 'INITED cov: [0-9]* ft: [0-9]*' | tail -1 || true)
  files=$(find "$corpus" -type f | wc -l)
  find "$findings" -type f ! -name 'slow-unit-*' | sort | comm -13 "$logs/findings.before" - >"$logs/findings.new"
  new_findings=$(wc -l <"$logs/findings.new")
  echo "$t: $runs executions, $rate executions per second in all ($workers processes)"
  echo "$t: corpus of $files inputs; ${cov:-coverage not measured} (edges, features)"
  if ((runs == 0)); then
    # The fuzzer did not run at all (it failed to start, or stopped on its own options): no
    # figures is no pass.
    status=1
    echo "$t: NO EXECUTIONS; see $logs/main.log"
    tail -5 "$logs/main.log" | sed 's/^/  /'
  elif ((new_findings > 0)); then
    status=1
    echo "$t: $new_findings FINDINGS in $findings:"
    sed 's/^/  /' "$logs/findings.new"
    grep -h -E "^(fuzz_[a-z]+: finding|SUMMARY:|==[0-9]+==ERROR)" "$logs"/fuzz-*.log | sort | uniq -c | sed 's/^/  /'
  else
    echo "$t: no finding"
  fi
  grep -h "^$t: known finding" "$logs"/fuzz-*.log 2>/dev/null | sort | uniq -c | sed 's/^/  /' || true

  # The per-scheme table: every process that ends on its own (its time limit) prints one at
  # exit; one stopped by a signal prints none. The rows are summed by ID.
  if grep -q "^$t: inputs per scheme ID" "$logs"/fuzz-*.log 2>/dev/null; then
    echo "$t: inputs per scheme ID (all processes)"
    grep -h -m1 -A1 "^$t: inputs per scheme ID" "$logs"/fuzz-*.log | sed -n 2p
    awk -v t="$t" '
      $0 == t ": inputs per scheme ID" { table = 1; next }
      table && $1 == "ID" { next }
      table && $1 ~ /^[0-9]+$/ {
        id = $1 + 0; ids[id] = 1
        for (i = 2; i <= NF && $i ~ /^[0-9]+$/; ++i) sum[id, i] += $i
        cols = i - 1
        name = ""; for (j = i; j <= NF; ++j) name = name (j > i ? " " : "") $j
        names[id] = name; next
      }
      { table = 0 }
      END {
        for (id in ids) {
          line = sprintf("%6d", id)
          for (i = 2; i <= cols; ++i) line = line sprintf(" %11d", sum[id, i])
          print line "  " names[id]
        }
      }' "$logs"/fuzz-*.log | sort -n | tee "$logs/table.txt"
    unreached=$(awk '$2 == 0 {printf " %s", $1}' "$logs/table.txt")
    [[ -z "$unreached" ]] || echo "$t: not reached:$unreached"
  fi
done
exit "$status"
