#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Where drellik's start-up spends the instructions the bare widget tree does
# not: the inclusive instructions of each phase of a whole run, from two
# callgrind profiles (drellik-first-report's, drellik-bare-tree's), A less B.
#   bench/startup/startup-phases.sh CALLGRIND_A CALLGRIND_B
# A phase is a set of direct callees of main() (or of initializeTool(), for
# the checks and the first report), named by pattern: the two programs make
# the same forms through different calls, so a phase is compared as a whole.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 CALLGRIND_A CALLGRIND_B" >&2
    exit 2
fi

# phase name, then the pattern its callees' names match. Only the first
# matching phase counts a callee.
phases='application object	QApplication::QApplication\(
dialog face	useDialogFont\(
forms built	ulvMavrin::ulvMavrin\(|::setupUi\(|QTabWidget::addTab\(|QDialog::QDialog\(|QWidget::QWidget\(|setWindowTitle\(|operator new\(
start-up checks	runStartupChecks\(
first report built	ulvMavrin::updateModeInformation\(
show (the report laid out)	QWidget::show\(
event loop (the first frame painted)	QApplication::exec\(
teardown	::~'

# "N phase" lines for one profile: main's and initializeTool's direct
# callees sorted into phases, the loader before main, the exit handlers,
# and the whole run.
phaseCosts() {
    callgrind_annotate --inclusive=yes --tree=calling --threshold=100 "$1" 2>/dev/null |
        awk -v phases="$phases" '
        BEGIN {
            n = split(phases, rows, "\n")
            for (i = 1; i <= n; ++i) { split(rows[i], f, "\t"); name[i] = f[1]; pattern[i] = f[2] }
        }
        function cost(line) { v = line; sub(/^ */, "", v); sub(/ .*/, "", v); gsub(",", "", v); return v + 0 }
        function classify(line,   i) {
            for (i = 1; i <= n; ++i)
                if (line ~ pattern[i]) { sum[name[i]] += cost(line); return }
            sum["other calls in main"] += cost(line)
        }
        /^[0-9, ]+ \(/ && / \*  / {
            block = ""
            if ($0 ~ /:main \[/) block = "main"
            else if ($0 ~ /ulvMavrin::initializeTool\(\) \[/) block = "initialize"
            else if ($0 ~ /:_dl_start \[/) sum["loader before main"] += cost($0)
            else if ($0 ~ /:exit \[/) sum["exit handlers"] += cost($0)
            next
        }
        /^$/ { block = ""; next }
        block == "main" && / >   / {
            if ($0 !~ /ulvMavrin::initializeTool\(\)/) classify($0)
            next
        }
        block == "initialize" && / >   / { classify($0); next }
        /^[0-9,]+ .*PROGRAM TOTALS/ { sum["whole run"] = cost($0) }
        END { for (k in sum) printf "%d\t%s\n", sum[k], k }'
}

a=$(phaseCosts "$1")
b=$(phaseCosts "$2")
order='loader before main
application object
dialog face
forms built
start-up checks
first report built
show (the report laid out)
event loop (the first frame painted)
teardown
exit handlers
other calls in main
whole run'

printf '| phase | A | B | A − B | share of A − B |\n|---|---:|---:|---:|---:|\n'
awk -F'\t' -v order="$order" '
    function grouped(n,   digits, text) {
        digits = sprintf("%d", n < 0 ? -n : n)
        text = ""
        while (length(digits) > 3) {
            text = "," substr(digits, length(digits) - 2) text
            digits = substr(digits, 1, length(digits) - 3)
        }
        return (n < 0 ? "-" : "") digits text
    }
    FNR == 1 { file++ }
    { v[file, $2] = $1 }
    END {
        n = split(order, rows, "\n")
        total = v[1, "whole run"] - v[2, "whole run"]
        for (i = 1; i <= n; ++i) {
            p = rows[i]
            a = v[1, p] + 0; b = v[2, p] + 0
            if (p != "whole run") { sa += a; sb += b }
            else {
                # Threads, library initialisers and what no phase names.
                printf "| %s | %s | %s | %s | %.0f %% |\n", "not in a phase", grouped(a - sa), grouped(b - sb),
                    grouped((a - sa) - (b - sb)), total ? 100 * ((a - sa) - (b - sb)) / total : 0
            }
            printf "| %s | %s | %s | %s | %.0f %% |\n", p, grouped(a), grouped(b), grouped(a - b),
                total ? 100 * (a - b) / total : 0
        }
    }' <(printf '%s\n' "$a") <(printf '%s\n' "$b")
