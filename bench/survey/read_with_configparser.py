# SPDX-License-Identifier: MIT
# For each file named on standard input, 1 when Python's configparser reads
# it (as RawConfigParser does by default), 0 otherwise, and the file's name.
import configparser
import sys

for line in sys.stdin:
    path = line.rstrip("\n")
    parser = configparser.RawConfigParser()
    try:
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            parser.read_file(f)
        print(1, path)
    except Exception:
        print(0, path)
