#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Bad inputs through the real program: start-up with a bad auth.txt or logo.jpg, and the stream
# page with a destination or query that cannot work. For each case: exit status, what the user
# is told (standard error, and the window's boxes), wall time and peak resident memory, as the
# median (min-max) of the repeats; with a baseline build the two alternate, run for run.
#
#   bench/app/bad_inputs.sh <build dir> [<baseline build dir>] [repeats, default 5]
#
# The start-up cases run pelloran_startup_probe (it ends once the window is shown), the page
# cases pelloran_bad_input_probe against the loopback fake. Needs /usr/bin/time; the read-only
# case runs as the user nobody (setpriv) when started as root.
set -euo pipefail

ours="$(cd "$1" && pwd)"
base="${2:+$(cd "$2" && pwd)}"
repeats="${3:-5}"
src="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="$(mktemp -d /tmp/pelloran_bad_inputs.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
export QT_QPA_PLATFORM=offscreen

# A valid grey JPEG of 30000 x 30000 pixels in 10 MB: every 8 x 8 block is "DC unchanged, end of
# block" (6 bits with the standard tables), four blocks to three bytes.
make_bomb() {
    local out="$1" side=30000
    local blocks=$(((side / 8) * (side / 8)))
    {
        printf '\xff\xd8'
        printf '\xff\xdb\x00\x43\x00'; head -c 64 </dev/zero | tr '\0' '\1'
        printf '\xff\xc0\x00\x0b\x08\x75\x30\x75\x30\x01\x01\x11\x00'
        printf '\xff\xc4\x00\x1f\x00\x00\x01\x05\x01\x01\x01\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00'
        printf '\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b'
        printf '\xff\xc4\x00\xb5\x10\x00\x02\x01\x03\x03\x02\x04\x03\x05\x05\x04\x04\x00\x00\x01\x7d'
        printf '\x01\x02\x03\x00\x04\x11\x05\x12\x21\x31\x41\x06\x13\x51\x61\x07\x22\x71\x14\x32'
        printf '\x81\x91\xa1\x08\x23\x42\xb1\xc1\x15\x52\xd1\xf0\x24\x33\x62\x72\x82\x09\x0a\x16'
        printf '\x17\x18\x19\x1a\x25\x26\x27\x28\x29\x2a\x34\x35\x36\x37\x38\x39\x3a\x43\x44\x45'
        printf '\x46\x47\x48\x49\x4a\x53\x54\x55\x56\x57\x58\x59\x5a\x63\x64\x65\x66\x67\x68\x69'
        printf '\x6a\x73\x74\x75\x76\x77\x78\x79\x7a\x83\x84\x85\x86\x87\x88\x89\x8a\x92\x93\x94'
        printf '\x95\x96\x97\x98\x99\x9a\xa2\xa3\xa4\xa5\xa6\xa7\xa8\xa9\xaa\xb2\xb3\xb4\xb5\xb6'
        printf '\xb7\xb8\xb9\xba\xc2\xc3\xc4\xc5\xc6\xc7\xc8\xc9\xca\xd2\xd3\xd4\xd5\xd6\xd7\xd8'
        printf '\xd9\xda\xe1\xe2\xe3\xe4\xe5\xe6\xe7\xe8\xe9\xea\xf1\xf2\xf3\xf4\xf5\xf6\xf7\xf8'
        printf '\xf9\xfa'
        printf '\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00'
        (set +o pipefail; yes $'\x28\xa2\x8a' | tr -d '\n' | head -c $((blocks / 4 * 3)))
        printf '\xff\xd9'
    } >"$out"
}

bomb="$scratch/bomb.jpg"
make_bomb "$bomb"
good_auth=$'fakeConsumerKey0123\nfakeConsumerSecret-4567+/=\n101-fakeAccessToken89\nfakeAccessSecret !*\'()\n'

# Prepares $1 as a start-up folder for case $2.
prepare_startup() {
    local dir="$1" case="$2"
    mkdir -p "$dir"
    printf '%s' "$good_auth" >"$dir/auth.txt"
    cp "$src/logo.jpg" "$dir/logo.jpg"
    case "$case" in
    auth-empty) : >"$dir/auth.txt" ;;
    auth-binary) head -c 1048576 /dev/urandom >"$dir/auth.txt" ;;
    auth-100MB-empty-lines) head -c 104857600 /dev/zero | tr '\0' '\n' >"$dir/auth.txt" ;;
    auth-100MB-one-line) head -c 104857600 /dev/zero | tr '\0' 'k' >"$dir/auth.txt" ;;
    auth-directory) rm "$dir/auth.txt" && mkdir "$dir/auth.txt" ;;
    auth-NULs) printf 'ck\0\ncs\0\nat\0\nas\0\n' >"$dir/auth.txt" ;;
    logo-truncated) head -c 20000 "$src/logo.jpg" >"$dir/logo.jpg" ;;
    logo-PNG) cp "$src/tests/data/banner_png_named_jpg.jpg" "$dir/logo.jpg" ;;
    logo-empty) : >"$dir/logo.jpg" ;;
    logo-directory) rm "$dir/logo.jpg" && mkdir "$dir/logo.jpg" ;;
    logo-bomb-30000x30000) ln -sf "$bomb" "$dir/logo.jpg" ;;
    logo-header-claims-30000x30000) cp "$src/tests/data/banner_30000x30000.jpg" "$dir/logo.jpg" ;;
    esac
}

