#!/bin/sh
# make bench: times linebench beside the Unix tool a user would otherwise pick, on the same
# deterministic files, and prints one table (also written to BUILD/bench-results.txt).
#   run-bench.sh BUILD [RUNS]
set -eu
build=${1:-build}
runs=${2:-7}
linebench=$build/bench/linebench
data=$build/bench-data
results=$build/bench-results.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$data"

# Inputs, made only when missing.
[ -f "$data/in.txt" ] || "$build/bench/make_bench_data" 2500000 1 "$data/in.txt"
[ -f "$data/other.txt" ] || "$build/bench/make_bench_data" 1000000 2 "$data/other.txt"
[ -f "$data/big.txt" ] || "$build/bench/make_bench_data" 10000000 3 "$data/big.txt"
[ -f "$data/utf8.txt" ] || "$build/bench/make_bench_data" 2500000 4 "$data/utf8.txt" utf-8
# The UTF-8 file as UTF-16 (LE, with its mark) and as Windows-1252 (what that lacks left out).
[ -f "$data/utf16.txt" ] || iconv -f UTF-8 -t UTF-16 "$data/utf8.txt" > "$data/utf16.txt"
[ -f "$data/western.txt" ] || iconv -c -f UTF-8 -t WINDOWS-1252 "$data/utf8.txt" > "$data/western.txt" || true
# The sort in the user's language runs beside sort(1) in en_US.UTF-8: the locale is made
# where it is missing (Debian's locales package and locale-gen, as root).
has_us_locale() { locale -a 2>/dev/null | grep -qi '^en_US\.utf-\?8$'; }
if ! has_us_locale && [ "$(id -u)" -eq 0 ]; then
    if ! dpkg-query -W -f='${Status}' locales 2>/dev/null | grep -q 'install ok installed'; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends locales \
            > /dev/null || true
    fi
    if [ -f /etc/locale.gen ]; then
        sed -i 's/^# *\(en_US\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
        locale-gen > /dev/null 2>&1 || true
    fi
fi
in=$data/in.txt
u8=$data/utf8.txt
u16=$data/utf16.txt
western=$data/western.txt
# The file and the encoding stravo_step loads with.
input=$in
encoding=auto

# Each job starts on an idle disk: without this, a job's writes (a save waits for the disk)
# queue behind the megabytes the jobs before it left for the disk to write.
settle() { sync; }

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# stravo_step STEP CMD...: median seconds of linebench's last `step STEP` line over the runs,
# after one warm-up run. The rows are not saved: only the step counts, and gigabytes of
# needless writes would keep the disk busy for the jobs after.
stravo_step() {
    step=$1
    shift
    settle
    i=0
    : > "$work/times"
    while [ "$i" -le "$runs" ]; do
        if ! "$linebench" --encoding "$encoding" "$input" - "$@" 2> "$work/err"; then
            echo nan
            return
        fi
        [ "$i" -gt 0 ] && awk -v s="$step" '$1 == "step" && $2 == s { t = $3 } END { print t }' "$work/err" >> "$work/times"
        i=$((i + 1))
    done
    median < "$work/times"
}

# stravo_steps "STEP..." CMD...: the median seconds of each named step, all from the same runs
# (after one warm-up run), in the order named.
stravo_steps() {
    names=$1
    shift
    settle
    for s in $names; do : > "$work/times-$s"; done
    i=0
    while [ "$i" -le "$runs" ]; do
        if ! "$linebench" --encoding "$encoding" "$input" - "$@" 2> "$work/err"; then
            for s in $names; do printf 'nan '; done
            echo
            return
        fi
        if [ "$i" -gt 0 ]; then
            for s in $names; do
                awk -v s="$s" '$1 == "step" && $2 == s { t = $3 } END { print t }' "$work/err" >> "$work/times-$s"
            done
        fi
        i=$((i + 1))
    done
    for s in $names; do printf '%s ' "$(median < "$work/times-$s")"; done
    echo
}
# whole CMD [RUNS [HYPERFINE-OPTION]]: median seconds of a whole shell command over the runs
# (hyperfine).
whole() {
    settle
    hyperfine --style none --warmup 1 --runs "${2:-$runs}" ${3:-} \
        --export-csv "$work/h.csv" "$1" > /dev/null 2>&1 || { echo nan; return; }
    awk -F, 'NR == 2 { print $4 }' "$work/h.csv"
}

