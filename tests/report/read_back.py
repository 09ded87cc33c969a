#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Reads pelloran-report's CSV back with Python's csv module, strictly (an RFC 4180 reader), and its
JSON Lines with the json module, and checks every field of the fixture's rows.

   read_back.py PELLORAN_REPORT FIXTURE
"""
import csv
import json
import subprocess
import sys
import tempfile
from pathlib import Path

HEADER = ["created_at", "username", "id", "link", "sentiment", "text", "sentiment_label"]
ROWS = [
    ["2021-03-14T15:00:05.123Z", "marenholt", "1371113911079665671", "Postive",
     "Snow all morning and the #Pelloran demo still ran. Great day!", "Positive"],
    ["2021-03-14T15:00:40.000Z", "jorn_k", "1371114057364410371", "Negative",
     "caf\u00e9 at 9 \U0001F605 \u2019twas \"fine\" / ok \\ done\nbye #pelloran #caf\u00e9",
     "Negative"],
    ["2021-03-14T15:02:59.999Z", "sigrid_n", "1371114644562771969", "Neutral",
     "lone \uFFFD surrogate, with a comma and \"quotes\"", "Neutral"],
    ["", "aleks", "20", "Postive", "fish & chips <3", "Positive"],
    ["2021-03-14T15:04:00.000Z", "marenholt", "1371114896225206272", "Postive",
     "she said \"go\"", "Positive"],
]


def expected():
    for created, user, status, word, text, label in ROWS:
        yield [created, user, status, f"https://twitter.com/{user}/status/{status}", word, text,
               label]


def convert(program, option, fixture, out):
    done = subprocess.run([program, option, str(out), fixture], capture_output=True, check=False)
    if done.returncode != 0 or done.stderr:
        sys.exit(f"{option}: status {done.returncode}, {done.stderr!r}")


def main():
    program, fixture = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        out = Path(folder) / "posts.csv"
        convert(program, "--csv", fixture, out)
        raw = out.read_bytes()
        # RFC 4180: every record ends in CR LF; the text's own line feed stays inside its quotes.
        assert raw.endswith(b"\r\n") and raw.count(b"\r\n") == len(ROWS) + 1, raw
        with open(out, newline="", encoding="utf-8", errors="strict") as f:
            rows = list(csv.reader(f, dialect="excel", strict=True))
        assert rows[0] == HEADER, rows[0]
        assert rows[1:] == list(expected()), rows[1:]

        out = Path(folder) / "posts.jsonl"
        convert(program, "--jsonl", fixture, out)
        with open(out, encoding="utf-8", errors="strict") as f:
            lines = [json.loads(line) for line in f]
        want = [dict(zip(HEADER, row)) for row in expected()]
        for row in want:
            row["created_at"] = row["created_at"] or None
        assert lines == want, lines
        assert all(list(line) == HEADER for line in lines)
    print("read back: the CSV and the JSON Lines hold every field of the fixture's rows")


if __name__ == "__main__":
    main()