# Prepares $1 for page case $2; prints the destination and the query, one a line.
prepare_page() {
    local dir="$1" case="$2" dest="$1/out" query="#pelloran"
    mkdir -p "$dir"
    printf '%s' "$good_auth" >"$dir/auth.txt"
    cp "$src/logo.jpg" "$dir/logo.jpg"
    printf 'an earlier timeline export\n' >"$dir/out.txt"
    case "$case" in
    record-file-is-a-directory) mkdir "$dir/out.csv" ;;
    record-file-read-only) printf 'kept\n' >"$dir/out.csv" && chmod 444 "$dir/out.csv" ;;
    record-file-on-a-full-disk) ln -s /dev/full "$dir/out.csv" ;;
    name-with-spaces) dest="$dir/my tweets  2024" ;;
    name-with-quotes) dest="$dir/my \"dest\" x" ;;
    name-with-a-newline) dest="$dir/two"$'\n'"lines" ;;
    name-non-ASCII) dest="$dir/café ✓ 日本" ;;
    query-5000-characters) query="#$(head -c 5000 /dev/zero | tr '\0' 'a')" ;;
    query-with-a-newline) query=$'#one\n#two' ;;
    query-with-an-escape) query=$'#tag\e[31m' ;;
    esac
    chmod -R a+rX "$dir"
    printf '%s\0%s\0' "$dest" "$query"
}

