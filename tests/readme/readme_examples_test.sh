#!/usr/bin/env bash
# The README's examples, each run as written. Every ```sh or ```python block
# right after a marker <!-- example: NAME --> is run in a fresh folder that
# the example's setup below has made, with the built cifsum first on PATH,
# and its status and results are checked. A ```text block right after
# <!-- output: NAME --> must be what the example wrote on the console
# (standard output and error, as they came); one after
# <!-- excerpt: NAME FILE --> must stand, line for line, in that FILE.
#
# An example without a case below, a case without an example, and a shell
# or Python block of "Collections and tables" without a marker all fail, so
# that no block there goes unrun. Shell blocks run under bash -e -o
# pipefail: a command of an example that fails fails the example.
#
# Python blocks run with the first python3 that has what they import
# (python3 on PATH, then /usr/bin/python3); without one, or without pandas
# where a block needs it, the examples concerned are skipped and say so, and
# so are those that need the sqlite3 shell without it. The rest still run.
# Usage: readme_examples_test.sh CIFSUM_BINARY SOURCE_DIR
set -uo pipefail
cifsum=$(realpath "$1") source_dir=$(realpath "$2")
readme=$source_dir/README.md
examples=$source_dir/examples
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export LC_ALL=C.UTF-8

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

mkdir -p "$scratch/bin" "$scratch/blocks" "$scratch/runs"
ln -s "$cifsum" "$scratch/bin/cifsum"
export PATH="$scratch/bin:$PATH"

python_any="" python_pandas=""
for candidate in python3 /usr/bin/python3; do
  command -v "$candidate" >/dev/null 2>&1 || continue
  if [ -z "$python_any" ] && "$candidate" -c 'import sqlite3' 2>/dev/null; then
    python_any=$(command -v "$candidate")
  fi
  if [ -z "$python_pandas" ] && "$candidate" -c 'import pandas' 2>/dev/null; then
    python_pandas=$(command -v "$candidate")
  fi
done
have_sqlite3=""
command -v sqlite3 >/dev/null 2>&1 && have_sqlite3=yes

# The marked blocks, into $scratch/blocks: NAME.sh or NAME.py, NAME.output,
# NAME.excerpt with the file it is of in NAME.excerpt-file.
blocks=$scratch/blocks awk '
  function problem(text) { printf "README.md line %d: %s\n", NR, text; bad = 1 }
  inside {
    if ($0 == "```") { inside = 0; if (out != "") close(out); next }
    if (out != "") print > out
    next
  }
  /^## / { section = ($0 == "## Collections and tables") }
  /^<!-- (example|output|excerpt): .* -->$/ {
    marker_text = $0
    sub(/^<!-- /, "", marker_text)
    sub(/ -->$/, "", marker_text)
    split(marker_text, word, /:? +/)
    marker = word[1]; name = word[2]; file = word[3]; marker_line = NR
    next
  }
  /^```/ {
    lang = substr($0, 4); inside = 1; out = ""
    if (marker != "" && marker_line == NR - 1) {
      if (marker == "example") {
        if (lang == "sh") out = ENVIRON["blocks"] "/" name ".sh"
        else if (lang == "python") out = ENVIRON["blocks"] "/" name ".py"
        else problem("example " name " is a " lang " block, not sh or python")
      } else if (lang != "text") {
        problem(marker " of " name " is a " lang " block, not text")
      } else {
        out = ENVIRON["blocks"] "/" name "." marker
        if (marker == "excerpt") print file > (ENVIRON["blocks"] "/" name ".excerpt-file")
      }
      if (out != "" && seen[out]++) problem("a second block for " marker " " name)
      if (out != "") printf "" > out
    } else if (section && (lang == "sh" || lang == "python")) {
      problem("a " lang " block without an example marker: no test runs it")
    }
    marker = ""
    next
  }
  marker != "" { problem("the marker of line " marker_line " is not followed by a block"); marker = "" }
  END { exit bad }
' "$readme" || fail "the README's marked blocks (above)"

# The README's column table, names in order, as a CSV header is.
documented_header=$(awk '
  /^### Columns$/ { columns = 1; next }
  columns && /^\| `[a-z_]+` \|/ { name = $2; gsub(/`/, "", name); header = header sep name; sep = "," }
  columns && /^## / { exit }
  END { print header }