# whole_rounds RUNS CMD...: median seconds of each whole command, in rounds that run each
# once in turn, after one warm-up round: sides that wait for the disk or for fresh memory
# then meet the same spells of it.
whole_rounds() {
    rounds=$1
    shift
    settle
    n=0
    for _ in "$@"; do n=$((n + 1)); : > "$work/round-$n"; done
    i=0
    while [ "$i" -le "$rounds" ]; do
        n=0
        for command in "$@"; do
            n=$((n + 1))
            start=$(date +%s%N)
            sh -c "$command" > /dev/null 2>&1 || { for _ in "$@"; do printf 'nan '; done; echo; return; }
            end=$(date +%s%N)
            [ "$i" -gt 0 ] && echo "$(( (end - start) / 1000 ))" >> "$work/round-$n"
        done
        i=$((i + 1))
    done
    n=0
    for _ in "$@"; do
        n=$((n + 1))
        printf '%s ' "$(median < "$work/round-$n" | awk '{ printf "%.4f", $1 / 1e6 }')"
    done
    echo
}

symbols=$(printf '().-~:,[]{}-+-@#$%%^&*()!`|<>?/ __ ' | od -An -to1 -v | tr -s ' ' '\n' | grep . | sed 's/^/\\/' | tr -d '\n')

printf '%-28s %10s %10s %7s %7s  %s\n' job stravo reference ratio target met > "$results"
row() {  # row JOB STRAVO REFERENCE TARGET
    awk -v j="$1" -v s="$2" -v r="$3" -v t="$4" 'BEGIN {
        if (s == "nan" || r == "nan" || r == 0) { printf "%-28s %10s %10s %7s %7s  %s\n", j, s, r, "-", t, "n/a"; exit }
        q = s / r; printf "%-28s %10.4f %10.4f %7.3f %7s  %s\n", j, s, r, q, t, (q <= t ? "yes" : "NO") }' >> "$results"
    tail -n 1 "$results"
}

