#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Python module beside configparser on one file: a load, and every key's
values read back (configparser's get of each, which holds one value a key).
Each figure is the fastest of 7 rounds of 200 calls, [fastest-slowest].

  cmake --workflow --preset bench && build/bench/bench/ini-bench --write DIR
  PYTHONPATH=build/bench/python python3 bench/python.py DIR/typical.ini
"""
import configparser
import sys
import timeit

import inifile

path = sys.argv[1]


def ours_load():
    return inifile.load(path)


def theirs_load():
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str
    parser.read(path)
    return parser


store, parser = ours_load(), theirs_load()
keys = [(section, key) for section in store for key in store[section]]
assert all(store.values(s, k)[-1] == parser.get(s, k, raw=True) for s, k in keys), "the two read the file apart"


def ours_values():
    for section, key in keys:
        store.values(section, key)


def theirs_values():
    for section, key in keys:
        parser.get(section, key, raw=True)


print(f"{path}: {len(keys)} keys, Python {sys.version.split()[0]}")
for name, ours, theirs in [("load", ours_load, theirs_load), ("values of every key", ours_values, theirs_values)]:
    rounds = {}
    for who, call in (("inifile", ours), ("configparser", theirs)):
        rounds[who] = [t / 200 * 1e6 for t in timeit.repeat(call, number=200, repeat=7)]
    a, b = rounds["inifile"], rounds["configparser"]
    print(f"  {name:20s} inifile {min(a):7.1f} us [{min(a):.1f}-{max(a):.1f}]"
          f"  configparser {min(b):7.1f} us [{min(b):.1f}-{max(b):.1f}]  {min(b) / min(a):.1f}x")