' "$readme")

# --- fixtures: each makes, in the current folder, what its example reads ---

# cif_from EXAMPLE TARGET [SED]: examples/EXAMPLE.cif copied to TARGET, and
# edited by SED, which must change it.
cif_from() {
  mkdir -p "$(dirname "$2")" || return 1
  if [ $# -lt 3 ]; then
    cp "$examples/$1.cif" "$2"
    return
  fi
  LC_ALL=C sed -e "$3" "$examples/$1.cif" >"$2" || return 1
  if cmp -s "$examples/$1.cif" "$2"; then
    echo "setup: '$3' changes nothing in $1.cif" >&2
    return 1
  fi
}

# The COD mirror's shape, and a CIF in Subversion's own folder, which is
# none of the mirror's. Beside 1000000's cubic cell (15.263 A, 90 degrees),
# cif/4 holds for each of the six parameters a cell off in that one by a
# little more than a search within 1 % (and 1 degree) allows, then one a
# little within it in all six: what the README's cell search must tell
# apart.
cod_tree() {
  cif_from 1234567 cif/1/00/00/1000000.cif &&
    cif_from 1234568 cif/1/00/00/1000001.cif &&
    cif_from 1234569 cif/2/00/00/2000000.cif &&
    cif_from 1234569 cif/.svn/tmp/2000000.cif || return 1
  local number=4000000 edit
  for edit in 's/^\(_cell_length_a *\)15\.263/\115.49/' 's/^\(_cell_length_b *\)15\.263/\115.03/' \
    's/^\(_cell_length_c *\)15\.263/\115.49/' 's/^\(_cell_angle_alpha *\)90$/\191.5/' \
    's/^\(_cell_angle_beta *\)90$/\188.5/' 's/^\(_cell_angle_gamma *\)90$/\191.5/' \
    's/^\(_cell_length_[abc] *\)15\.263/\115.40/; s/^\(_cell_angle_[a-z]* *\)90$/\190.8/'; do
    cif_from 1234567 "cif/4/00/00/$number.cif" "$edit" || return 1
    number=$((number + 1))
  done
}

cod_folder_seven() {
  cif_from 1234568 cif/7/00/00/7000000.cif
}

# The lab folder the README draws, and the mirror its link leads to.
lab_folder() {
  cif_from 1234567 structures/compound-12_final.cif &&
    : >structures/compound-12_final.pdf &&
    cif_from 1234568 structures/2024-03/compound-13.CIF &&
    cif_from 1234569 "structures/2024-03/compound 14 final.cif" &&
    mkdir -p structures/old && gzip -9c "$examples/1234568.cif" >structures/old/compound-7.cif.gz &&
    cif_from 1234567 structures/reference/1000039.cif &&
    cif_from 1234567 structures/.snapshots/daily/compound-12_final.cif &&
    cif_from 1234569 cod-mirror/1/00/00/1000000.cif &&
    ln -s ../cod-mirror structures/cod
}

# A compressed CIF cut short, as a copy broken off makes it.
damaged_gzip() {
  gzip -9c "$examples/1234569.cif" >whole.gz && head -c 200 whole.gz >structures/old/compound-8.cif.gz &&
    rm whole.gz
}

# Folders named by a year.
year_folders() {
  cif_from 1234567 2023/compound-12_final.cif && cif_from 1234569 2024/compound-31.cif
}

numbered_run() {
  cp "$examples"/* .
}

# Three parts, as three machines make them; the second read a CIF of the
# first part's folder again.
database_parts() {
  cifsum -o part1.db cif/1 2>/dev/null &&
    cifsum -o part2.db cif/2 cif/1/00/00/1000001.cif 2>/dev/null &&
    cifsum -o part3.db cif/4 2>/dev/null
}

# --- running an example ---

# run_block NAME DIR CONSOLE: the example's block, run in DIR, its standard
# output and error into CONSOLE; its status.
run_block() {
  local name=$1 dir=$2 console=$3
  if [ -f "$scratch/blocks/$name.sh" ]; then
    (cd "$dir" && timeout 120 bash -e -o pipefail "$scratch/blocks/$name.sh") >"$console" 2>&1
  elif [ -f "$scratch/blocks/$name.py" ]; then
    local python=$python_any
    [ "$(needs_of "$name")" = pandas ] && python=$python_pandas
    (cd "$dir" && timeout 120 "$python" "$scratch/blocks/$name.py") >"$console" 2>&1
  else
    echo "no block for $name" >"$console"
    return 1
  fi
}

# sql DATABASE QUERY: the rows, fields joined by |, through the sqlite3
# shell or else Python's sqlite3. Checks ask only for integers and texts,
# which both write alike.
sql() {
  if [ -n "$have_sqlite3" ]; then
    sqlite3 "$1" "$2"
  else
    "$python_any" - "$1" "$2" <<'PY'
import sqlite3
import sys

for row in sqlite3.connect(sys.argv[1]).execute(sys.argv[2]):
    print("|".join("" if value is None else str(value) for value in row))
PY
  fi
}

# rows FILE: the first field of the CSV rows of FILE, the header left out
# (the fixtures' paths hold no comma, their titles no line feed).
rows() {
  tail -n +2 "$1" | cut -d, -f1
}

lines() {
  printf '%s\n' "$@"
}

# --- the checks, one per example, run in its folder after it ran ---

check_cod_tree() {
  [ "$(tail -n 1 "$console")" = "cifsum: 10 CIFs read, 10 records, 2 with messages, 0 not read" ] ||
    fail "cod-tree: end line: $(tail -n 1 "$console")"
  [ "$(sql cod.db 'SELECT number FROM records ORDER BY path')" = "$(lines 1000000 1000001 2000000 400000{0..6})" ] ||
    fail "cod-tree: the records' numbers"
  [ "$(sql cod.db "SELECT count(*) FROM files WHERE status = 'read' AND path LIKE 'cif/_/00/00/_______.cif'")" = 10 ] ||
    fail "cod-tree: the files table"
}

check_cod_folder() {
  [ "$(sql cod.db 'SELECT number FROM records ORDER BY path')" = "$(lines 1000000 1000001 2000000 400000{0..6} 7000000)" ] ||
    fail "cod-folder: the database does not hold the old rows and the new folder's"
}

lab_paths=("structures/2024-03/compound 14 final.cif" structures/2024-03/compound-13.CIF
  structures/compound-12_final.cif structures/old/compound-7.cif.gz structures/reference/1000039.cif)

check_lab_folder() {
  [ "$(head -n 1 lab.csv | tr -d '\r')" = "$documented_header" ] ||
    fail "lab-folder: the CSV header is not the README's column table: $(head -n 1 lab.csv)"
  [ "$(rows lab.csv)" = "$(lines "${lab_paths[@]}")" ] || fail "lab-folder: the CSV's rows: $(rows lab.csv)"
  grep -q '^structures/compound-12_final\.cif,,[^,]*,true,' lab.csv || fail "lab-folder: the PDF flag beside"
  grep -q '^structures/reference/1000039\.cif,1000039,' lab.csv || fail "lab-folder: the number of 1000039.cif"
  [ "$(sed 's/^{"path":"\([^"]*\)",.*/\1/' lab.jsonl)" = "$(lines "${lab_paths[@]}")" ] ||
    fail "lab-folder: the JSON Lines' records"
}

check_files_from() {
  [ "$(rows selected.csv)" = "$(lines structures/compound-12_final.cif structures/2024-03/compound-13.CIF)" ] ||
    fail "files-from: the rows: $(rows selected.csv)"
}

check_find_print0() {
  [ "$(sed 's/^{"path":"\([^"]*\)",.*/\1/' final.jsonl | sort)" = "$(lines "structures/2024-03/compound 14 final.cif" structures/compound-12_final.cif)" ] ||
    fail "find-print0: the records: $(cut -c1-60 final.jsonl)"
}

check_integer_names() {
  [ "$(rows years.csv)" = "$(lines ./2023/compound-12_final.cif ./2024/compound-31.cif)" ] ||
    fail "integer-names: the rows: $(rows years.csv)"
}

check_numbered_table() {
  mkdir plain && (cd plain && cp "$examples"/* . && cifsum -y 1234567 4 >console.txt 2>/dev/null)
  for file in 1234567.txt 1234567.err console.txt; do
    cmp -s "$file" "plain/$file" || fail "numbered-table: $file is not that of a run without -o"
  done
  [ "$(sql run.db 'SELECT number FROM records ORDER BY path')" = "$(lines 1234567 1234568 1234569)" ] ||
    fail "numbered-table: the database's records"
}

# The number as text, 1000039 and not 1000039.0, in the one row that has one.
check_number_read_as_text() {
  grep -q '^5 records$' "$console" || fail "$1: the count of records"
  { [ "$(grep -c 'structures/' "$console")" = 1 ] && grep -Eq '^ *structures/reference/1000039\.cif +1000039$' "$console"; } ||
    fail "$1: the number column: $(grep structures/ "$console")"
}
check_pandas_csv() { check_number_read_as_text pandas-csv; }
check_pandas_jsonl() { check_number_read_as_text pandas-jsonl; }

check_python_sqlite() {
  [ "$(grep '^cif/' "$console")" = "cif/1/00/00/1000000.cif 15.263 P a -3" ] ||
    fail "python-sqlite: the cubic cells: $(grep '^cif/' "$console")"
  { ! grep -q 'Use the data in block' "$console" &&
    grep -qx ' No suitable space group information' "$console"; } || fail "python-sqlite: the messages of 1000001"
}

check_pandas_sqlite() {
  [ "$(sed 's/  */ /g' "$console")" = "$(lines 'space_group_hm' 'P 1 1' 'P a -3 8' 'P2~1~/n 1')" ] ||
    fail "pandas-sqlite: the counts by space group: $(cat "$console")"
}

check_cell_search() {
  [ "$(grep -o '^cif/[^ ]*' "$console")" = "$(lines cif/1/00/00/1000000.cif cif/4/00/00/4000006.cif)" ] ||
    fail "cell-search: found $(grep -o '^cif/[^ ]*' "$console" | tr '\n' ' ')"
}

check_parts() {
  local part count
  for part in "part1.csv 2" "part2.csv 1" "part3.csv 7"; do
    read -r part count <<<"$part"
    { [ "$(head -n 1 "$part" | tr -d '\r')" = "$documented_header" ] && [ "$(grep -c '^cif/' "$part")" = "$count" ]; } ||
      fail "parts: $part has not its header and $count rows"
  done
}

check_join_csv() {
  { [ "$(head -n 1 cod.csv | tr -d '\r')" = "$documented_header" ] && [ "$(grep -c '^path,' cod.csv)" = 1 ]; } ||
    fail "join-csv: not one header"
  { [ "$(rows cod.csv)" = "$(cat <(rows part1.csv) <(rows part2.csv) <(rows part3.csv))" ] && [ "$(rows cod.csv | wc -l)" = 10 ]; } ||
    fail "join-csv: the rows: $(rows cod.csv)"
}

# The joined database holds what one run over the whole tree writes.
check_join_sqlite() {
  cifsum -o whole.db cif/ 2>/dev/null || fail "join-sqlite: the run over the whole tree"
  local query
  for query in 'SELECT path, block, number, space_group_hm, formula_hill, reference FROM records ORDER BY path, block' \
    'SELECT path, block, "order", text FROM messages ORDER BY path, "order"' \
    'SELECT path, size, modified, records, status FROM files ORDER BY path'; do
    [ "$(sql cod.db "$query")" = "$(sql whole.db "$query")" ] || fail "join-sqlite: not one run's rows: $query"
  done
  [ "$(sql cod.db 'SELECT count(*) FROM records')" = 10 ] || fail "join-sqlite: records"
}

check_log() {
  [ "$(rows lab.csv)" = "$(lines "${lab_paths[@]}")" ] || fail "log: the records of the files read"
  grep -qx 'cifsum: structures/old/compound-8.cif.gz: damaged or truncated gzip stream' run.log ||
    fail "log: the damaged file is not named in the log"
}

# --- the cases ---

needs_of() {
  awk -F' *[|] *' -v name="$1" '$1 == name { print $2 }' <<<"$cases"
}

# example | needs (pandas, python3, sqlite3: the example's; sql: its check's)
#         | setup: fixtures, and =NAME for that example run before
cases=$(
  cat <<'CASES'
cod-tree | sql | cod_tree
cod-folder | sql | cod_tree =cod-tree cod_folder_seven
lab-folder | | lab_folder
files-from | | lab_folder
find-print0 | | lab_folder
integer-names | | year_folders
numbered-table | sql | numbered_run
pandas-csv | pandas | lab_folder =lab-folder
pandas-jsonl | pandas | lab_folder =lab-folder
python-sqlite | python3 | cod_tree =cod-tree
pandas-sqlite | pandas | cod_tree =cod-tree
cell-search | sqlite3 | cod_tree =cod-tree
parts | | cod_tree
join-csv | | cod_tree =parts
join-sqlite | sqlite3 | cod_tree database_parts
log | | lab_folder damaged_gzip
CASES
)

# missing NEEDS: what of NEEDS this machine lacks, or nothing.
missing() {
  case $1 in
    pandas) [ -n "$python_pandas" ] || echo "no python3 with pandas" ;;
    python3) [ -n "$python_any" ] || echo "no python3" ;;
    sqlite3) [ -n "$have_sqlite3" ] || echo "no sqlite3 shell" ;;
    sql) [ -n "$have_sqlite3" ] || [ -n "$python_any" ] || echo "neither the sqlite3 shell nor python3" ;;
  esac
}

case_names=$(awk -F' *[|] *' '{ print $1 }' <<<"$cases" | sort)
block_names=$(for block in "$scratch"/blocks/*.sh "$scratch"/blocks/*.py; do
  [ -e "$block" ] && basename "${block%.*}"
done | sort)
for name in $(comm -23 <(echo "$block_names") <(echo "$case_names")); do
  fail "README example $name has no case in this test"
done
for name in $(comm -13 <(echo "$block_names") <(echo "$case_names")); do
  fail "case $name has no example in the README"
done
for file in "$scratch"/blocks/*.output "$scratch"/blocks/*.excerpt; do
  [ -e "$file" ] || continue
  name=$(basename "${file%.*}")
  grep -q "^$name |" <<<"$cases" || fail "the README's ${file##*.} of $name belongs to no example"
done

skipped=()
ran=0
while IFS='|' read -r name needs setup; do
  name=${name// /} needs=${needs// /}
  reason=$(missing "$needs")
  check=yes
  if [ -n "$reason" ] && [ "$needs" = sql ]; then
    skipped+=("the check of $name ($reason)")
    check=""
  elif [ -n "$reason" ]; then
    skipped+=("$name ($reason)")
    continue
  fi
  [ -f "$scratch/blocks/$name.sh" ] || [ -f "$scratch/blocks/$name.py" ] || continue
  dir=$scratch/runs/$name
  console=$scratch/runs/$name.console
  mkdir -p "$dir"
  ready=yes
  for step in $setup; do
    if [[ $step == =* ]]; then
      run_block "${step#=}" "$dir" "$scratch/runs/$name.before" ||
        { fail "$name: the example ${step#=} before it: $(cat "$scratch/runs/$name.before")"; ready=""; }
    else
      (cd "$dir" && "$step") || { fail "$name: setup $step"; ready=""; }
    fi
    [ -n "$ready" ] || break
  done
  [ -n "$ready" ] || continue
  ran=$((ran + 1))
  if ! run_block "$name" "$dir" "$console"; then
    fail "$name: the example failed:"$'\n'"$(cat "$console")"
    continue
  fi
  if [ -f "$scratch/blocks/$name.output" ]; then
    diff -u "$scratch/blocks/$name.output" "$console" >&2 || fail "$name: the console is not the README's"
  fi
  if [ -f "$scratch/blocks/$name.excerpt" ]; then
    excerpt_of=$(cat "$scratch/blocks/$name.excerpt-file")
    [[ "$(cat "$dir/$excerpt_of")" == *"$(cat "$scratch/blocks/$name.excerpt")"* ]] ||
      fail "$name: the README's lines of $excerpt_of are not in it"
  fi
  # In this shell, not a subshell: a check's failures count.
  cd "$dir" && [ -n "$check" ] && "check_${name//-/_}"
  cd "$scratch" || exit 1
done <<<"$cases"

echo "$ran README examples run"
if [ ${#skipped[@]} -gt 0 ]; then
  (IFS=';' && echo "skipped: for want of a tool, ${skipped[*]}" | sed 's/;/; /g')
fi
if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