cat "$results"
# want SECTION: whether the section runs; BENCH_SECTIONS names some (all when empty).
want() { [ -z "${BENCH_SECTIONS:-}" ] || case " $BENCH_SECTIONS " in *" $1 "*) true ;; *) false ;; esac; }
# The whole runs that save go first, while the disk is idle: a save waits for the disk, and
# the reference tools of the other jobs leave gigabytes for it to write.
if want basic; then
row "load and save" "$(whole "$linebench $in $work/out 2> /dev/null")" "$(whole "cat $in > $work/ref")" 1.3
row "load, prefix, save" "$(whole "$linebench $in $work/out add - prefix 1 2> /dev/null")" "$(whole "sed 's/^/-/' $in > $work/ref")" 0.9
row "prefix" "$(stravo_step add add - prefix 1)" "$(whole "sed 's/^/-/' $in > $work/ref")" 0.25
row "prefix, later in a session" "$(stravo_step add add - prefix 1 reset add - prefix 1)" "$(whole "sed 's/^/-/' $in > $work/ref")" 0.15
row "upper case" "$(stravo_step upper upper)" "$(whole "tr a-z A-Z < $in > $work/ref")" 0.4
row "remove first 2" "$(stravo_step remove-first remove-first 2)" "$(whole "cut -b 3- $in > $work/ref")" 0.25
row "replace, case ignored" "$(stravo_step replace replace ab XY)" "$(whole "sed 's/ab/XY/gI' $in > $work/ref")" 0.4
row "serial numbers" "$(stravo_step serial serial 1 0000 prefix 1)" "$(whole "awk '{printf \"%04d%s\\n\", NR, \$0}' $in > $work/ref")" 0.2
row "remove duplicates" "$(stravo_step dedupe dedupe)" "$(whole "awk '!seen[\$0]++' $in > $work/ref")" 0.05
row "remove empty lines" "$(stravo_step remove-empty remove-empty)" "$(whole "LC_ALL=C grep -v '^[[:space:][:cntrl:]]*\$' $in > $work/ref")" 0.2
row "remove digits" "$(stravo_step remove-numbers remove-numbers)" "$(whole "tr -d 0-9 < $in > $work/ref")" 0.6
row "remove symbols" "$(stravo_step remove-symbols remove-symbols)" "$(whole "tr -d '$symbols' < $in > $work/ref")" 0.6
row "merge" "$(stravo_step merge merge "$data/other.txt")" "$(whole "paste -d '' $in $data/other.txt > $work/ref")" 0.6
fi
if want patterns; then
# Regular expressions (PCRE2) beside sed -E and grep; a plain-text pattern beside the plain
# replace in the same runs, each run doing both, the pattern first.
row "regex groups (sed -E)" "$(stravo_step replace-regex replace-regex '([a-z]+)([0-9]+)' '$2$1' match-case)" "$(whole "sed -E 's/([a-z]+)([0-9]+)/\\2\\1/g' $in > $work/ref")" 0.25
pattern_rows() {
    set -- $(stravo_steps "replace-regex replace" replace-regex ab XY ignore-case undo replace ab XY)
    row "regex ab, case ign. (vs replace)" "$1" "$2" 1.5
}
pattern_rows
row "keep lines, text (grep -iF)" "$(stravo_step keep-lines keep-lines text abc ignore-case)" "$(whole "LC_ALL=C grep -i -F abc $in > $work/ref")" 0.3
# grep finds no such row and exits 1, which hyperfine is told to take; its command is in a
# script, since a comma in hyperfine's command would split the columns of its CSV.
printf '#!/bin/sh\nLC_ALL=C exec grep -E %s "$1"\n' "'^[0-9]+,'" > "$work/grep-rows"
chmod +x "$work/grep-rows"
row "keep lines, regex (grep -E)" "$(stravo_step keep-lines keep-lines regex '^[0-9]+,' match-case)" "$(whole "$work/grep-rows $in > $work/ref" "$runs" -i)" 0.3
fi
# The page Lines: sorts beside sort(1) on two cores (the machine may have more), trimming
# beside sed and duplicates beside awk, on the 85 MB file and the one of ten million rows.
# Commands with a comma go in files, since a comma in hyperfine's command would split the
# columns of its CSV.
sort2="sort --parallel=2 -S 1G"
printf '#!/bin/sh\nLC_ALL=C exec %s -s -t, -k2,2 "$1"\n' "$sort2" > "$work/sort-field"
chmod +x "$work/sort-field"
cat > "$work/count.awk" <<'EOF'
!($0 in c) { o[++n] = $0 }
{ c[$0]++ }
END { for (i = 1; i <= n; i++) printf "%7d %s\n", c[o[i]], o[i] }
EOF
lines_rows() {  # lines_rows SUFFIX
    row "sort text$1" "$(stravo_step sort sort text ascending)" "$(whole "LC_ALL=C $sort2 -s $input > $work/ref")" 0.3
    row "sort natural$1" "$(stravo_step sort sort natural ascending)" "$(whole "LC_ALL=C $sort2 -V $input > $work/ref")" 0.3
    row "sort numeric$1" "$(stravo_step sort sort numeric ascending)" "$(whole "LC_ALL=C $sort2 -s -g $input > $work/ref")" 0.3
    row "sort by field 2$1" "$(stravo_step sort-field sort-field 2 , text ascending)" "$(whole "$work/sort-field $input > $work/ref")" 0.3
    row "trim both$1" "$(stravo_step trim trim both)" "$(whole "sed -E 's/^[ \t]+|[ \t]+\$//g' $input > $work/ref")" 0.3
    row "dedupe-new unique$1" "$(stravo_step dedupe-new dedupe-new unique match-case keep-blanks)" "$(whole "awk '{c[\$0]++; r[NR]=\$0} END {for (i = 1; i <= NR; i++) if (c[r[i]] == 1) print r[i]}' $input > $work/ref")" 0.1
    row "count duplicates$1" "$(stravo_step count-duplicates count-duplicates)" "$(whole "awk -f $work/count.awk $input > $work/ref")" 0.1
}
if want lines; then
lines_rows ""
input=$data/big.txt lines_rows ", 10M"
input=$in
fi

if want find; then
# The find bar's search once typing pauses (one pass over every row, case ignored) for a text
# that only the last row holds, beside grep stopping at its first match.
find_row() {
    needle='Rs4TXjT)bVx'  # the last row of the file that make_bench_data writes first
    if [ "$(tail -n 1 "$in" | tr -d '\r')" != "$needle" ] ||
        [ "$(LC_ALL=C grep -c -i -F -- "$needle" "$in")" != 1 ]; then
        row "find next, in last row" nan nan 0.3
        return
    fi
    row "find next, in last row" "$(stravo_step find find "$needle")" \
        "$(whole "grep -n -m1 -F -- '$needle' $in > $work/ref")" 0.3
}
find_row
fi

