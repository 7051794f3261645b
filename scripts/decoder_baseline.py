#!/usr/bin/env python3
"""Compares the sound decoder's character error rates against a committed table.

Runs decoder_baseline (built from bench/decoder_baseline.cpp) and fails,
naming the row, where a case's mean error rate is worse than the committed
mean by more than the committed seeds' spread (their standard deviation, but
at least FLOOR percentage points: a decoder that reads every seed alike has
no spread, and one character more or less must not fail it).

  scripts/decoder_baseline.py --driver build/bin/decoder_baseline [--short] [--jobs N]
  scripts/decoder_baseline.py --driver ... --write      # rewrites the table
  scripts/decoder_baseline.py --compare RUN.tsv [--short]

Rows ending in "/refound_s" hold seconds and rows ending in "/prosigns_per_1000"
a count, in the same columns; larger is worse in every row.

The full table is bench/decoder_baseline.tsv (seeds 1-7, 1,000 characters a
case); --short uses bench/decoder_baseline_short.tsv (a few cases, seeds 1-3,
500 characters), which runs with the tests.
"""

import argparse
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FLOOR = 0.15  # percentage points


def read_table(text):
    rows = {}
    for line in text.splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split("\t")
        name, characters, seeds, mean, worst, spread = fields[:6]
        rows[name] = {
            "characters": int(characters),
            "seeds": seeds,
            "mean": float(mean),
            "worst": float(worst),
            "spread": float(spread),
            "line": line,
        }
    return rows


def compare(baseline, run):
    """The rows of `run` worse than `baseline` allows, as messages."""
    failures = []
    for name, base in baseline.items():
        got = run.get(name)
        if got is None:
            failures.append(f"{name}: missing from the run")
            continue
        if got["characters"] != base["characters"] or got["seeds"] != base["seeds"]:
            failures.append(
                f"{name}: run over {got['characters']} characters, seeds {got['seeds']}; "
                f"the table has {base['characters']}, seeds {base['seeds']}"
            )
            continue
        allowed = base["mean"] + max(base["spread"], FLOOR)
        if got["mean"] > allowed:
            failures.append(
                f"{name}: mean CER {got['mean']:.2f} % (worst {got['worst']:.2f} %) is worse than "
                f"the baseline's {base['mean']:.2f} % by more than its spread "
                f"(allowed up to {allowed:.2f} %)"
            )
    return failures


def report(baseline, run):
    for name, base in baseline.items():
        got = run.get(name)
        if got is None:
            continue
        change = got["mean"] - base["mean"]
        mark = "" if abs(change) < 0.005 else f"  ({change:+.2f})"
        print(f"{name:32} {got['mean']:6.2f} %  worst {got['worst']:6.2f} %{mark}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--driver", help="the decoder_baseline program")
    parser.add_argument("--compare", help="a table already written by decoder_baseline")
    parser.add_argument("--short", action="store_true", help="the short table")
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--table", help="the committed table (default by --short)")
    parser.add_argument("--write", action="store_true", help="rewrite the committed table")
    args = parser.parse_args()

    default = "decoder_baseline_short.tsv" if args.short else "decoder_baseline.tsv"
    table = pathlib.Path(args.table) if args.table else ROOT / "bench" / default

    if args.compare:
        text = pathlib.Path(args.compare).read_text()
    elif args.driver:
        command = [args.driver, "--jobs", str(args.jobs)] + (["--short"] if args.short else [])
        text = subprocess.run(command, check=True, stdout=subprocess.PIPE, text=True).stdout
    else:
        parser.error("give --driver or --compare")

    if args.write:
        table.write_text(text)
        print(f"wrote {table}")
        return 0

    baseline = read_table(table.read_text())
    run = read_table(text)
    report(baseline, run)
    failures = compare(baseline, run)
    for failure in failures:
        print(f"WORSE {failure}", file=sys.stderr)
    if failures:
        print(f"{len(failures)} of {len(baseline)} rows worse than {table.name}", file=sys.stderr)
        return 1
    print(f"all {len(baseline)} rows within their spread of {table.name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
