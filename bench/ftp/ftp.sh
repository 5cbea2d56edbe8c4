#!/usr/bin/env bash
# FTP throughput: TFtpClient against curl, both uploading and downloading the same file to and
# from one local pyftpdlib server. Prints the median MB/s of each and the ratio ours/curl.
# Usage: bench/ftp/ftp.sh [build-dir] [size-MiB] [runs]
# The build folder defaults to $KORVANE_BUILD_DIR or build/ of the checkout; the benchmark's
# program is built there first (configuring the folder on a fresh clone).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(realpath -m "${1:-${KORVANE_BUILD_DIR:-$root/build}}")"
size_mib="${2:-200}"
runs="${3:-3}"
bench="$build/bench/ftp/ftp_transfer_bench"
python=/usr/bin/python3; [ -x "$python" ] || python=python3
"$python" -c 'import pyftpdlib' 2>/dev/null ||
  { echo "python3-pyftpdlib is not installed (scripts/install-deps.sh installs it)"; exit 1; }
command -v curl >/dev/null || { echo "curl is not installed (scripts/install-deps.sh installs it)"; exit 1; }
KORVANE_BUILD_DIR="$build" "$root/scripts/build.sh" --target ftp_transfer_bench >/dev/null

work="$(mktemp -d)"
server_pid=""
keeper_pid=""
cleanup() { kill $server_pid $keeper_pid 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
mkdir -p "$work/home" "$work/local"

# The server stops when this descriptor closes, or when it is killed on exit. The process that
# holds it open keeps none of the script's own outputs, so a pipeline reading them ends with it.
exec 3< <(exec sleep 3600 2>/dev/null)
keeper_pid=$!
"$python" "$root/tests/net/ftp_server.py" --home "$work/home" --user bench --password bench \
  <&3 >"$work/port" &
server_pid=$!
for _ in $(seq 100); do grep -q PORT "$work/port" 2>/dev/null && break; sleep 0.1; done
port="$(awk '/PORT/{print $2}' "$work/port")"
[ -n "$port" ] || { echo "the FTP server did not start"; exit 1; }

head -c "$((size_mib * 1024 * 1024))" /dev/urandom > "$work/local/data.bin"
bytes=$(stat -c %s "$work/local/data.bin")

now() { date +%s.%N; }
rate() { awk -v b="$bytes" -v s="$1" 'BEGIN { printf "%.1f", b / 1048576 / s }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
check() { cmp -s "$work/local/data.bin" "$1" || { echo "MISMATCH in $1"; exit 1; }; }

ours() { # direction mode
  local remote="ours-$2.bin" local_file="$work/local/data.bin"
  [ "$1" = get ] && local_file="$work/local/back-ours.bin"
  [ "$1" = get ] && remote="ours-$2.bin"
  "$bench" "$1" "$2" "$port" bench bench "$local_file" "$remote"
}
curl_put() {
  local t0; t0=$(now)
  curl -s --ftp-pasv -T "$work/local/data.bin" "ftp://bench:bench@127.0.0.1:$port/curl.bin"
  awk -v a="$t0" -v b="$(now)" 'BEGIN { printf "%.4f\n", b - a }'
}
curl_get() {
  local t0; t0=$(now)
  curl -s --ftp-pasv -o "$work/local/back-curl.bin" "ftp://bench:bench@127.0.0.1:$port/curl.bin"
  awk -v a="$t0" -v b="$(now)" 'BEGIN { printf "%.4f\n", b - a }'
}

declare -A times
for _ in $(seq "$runs"); do
  times[curl_put]+="$(curl_put) "
  times[ours_put_active]+="$(ours put active) "
  times[ours_put_passive]+="$(ours put passive) "
  check "$work/home/curl.bin"; check "$work/home/ours-active.bin"; check "$work/home/ours-passive.bin"
  times[curl_get]+="$(curl_get) "
  times[ours_get_active]+="$(ours get active) "
  check "$work/local/back-curl.bin"; check "$work/local/back-ours.bin"
  times[ours_get_passive]+="$(ours get passive) "
  check "$work/local/back-ours.bin"
done

med() { echo "${times[$1]}" | tr ' ' '\n' | grep . | median; }
echo "FTP transfer of $size_mib MiB on 127.0.0.1, median of $runs runs (MB/s = MiB per second)"
for direction in put get; do
  c=$(med "curl_$direction")
  for mode in active passive; do
    o=$(med "ours_${direction}_$mode")
    printf "%-4s %-8s TFtpClient %8s MB/s   curl %8s MB/s   ratio %s\n" "$direction" "$mode" \
      "$(rate "$o")" "$(rate "$c")" "$(awk -v c="$c" -v o="$o" 'BEGIN { printf "%.2f", c / o }')"
  done
done