if want history; then
# Undo and redo put back whole states: each beside the command it takes back, in the same runs.
history_rows() {
    set -- $(stravo_steps "upper undo redo" upper undo redo)
    row "undo of upper case" "$2" "$1" 0.05
    row "redo of upper case" "$3" "$1" 0.05
    set -- $(stravo_steps "dedupe undo" dedupe undo)
    row "undo of remove duplicates" "$2" "$1" 1.0
    set -- $(stravo_steps "remove-blank undo" remove-blank undo)
    row "undo of remove blank lines" "$2" "$1" 1.0
    set -- $(stravo_steps "keep-lines undo" keep-lines text abc ignore-case undo)
    row "undo of keep lines" "$2" "$1" 1.0
    set -- $(stravo_steps "sort undo" sort text ascending undo)
    row "undo of sort" "$2" "$1" 0.05
    set -- $(stravo_steps "shuffle undo" shuffle 1 undo)
    row "undo of shuffle" "$2" "$1" 0.05
    set -- $(stravo_steps "replace-regex undo" replace-regex '([a-z]+)([0-9]+)' '$2$1' match-case undo)
    row "undo of regex replace" "$2" "$1" 0.05
}
history_rows
fi

if want edit; then
# limit_row JOB SECONDS LIMIT: a time against a limit in seconds, with no reference.
limit_row() {
    awk -v j="$1" -v s="$2" -v t="$3" 'BEGIN {
        if (s == "nan" || s == "") { printf "%-28s %10s %10s %7s %7s  %s\n", j, "-", "-", "-", t, "n/a"; exit }
        printf "%-28s %10.6f %10s %7s %7s  %s\n", j, s, "seconds", "", t, (s <= t ? "yes" : "NO") }' >> "$results"
    tail -n 1 "$results"
}
# One row edited in the grid and taken back, on ten million rows: the step keeps that row
# alone, whatever steps come before it.
edit_rows() {
    set -- $(input=$data/big.txt stravo_steps "edit-row undo" upper edit-row 5000000 edited undo)
    limit_row "edit one row + undo, 10M" "$(echo "$1 $2" | awk '{ if ($1 == "nan" || $2 == "nan") print "nan"; else print $1 + $2 }')" 0.001
}
edit_rows
fi

# The UTF-8 file, in UTF-8 mode beside the tools in a UTF-8 locale, or beside itself in
# another encoding. Side by side, the runs of the two alternate, so that a slow spell of the
# machine (such as the one after a job that wrote much) falls on both alike.
u8_step() {  # u8_step ENCODING STEP CMD...
    input=$u8 encoding=$1
    shift
    stravo_step "$@"
}
# alternate ARGS-A ARGS-B STEP CMD...: "median-A median-B" of linebench's `step STEP` line,
# run with the leading arguments ARGS-A and ARGS-B (options, INPUT and OUTPUT) in turn.
alternate() {
    a=$1 b=$2 step=$3
    shift 3
    settle
    : > "$work/times-a"
    : > "$work/times-b"
    i=0
    while [ "$i" -le "$runs" ]; do
        for side in a b; do
            [ "$side" = a ] && args=$a || args=$b
            # shellcheck disable=SC2086
            "$linebench" $args "$@" 2> "$work/err" || { echo nan nan; return; }
            [ "$i" -gt 0 ] && awk -v s="$step" '$1 == "step" && $2 == s { t = $3 } END { print t }' "$work/err" >> "$work/times-$side"
        done
        settle
        i=$((i + 1))
    done
    echo "$(median < "$work/times-a") $(median < "$work/times-b")"
}
paired() {  # paired ENCODING-A ENCODING-B STEP CMD...: the UTF-8 file in two encodings
    a=$1 b=$2
    shift 2
    alternate "--encoding $a $u8 -" "--encoding $b $u8 -" "$@"
}
paired_row() {  # paired_row JOB TARGET ENCODING-A ENCODING-B STEP CMD...
    job=$1 target=$2
    shift 2
    set -- $(paired "$@")
    row "$job" "$1" "$2" "$target"
}
if want utf8; then
paired_row "utf-8: load, auto" 1.2 auto utf-8 load
row "utf-8: remove first 2" "$(u8_step utf-8 remove-first remove-first 2)" "$(whole "LC_ALL=C.UTF-8 sed 's/^..//' $u8 > $work/ref")" 0.3
paired_row "utf-8: remove first 2, 1252" 1.5 utf-8 windows-1252 remove-first remove-first 2
row "utf-8: replace é, case ign." "$(u8_step utf-8 replace replace é e)" "$(whole "LC_ALL=C.UTF-8 sed 's/é/e/gI' $u8 > $work/ref")" 0.2
paired_row "utf-8: replace ab, 1252" 1.3 utf-8 windows-1252 replace replace ab XY
row "utf-8: regex letters (sed -E)" "$(u8_step utf-8 replace-regex replace-regex '\p{L}+' '<$0>' ignore-case)" "$(whole "LC_ALL=C.UTF-8 sed -E 's/[[:alpha:]]+/<&>/g' $u8 > $work/ref")" 0.3
paired_row "utf-8: at position 3, 1252" 1.5 utf-8 windows-1252 add add - pos 3
paired_row "utf-8: move, 1252" 1.5 utf-8 windows-1252 move move 2 4 pos 6
# Unicode's full upper case, beside sed's in a UTF-8 locale.
row "utf-8: upper case" "$(u8_step utf-8 upper upper)" "$(whole "LC_ALL=C.UTF-8 sed 's/.*/\\U&/' $u8 > $work/ref")" 0.3
row "utf-8: convert 1252 (iconv)" "$(input=$western encoding=windows-1252 stravo_step convert convert utf-8)" "$(whole "iconv -f WINDOWS-1252 -t UTF-8 $western > $work/ref")" 0.5
# The sort in the user's language, both sides in en_US.UTF-8; natural order on UTF-8.
if has_us_locale; then
    row "utf-8: sort language" "$(export LC_ALL=en_US.UTF-8; u8_step utf-8 sort sort language ascending)" "$(whole "LC_ALL=en_US.UTF-8 $sort2 -s $u8 > $work/ref")" 0.2