# Runs one case once with the build in $1; prints "status|seconds|KiB|message".
run_once() {
    local build="$1" kind="$2" case="$3" dir="$scratch/run"
    rm -rf "$dir"
    local status=0 out="$scratch/out" err="$scratch/err" timing="$scratch/time"
    if [ "$kind" = startup ]; then
        prepare_startup "$dir" "$case"
        (cd "$dir" && timeout 120 /usr/bin/time -o "$timing" -f '%e %M' \
            "$build/bench/app/pelloran_startup_probe" >"$out" 2>"$err") || status=$?
    else
        local args=()
        while IFS= read -r -d '' a; do args+=("$a"); done < <(prepare_page "$dir" "$case")
        local as=()
        if [ "$case" = record-file-read-only ] && [ "$(id -u)" = 0 ]; then
            as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
        fi
        (cd "$dir" && timeout 120 /usr/bin/time -o "$timing" -f '%e %M' "${as[@]}" \
            "$build/bench/app/pelloran_bad_input_probe" "${args[@]}" >"$out" 2>"$err") || status=$?
    fi
    local seconds kib message
    [ -s "$timing" ] || echo "120 0" >"$timing"  # killed at the time limit
    read -r seconds kib < <(tail -n 1 "$timing")
    if [ "$kind" = page ]; then
        # Time to the first failure report, and what the window and standard error showed.
        local first
        first="$(grep -m1 -E '^(box warning|err |out )' "$out" || true)"
        if [ -n "$first" ]; then
            seconds="$(awk -F'|' '/^(err|out) /{split($1,a," "); print a[2]/1000; exit}
                /^box /{print $3/1000; exit}' <<<"$first")"
            message="$(grep -m1 '^box warning' "$out" | cut -d'|' -f2 || true)"
            if [ -n "$message" ]; then
                message="box: $message"
            elif grep -q '^err ' "$out"; then
                message="standard error only: $(grep -m1 '^err ' "$out" | cut -d'|' -f2)"
            else
                message="console only: $(cut -d'|' -f2 <<<"$first")"
            fi
        else
            message="stored $(grep '^stored' "$out" | cut -d' ' -f2); no failure"
        fi
        local kept="lost"
        grep -q '^file out.txt 27$' "$out" && kept="kept"
        case "$case" in record-*) message="$message; earlier out.txt $kept" ;; esac
    else
        if grep -q '^shown' "$out"; then
            message="window shown"
        else
            message=""
        fi
        local report
        report="$(grep -m1 -E 'Pelloran (failure|warning)' "$err" | cut -c1-150 || true)"
        [ -z "$report" ] && report="$(grep -v -E 'XDG_RUNTIME_DIR|propagateSizeHints' "$err" | head -n 1 | cut -c1-150 || true)"
        message="${message:+$message; }${report}"
    fi
    message="${message//$dir/<dir>}"
    printf '%s|%s|%s|%s\n' "$status" "$seconds" "$kib" "${message//|/ }"
}

# Median (min-max) of numbers, one a line, with $1 decimals.
summary() {
    sort -g | awk -v d="$1" '{v[NR]=$1} END {m = NR % 2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2;
        f = "%." d "f"; printf f " (" f "-" f ")", m, v[1], v[NR]}'
}

report_case() {
    local kind="$1" case="$2"
    local -a o=() b=()
    for ((i = 0; i < repeats; i++)); do
        o+=("$(run_once "$ours" "$kind" "$case")")
        [ -n "$base" ] && b+=("$(run_once "$base" "$kind" "$case")")
    done
    local line="| $case | $(cut -d'|' -f1 <<<"${o[0]}") | $(printf '%s\n' "${o[@]}" | cut -d'|' -f2 | summary 3) s"
    line+=" | $(printf '%s\n' "${o[@]}" | cut -d'|' -f3 | awk '{print $1/1024}' | summary 0) MB | $(cut -d'|' -f4 <<<"${o[0]}") |"
    if [ -n "$base" ]; then
        line+=" $(cut -d'|' -f1 <<<"${b[0]}") | $(printf '%s\n' "${b[@]}" | cut -d'|' -f2 | summary 3) s"
        line+=" | $(printf '%s\n' "${b[@]}" | cut -d'|' -f3 | awk '{print $1/1024}' | summary 0) MB | $(cut -d'|' -f4 <<<"${b[0]}") |"
    fi
    echo "$line"
}

header="| input | status | time | peak memory | what the user is told |"
[ -n "$base" ] && header+=" baseline status | baseline time | baseline peak | baseline told |"
echo "$header"
echo "|$(sed 's/[^|]//g; s/|/---|/g' <<<"${header#|}")"
for c in auth-empty auth-binary auth-100MB-empty-lines auth-100MB-one-line auth-directory auth-NULs \
    logo-truncated logo-PNG logo-empty logo-directory logo-bomb-30000x30000 \
    logo-header-claims-30000x30000; do
    report_case startup "$c"
done
for c in record-file-is-a-directory record-file-read-only record-file-on-a-full-disk \
    name-with-spaces name-with-quotes name-with-a-newline name-non-ASCII \
    query-5000-characters query-with-a-newline query-with-an-escape; do
    report_case page "$c"
done
