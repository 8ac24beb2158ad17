# Figures of the benchmark scripts: medians and ranges of repeated measurements.

# bench_median SCALE NUMBERS...: the median divided by SCALE, two decimals.
bench_median() {
  local scale=$1
  shift
  printf '%s\n' "$@" | sort -g | awk -v s="$scale" '{a[NR] = $1}
    END {m = NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2; printf "%.2f", m / s}'
}

# bench_range SCALE NUMBERS...: "lowest-highest", divided by SCALE.
bench_range() {
  local scale=$1
  shift
  printf '%s\n' "$@" | sort -g | awk -v s="$scale" 'NR == 1 {lo = $1} {hi = $1} END {printf "%.2f-%.2f", lo / s, hi / s}'
}

# bench_stats NUMBERS...: microsecond figures as "median M ms  min A ms  max B ms".
bench_stats() {
  printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1}
    END {m = NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2
         printf "median %.1f ms  min %.1f ms  max %.1f ms", m / 1000, a[1] / 1000, a[NR] / 1000}'
}

# bench_below VALUE LIMIT: "met" or "MISSED".
bench_below() { awk -v v="$1" -v l="$2" 'BEGIN {print (v < l ? "met" : "MISSED")}'; }

# bench_other_lockers: Debian's i3lock and xsecurelock, installed when missing; prints those
# there, one a line, and says which are left out.
bench_other_lockers() {
  local other sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  for other in i3lock xsecurelock; do
    if ! command -v "$other" >/dev/null; then
      echo "installing $other" >&2
      DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "$other" >/dev/null 2>&1 || true
    fi
    if command -v "$other" >/dev/null; then echo "$other"; else echo "no $other: left out" >&2; fi
  done
}