else
    row "utf-8: sort language" nan nan 0.2
fi
row "utf-8: sort natural" "$(u8_step utf-8 sort sort natural ascending)" "$(whole "LC_ALL=C.UTF-8 $sort2 -V $u8 > $work/ref")" 0.3
fi

if want utf16; then
# The UTF-16 file beside the UTF-8 one it was made from; the saves write a file.
set -- $(alternate "$u16 -" "$u8 -" load)
row "utf-16: load (vs UTF-8)" "$1" "$2" 1.5
set -- $(alternate "$u16 $work/out" "$u8 $work/out" save)
row "utf-16: save (vs UTF-8)" "$1" "$2" 1.5
fi

# Peak resident memory against the file's size.
peak_ratio() {  # peak_ratio FILE CMD...
    file=$1
    shift
    "$linebench" "$file" "$work/out" "$@" 2> "$work/err" || { echo nan; return; }
    awk -v size="$(stat -c %s "$file")" '$1 == "peak" { printf "%.3f", $2 * 1048576 / size }' "$work/err"
}
memory_row() {  # memory_row JOB RATIO LIMIT
    awk -v j="$1" -v q="$2" -v t="$3" 'BEGIN {
        if (q == "nan" || q == "") { printf "%-28s %10s %10s %7s %7s  %s\n", j, "-", "-", "-", t, "n/a"; exit }
        printf "%-28s %10s %10s %7.3f %7s  %s\n", j, "peak/size", "", q, t, (q <= t ? "yes" : "NO") }' >> "$results"
    tail -n 1 "$results"
}
if want memory; then
memory_row "memory: load, save" "$(peak_ratio "$in")" 1.8
memory_row "memory: load, upper, save" "$(peak_ratio "$in" upper)" 2.8
memory_row "memory 10M: load, save" "$(peak_ratio "$data/big.txt")" 1.8
memory_row "memory 10M: upper" "$(peak_ratio "$data/big.txt" upper)" 2.8
# A sort keeps to the memory of a rewrite.
memory_row "memory: load, sort, save" "$(peak_ratio "$in" sort text ascending)" 2.8
memory_row "memory 10M: sort" "$(peak_ratio "$data/big.txt" sort text ascending)" 2.8
memory_row "memory: UTF-16 load, save" "$(peak_ratio "$u16")" 3.0
# What a sort holds beside the rows, per row, from the peaks of a load alone and of a load
# and a sort of the 10-million-row file: the new references (8 bytes a row and what their
# array commits ahead) and the order (4); a load's own peak varies by about 2 MiB, 0.2 bytes a
# row. Then the sort beside a reverse, whose order and new references are all it holds: the
# sort's entries and its check of the order live in those arrays, and add nothing.
peak_mib() {  # peak_mib FILE CMD...
    "$linebench" "$@" 2> "$work/err" > /dev/null || { echo nan; return; }
    awk '$1 == "peak" { print $2 }' "$work/err"
}
sort_peak=$(peak_mib "$data/big.txt" - sort text ascending)
awk -v j="memory 10M: sort, bytes/row" -v a="$(peak_mib "$data/big.txt" -)" \
    -v b="$sort_peak" -v n="$(wc -l < "$data/big.txt")" 'BEGIN {
    if (a == "nan" || b == "nan") { printf "%-28s %10s %10s %7s %7s  %s\n", j, "-", "-", "-", 13, "n/a"; exit }
    q = (b - a) * 1048576 / n; printf "%-28s %10s %10s %7.2f %7s  %s\n", j, "beside", "", q, 13, (q <= 13 ? "yes" : "NO") }' >> "$results"
