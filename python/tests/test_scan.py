# SPDX-License-Identifier: MIT
# Reading without a store: the events of each line as a load reads it, the
# error of a failing line after the events before it, and a limit that
# leaves the rest unread.
import pathlib
import re

import pytest

import inifile
from conftest import SOURCE_DIR

K = inifile.EventKind

# Input, options, then each event as (kind, line, line_count, raw, section, key, value).
CASES = [
    ("a header, an entry, a comment and a blank line",
     b"; top\n[s]\nk = v\n\n", inifile.COMMON,
     [(K.COMMENT, 1, 1, "; top\n", None, None, None), (K.SECTION, 2, 1, "[s]\n", "s", None, None),
      (K.ENTRY, 3, 1, "k = v\n", "s", "k", "v"), (K.BLANK, 4, 1, "\n", None, None, None)]),
    ("a continued value is one event of its lines, a comment between them included",
     b"[tox]\ndeps =\n    a\n    # b\n    c\nx=1", inifile.COMMON,
     [(K.SECTION, 1, 1, "[tox]\n", "tox", None, None),
      (K.ENTRY, 2, 4, "deps =\n    a\n    # b\n    c\n", "tox", "deps", "\na\nc"),
      (K.ENTRY, 6, 1, "x=1", "tox", "x", "1")]),
    ("global keys stand in the section named \"\", CR LF kept in raw",
     b"k=1\r\n[s]\r\n", inifile.COMMON | inifile.GLOBAL_KEYS,
     [(K.ENTRY, 1, 1, "k=1\r\n", "", "k", "1"), (K.SECTION, 2, 1, "[s]\r\n", "s", None, None)]),
    ("a byte order mark is no event's",
     b"\xef\xbb\xbf[s]\n", inifile.COMMON,
     [(K.SECTION, 1, 1, "[s]\n", "s", None, None)]),
    ("bytes that are no UTF-8 come back as lone surrogates",
     b"[caf\xe9]\nk\xff = v\xfe\n", inifile.COMMON,
     [(K.SECTION, 1, 1, "[caf\udce9]\n", "caf\udce9", None, None),
      (K.ENTRY, 2, 1, "k\udcff = v\udcfe\n", "caf\udce9", "k\udcff", "v\udcfe")]),
    ("nothing gives no event", b"", inifile.COMMON, []),
]


@pytest.mark.parametrize("data,options,events", [case[1:] for case in CASES], ids=[case[0] for case in CASES])
def test_each_line_is_an_event(data, options, events, tmp_path):
    scanned = list(inifile.scan(data, options=options))
    assert [tuple(event) for event in scanned] == events
    assert all(type(event.kind) is K for event in scanned)
    body = data[3:] if data.startswith(b"\xef\xbb\xbf") else data
    assert "".join(event.raw for event in scanned).encode("utf-8", "surrogateescape") == body
    path = tmp_path / "a.ini"
    path.write_bytes(data)
    for source in (path, str(path), bytearray(data)):
        assert list(inifile.scan(source, options=options)) == scanned


def test_a_failing_line_raises_after_the_events_before_it(tmp_path):
    events = inifile.scan(b"[s]\nk = 1\nneither\nj = 2\n")
    assert [event.kind for event in (next(events), next(events))] == [K.SECTION, K.ENTRY]
    with pytest.raises(inifile.ParseError) as failed:
        next(events)
    assert (failed.value.reason, failed.value.line) == (inifile.Reason.NO_EQUALS, 3)
    assert str(failed.value) == 'a line without "=" that is no comment or header (a key alone loads with INI_READ_BARE_KEYS)'
    assert list(events) == [], "the error is raised once"
    with pytest.raises(inifile.ParseError) as strict:
        list(inifile.scan(b"[s]\n\nk=1\n", options=inifile.STRICT))
    assert (strict.value.reason, strict.value.line) == (inifile.Reason.EMPTY_LINE, 2)
    with pytest.raises(inifile.ParseError) as nul:
        list(inifile.scan(b"\x00"))
    assert (nul.value.reason, nul.value.line) == (inifile.Reason.NUL_BYTE, 1)


def test_a_file_that_cannot_be_opened_raises_at_the_call(tmp_path):
    with pytest.raises(inifile.NotFoundError) as absent:
        inifile.scan(tmp_path / "absent.ini")
    assert absent.value.reason is inifile.Reason.FILE_NOT_FOUND and absent.value.line is None
    with pytest.raises(inifile.IsFolderError):
        inifile.scan(tmp_path)
    for wrong in (1, None, memoryview(b"[s]\n"), "a\x00b"):
        with pytest.raises((TypeError, ValueError)):
            inifile.scan(wrong)


def test_a_limit_stops_the_reading():
    data = b"[s]\na = 1\nb = 2\nneither\n"
    assert [event.key for event in inifile.scan(data, limit=2)] == [None, "a"]
    assert [event.key for event in inifile.scan(data, limit=3)] == [None, "a", "b"], "the failing line unread"
    assert list(inifile.scan(data, limit=0)) == []
    with pytest.raises(inifile.ParseError):
        list(inifile.scan(data, limit=4))
    for wrong in (-1, "2", 2.0):
        with pytest.raises((TypeError, ValueError)):
            inifile.scan(data, limit=wrong)


def test_the_kinds_are_the_header_s():
    header = (SOURCE_DIR / "include" / "inifile" / "inifile.h").read_text()
    kinds = {name: int(number) for name, number in re.findall(r"#define INI_SCAN_(\w+) (\d+)", header)}
    assert {kind.name: kind.value for kind in K} == kinds
    assert inifile.Event.n_fields == 7


def test_the_iterator_is_made_by_scan_alone():
    with pytest.raises(TypeError):
        type(inifile.scan(b""))()


def test_sample_ini_scans_as_it_loads():
    data = (SOURCE_DIR / "sample.ini").read_bytes()
    store = inifile.loads(data)
    events = inifile.scan(pathlib.Path(SOURCE_DIR / "sample.ini"))
    entries = [(event.section, event.key, event.value) for event in events if event.kind is K.ENTRY]
    assert entries == [(name, key, value) for name in store for key in store[name] for value in store.values(name, key)]