tail -n 1 "$results"
awk -v j="memory 10M: sort - reverse" -v a="$(peak_mib "$data/big.txt" - reverse)" \
    -v b="$sort_peak" -v n="$(wc -l < "$data/big.txt")" 'BEGIN {
    if (a == "nan" || b == "nan") { printf "%-28s %10s %10s %7s %7s  %s\n", j, "-", "-", "-", 0.1, "n/a"; exit }
    q = (b - a) * 1048576 / n; printf "%-28s %10s %10s %7.2f %7s  %s\n", j, "bytes/row", "", q, 0.1, (q <= 0.1 ? "yes" : "NO") }' >> "$results"
tail -n 1 "$results"

# Ten rewriting commands, none of which shortens a row, so that the NewLines at the end are
# the most there were: the peak against the program itself (its peak on a one-line file), the
# file, two references per row, the current NewLines and the history's budget (the larger of
# 256 MiB and twice the file, at most a quarter of the memory). Ten undos and ten redos after
# them write the very same bytes.
ten="upper add - prefix 1 lower serial 1 0000 suffix 1 title add ab pos 3 replace ab XY upper
     add x suffix 1 lower"
undos="undo undo undo undo undo undo undo undo undo undo"
redos="redo redo redo redo redo redo redo redo redo redo"
printf 'a\r\n' > "$work/one.txt"
"$linebench" "$work/one.txt" - 2> "$work/err" || true
program=$(awk '$1 == "peak" { print $2 }' "$work/err")
if "$linebench" "$in" "$work/ten" $ten 2> "$work/err"; then
    awk -v program="$program" -v size="$(stat -c %s "$in")" -v out="$(stat -c %s "$work/ten")" \
        -v rows="$(wc -l < "$work/ten")" \
        -v memory="$(awk '$1 == "MemTotal:" { print $2 * 1024 }' /proc/meminfo)" '
        $1 == "peak" {
            mib = 1048576
            budget = 256 * mib; if (2 * size > budget) budget = 2 * size; if (memory / 4 < budget) budget = memory / 4
            limit = program * mib + size + 16 * rows + (out - 2 * rows) + budget
            q = $2 * mib / limit
            printf "%-28s %10.1f %10.1f %7.3f %7s  %s\n", "memory: ten rewrites (MiB)", $2, limit / mib, q, "1.0", (q <= 1.0 ? "yes" : "NO") }' "$work/err" >> "$results"
else
    printf '%-28s %10s %10s %7s %7s  %s\n' "memory: ten rewrites (MiB)" - - - 1.0 n/a >> "$results"
fi
tail -n 1 "$results"
"$linebench" "$in" "$work/ten-back" $ten $undos $redos 2> /dev/null && cmp -s "$work/ten" "$work/ten-back" && same=yes || same=NO
printf '%-28s %10s %10s %7s %7s  %s\n' "ten, undone, redone: bytes" "" "" "" same "$same" >> "$results"
tail -n 1 "$results"
rm -f "$work/ten" "$work/ten-back"
fi

if want gigabyte; then
# A file of 1 GB, 30 million rows (made once, the generator of the other files): each
# rewrite beside the Unix tool and beside the bare loop that writes the same bytes into fresh
# memory on one core, and the peak after commands in a row. Skipped, with a note, where the
# disk or the memory cannot hold it and the results.
giga=$data/gigabyte.txt
floor=$build/bench/floor_loop
gb_runs=${GIGABYTE_RUNS:-5}
free_kib() { df -Pk "$1" | awk 'NR == 2 { print $4 }'; }
available_kib=$(awk '$1 == "MemAvailable:" { print $2 }' /proc/meminfo)
gb_needed_disk=$((3 * 1024 * 1024))  # the file, one result and one reference output, in KiB
[ -f "$giga" ] && gb_needed_disk=$((2 * 1024 * 1024))
if [ "$(free_kib "$data")" -lt "$gb_needed_disk" ] || [ "$(free_kib "$work")" -lt "$((2 * 1024 * 1024))" ]; then
    echo "gigabyte: skipped, the disk has too little room for a 1 GB file and its results" | tee -a "$results"
elif [ "${available_kib:-0}" -lt "$((6 * 1024 * 1024))" ]; then
    echo "gigabyte: skipped, less than 6 GiB of memory is available" | tee -a "$results"
else
    [ -f "$giga" ] || "$build/bench/make_bench_data" 30000000 5 "$giga"
    # gb_pair JOB CMD...: "stravo floor" medians of linebench's step of the command CMD and
    # the floor loop's JOB, their runs alternating, after one warm-up run of each.
    gb_pair() {
        job=$1 step=$2
        shift
        settle
        : > "$work/times-a"
        : > "$work/times-b"
        i=0
        while [ "$i" -le "$gb_runs" ]; do
            "$linebench" "$giga" - "$@" 2> "$work/err" || { echo nan nan; return; }
            [ "$i" -gt 0 ] && awk -v s="$step" '$1 == "step" && $2 == s { t = $3 } END { print t }' "$work/err" >> "$work/times-a"
            "$floor" "$job" "$giga" 2> "$work/err" || { echo nan nan; return; }
            [ "$i" -gt 0 ] && awk '$1 == "step" { print $3 }' "$work/err" >> "$work/times-b"
            i=$((i + 1))
        done
        echo "$(median < "$work/times-a") $(median < "$work/times-b")"
    }
    gb_rows() {  # gb_rows NAME REFERENCE-COMMAND TARGET FLOOR-JOB CMD...
        name=$1 reference=$2 target=$3
        shift 3
        set -- $(gb_pair "$@")
        row "1G: $name" "$1" "$(whole "$reference" "$gb_runs")" "$target"
        rm -f "$work/ref"
        row "1G floor: $name" "$1" "$2" 2.0
    }
    gb_rows "upper case" "tr a-z A-Z < $giga > $work/ref" 0.6 upper upper
    gb_rows "prefix" "sed 's/^/-/' $giga > $work/ref" 0.2 prefix add - prefix 1
    gb_rows "remove first 2" "cut -b 3- $giga > $work/ref" 0.4 remove-first remove-first 2
    gb_rows "replace ab, ign." "sed 's/ab/XY/gI' $giga > $work/ref" 0.3 replace replace ab XY
    # Whole runs that save: the result synced and renamed over the output, as a save does.
    printf '#!/bin/sh\ntr a-z A-Z < "$1" > "$2.tmp" && sync "$2.tmp" && mv "$2.tmp" "$2"\n' > "$work/tr-save"
    chmod +x "$work/tr-save"
    set -- $(whole_rounds "$gb_runs" "$linebench $giga $work/out upper" "$work/tr-save $giga $work/ref" "$floor save $giga $work/ref")
    row "1G: load, upper, save" "$1" "$2" 0.7
    row "1G floor: load, upper, save" "$1" "$3" 2.0
    rm -f "$work/out" "$work/ref"
    memory_row "1G peak: prefix, upper, rm 2" "$(peak_ratio "$giga" add - prefix 1 upper remove-first 2)" 2.8
    rm -f "$work/out"
fi
fi

if want batch; then
# stravo-batch: a thousand files of 80 KB saved in place beside sed -i over xargs on two
# processes (so --jobs 2, whatever the cores), each run on fresh copies flushed to the disk
# first; the runs of the two alternate. Then one 85 MB file from standard input to standard
# output beside sed, and the peak memory per job against the largest file it holds.
batch=$build/batch/stravo-batch
many=$data/many
if [ ! -d "$many" ]; then
    "$build/bench/make_bench_data" 2350000 5 "$work/many.txt"
    mkdir -p "$many.new"
    split -n l/1000 -d -a 4 "$work/many.txt" "$many.new/f"
    rm -f "$work/many.txt"
    mv "$many.new" "$many"
fi
printf 'stravo-recipe 1\nadd - prefix 1\nupper\n' > "$work/shout.recipe"
sed_shout="-e 's/^/-/' -e 's/.*/\\U&/'"
# pair_fresh CMD-A CMD-B: "median-A median-B" seconds of two commands over $work/m, each run
# on a fresh copy of the many files.
pair_fresh() {
    : > "$work/times-a"
    : > "$work/times-b"
    i=0
    while [ "$i" -le "$runs" ]; do
        for side in a b; do
            [ "$side" = a ] && cmd=$1 || cmd=$2
            rm -rf "$work/m"
            cp -a "$many" "$work/m"
            sync
            begin=$(date +%s%N)
            sh -c "$cmd" > /dev/null 2>&1 || { echo nan nan; return; }
            end=$(date +%s%N)
            [ "$i" -gt 0 ] && echo "$begin $end" | awk '{ print ($2 - $1) / 1e9 }' >> "$work/times-$side"
        done
        i=$((i + 1))
    done
    echo "$(median < "$work/times-a") $(median < "$work/times-b")"
}
set -- $(pair_fresh "$batch $work/shout.recipe --in-place --jobs 2 $work/m/*" \
    "find $work/m -type f -print0 | LC_ALL=C.UTF-8 xargs -0 -P2 sed -i $sed_shout")
row "batch: 1000 files in place" "$1" "$2" 1.0
# Every file as the window's logic makes it.
rm -rf "$work/m" "$work/want"
cp -a "$many" "$work/m"
mkdir "$work/want"
for f in "$many"/*; do
    "$linebench" "$f" "$work/want/${f##*/}" add - prefix 1 upper 2> /dev/null
done
same=yes
"$batch" "$work/shout.recipe" --in-place --jobs 2 "$work/m"/* 2> /dev/null || same=NO
for f in "$work/want"/*; do cmp -s "$f" "$work/m/${f##*/}" || { same=NO; break; }; done
printf '%-28s %10s %10s %7s %7s  %s\n' "batch: 1000 files, bytes" "" "" "" same "$same" >> "$results"
tail -n 1 "$results"
rm -rf "$work/m" "$work/want"
set -- $(pair_fresh "$batch $work/shout.recipe - < $in > $work/out" \
    "LC_ALL=C.UTF-8 sed $sed_shout < $in > $work/ref")
row "batch: 85 MB, stdin to stdout" "$1" "$2" 0.6
# peak_per_job JOBS FILE...: the peak resident memory, per job, against the largest file.
peak_per_job() {
    jobs=$1
    shift
    largest=$(stat -c %s "$@" | sort -n | tail -n 1)
    mkdir -p "$work/peak"
    /usr/bin/time -f '%M' -o "$work/peak-kb" "$batch" "$work/shout.recipe" --jobs "$jobs" \
        --output-folder "$work/peak" "$@" 2> /dev/null || { echo nan; return; }
    rm -rf "$work/peak"
    awk -v j="$jobs" -v size="$largest" '{ printf "%.3f", $1 * 1024 / j / size }' "$work/peak-kb"
}
memory_row "batch memory: 1 job, 85 MB" "$(peak_per_job 1 "$in")" 3.0
cp "$in" "$work/second.txt"
memory_row "batch memory: 2 jobs, 85 MB" "$(peak_per_job 2 "$in" "$work/second.txt")" 3.0
fi

if want window; then
# The window at scale, offscreen.
export QT_QPA_PLATFORM=offscreen
window_bench=$build/bench/window_bench
if [ -x "$window_bench" ]; then
    head -n 100 "$in" > "$work/small.txt"
    # window_step MODE FILE: median of the window's own step line over the runs.
    window_step() {
        i=0
        : > "$work/times"
        while [ "$i" -le "$runs" ]; do
            "$window_bench" "$1" "$2" 2> "$work/err" || { echo nan; return; }
            [ "$i" -gt 0 ] && awk '$1 == "step" { print $3 }' "$work/err" >> "$work/times"
            i=$((i + 1))
        done
        median < "$work/times"
    }
    peak_of() { awk '$1 == "peak" { print $2 }' "$work/err"; }
    row "window: load and paint" "$(window_step load "$in")" "$(stravo_step load)" 1.3
    row "window: paint at last row" "$(window_step paint "$in")" "$(window_step paint "$work/small.txt")" 2.0
    "$window_bench" load "$in" 2> "$work/err"; window_big=$(peak_of)
    "$window_bench" load "$work/small.txt" 2> "$work/err"; window_small=$(peak_of)
    "$linebench" "$in" "$work/out" 2> "$work/err"; bench_big=$(peak_of)
    "$linebench" "$work/small.txt" "$work/out" 2> "$work/err"; bench_small=$(peak_of)
    rows=$(wc -l < "$in")
    awk -v wb="$window_big" -v ws="$window_small" -v lb="$bench_big" -v ls="$bench_small" -v n="$rows" 'BEGIN {
        b = ((wb - ws) - (lb - ls)) * 1048576 / n
        printf "%-28s %10s %10s %7.1f %7s  %s\n", "window: bytes per row", "", "", b, 16, (b <= 16 ? "yes" : "NO") }' >> "$results"
    tail -n 1 "$results"
    # A start takes milliseconds: more runs steady its median, and the programs run without a
    # shell, whose own start hyperfine would otherwise estimate and subtract.
    row "window: program start" "$(whole "$window_bench start" 40 -N)" "$(whole "$build/bench/minimal_window" 40 -N)" 1.5
fi
fi
echo "written to $results"
