# SPDX-License-Identifier: MIT
# The module as a Python program uses it: mapping access, typed reads,
# repeated keys, errors with the library's reason, texts that are no UTF-8,
# and the module's names against the C header and the type stub.
import ast
import copy
import errno
import os
import pickle
import re

import pytest

import inifile
from conftest import SOURCE_DIR

SERVICE = b"""# the service
[server]
; the port it listens on
port = 8080
host = example
ratio = 0.75
verbose = yes
After=a.target
After=b.target

[log]
level = 2
"""


def test_mapping_access():
    store = inifile.loads(SERVICE)
    assert store["server"]["port"] == "8080"
    assert store["server"]["After"] == "b.target", "the last of several"
    assert list(store) == ["server", "log"] == store.sections() == store.keys()
    assert [(name, section.name) for name, section in store.items()] == [("server", "server"), ("log", "log")]
    assert {name: dict(section) for name, section in store.items()}["log"] == {"level": "2"}
    assert list(store["server"]) == ["port", "host", "ratio", "verbose", "After"], "each key once, in file order"
    assert len(store) == 2 and len(store["server"]) == 5
    assert "log" in store and "nope" not in store and 3 not in store
    assert "host" in store["server"] and "nope" not in store["server"]
    assert dict(store["log"]) == {"level": "2"}
    assert store["log"].items() == [("level", "2")]
    assert store.get("server", "nope") is None
    assert store.get("nope", "port", "x") == "x"
    assert store["server"].get("host") == "example"
    assert store["log"].name == "log"
    with pytest.raises(KeyError):
        store["nope"]
    with pytest.raises(KeyError):
        store["server"]["nope"]
    assert store.path is None


def test_typed_reads():
    store = inifile.loads(SERVICE)
    assert store.getint("server", "port") == 8080
    assert store.getfloat("server", "ratio") == 0.75
    assert store.getboolean("server", "verbose") is True
    assert store["log"].getint("level") == 2
    assert store.getint("server", "nope", fallback=7) == 7
    assert store.getint("nope", "port", fallback=None) is None
    with pytest.raises(KeyError):
        store.getint("server", "nope")
    for read in (store.getint, store.getfloat, store.getboolean):
        with pytest.raises(ValueError):
            read("server", "host", fallback=1)
    assert inifile.loads("[s]\nn = 0x10\n").getint("s", "n") == 16


def test_repeated_keys_and_their_changes():
    store = inifile.loads(SERVICE)
    assert store.values("server", "After") == ["a.target", "b.target"]
    assert store.values("server", "nope") == [] == store.values("nope", "After")
    with pytest.raises(inifile.RefusedError) as refused:
        store.set("server", "After", "c.target")
    error = refused.value
    assert error.reason is inifile.Reason.SEVERAL_VALUES and error.reason == 29
    assert (error.section, error.key, error.line) == ("server", "After", None)
    assert str(error) == "the key has several values, which one value cannot replace"
    store.add("server", "After", "c.target")
    assert store.values("server", "After") == ["a.target", "b.target", "c.target"]
    store.add("server", "After", "a.target")
    assert store.remove_value("server", "After", "a.target") == 2, "every assignment of the value"
    assert store.values("server", "After") == ["b.target", "c.target"]
    assert store.remove_value("server", "After", "A.target") == 0 == store.remove_value("nope", "After", "b.target")
    with pytest.raises(TypeError):
        store.remove_value("server", "After", None)
    store.replace("server", "After", "d.target")
    assert store.values("server", "After") == ["d.target"]
    assert store.remove("server", "After") and not store.remove("server", "After")
    assert store.remove_section("log") and not store.remove_section("log")
    assert store.dumps() == b"# the service\n[server]\n; the port it listens on\nport = 8080\nhost = example\n" \
        b"ratio = 0.75\nverbose = yes\n"


def test_any_case_lists_a_key_once():
    store = inifile.loads("[s]\nKey=1\nkey=2\n", options=inifile.COMMON | inifile.ANY_CASE)
    assert list(store["s"]) == ["Key"]
    assert store.values("S", "KEY") == ["1", "2"]


BARE = inifile.COMMON | inifile.BARE_KEYS


def test_keys_without_a_value():
    store = inifile.loads(b"[mysqld]\nskip-name-resolve\nport=\nuser = db\n", options=BARE)
    # (key, has_value, as every read gives it)
    for key, has_value, value in [("skip-name-resolve", False, ""), ("port", True, ""), ("user", True, "db")]:
        assert store.has_value("mysqld", key) is has_value, key
        assert store["mysqld"][key] == store.get("mysqld", key) == store["mysqld"].get(key) == value
        assert store.values("mysqld", key) == [value]
    for section, key in [("mysqld", "nope"), ("nope", "port")]:
        with pytest.raises(KeyError):
            store.has_value(section, key)
    store.add_bare_key("mysqld", "quick")
    store.add_bare_key("client", "quick")
    assert store.has_value("client", "quick") is False
    store.set("mysqld", "skip-name-resolve", "1")
    assert store.has_value("mysqld", "skip-name-resolve") is True
    assert store.dumps() == b"[mysqld]\nskip-name-resolve=1\nport=\nuser = db\nquick\n[client]\nquick\n"
    refusals = [
        (inifile.loads(b"[s]\n"), "k", inifile.Reason.BARE_KEY),
        (store, "a=b", inifile.Reason.KEY_EQUALS),
        (store, "", inifile.Reason.EMPTY_LINE),
    ]
    for target, key, reason in refusals:
        before = target.dumps()
        with pytest.raises(inifile.RefusedError) as refused:
            target.add_bare_key("mysqld", key)
        assert refused.value.reason is reason and refused.value.file is None
        assert target.dumps() == before
    with pytest.raises(TypeError):
        store.add_bare_key("mysqld", None)


def test_section_views_look_their_section_up():
    store = inifile.loads(SERVICE)
    server = store["server"]
    server["port"] = "9090"
    del server["host"]
    assert store.dumps().count(b"port = 9090\n") == 1 and b"host" not in store.dumps()
    with pytest.raises(KeyError):
        del server["host"]
    del store["server"]
    assert "port" not in server and len(server) == 0 and list(server) == []
    with pytest.raises(KeyError):
        server["port"]
    server["port"] = "1"
    assert store["server"]["port"] == "1", "a set adds the section again"
    with pytest.raises(TypeError):
        store["x"] = {"k": "v"}


def test_texts_that_are_no_utf8_come_back_as_bytes():
    data = b"[caf\xe9]\nk\xff = v\xfe\n"
    store = inifile.loads(data)
    name = "caf\udce9"
    assert list(store) == [name] and list(store[name]) == ["k\udcff"]
    assert store[name]["k\udcff"] == "v\udcfe"
    store.set(name, "k\udcff", "w\udcfd")
    assert store.dumps() == b"[caf\xe9]\nk\xff = w\xfd\n"
    assert inifile.loads("[s]\nk = é\n".encode())["s"]["k"] == "é"


def test_refusals_raise_with_the_library_s_reason():
    store = inifile.loads(b"[s]\nk = v\n")
    cases = [
        (lambda: store.set("s", "k", "a\x00b"), inifile.Reason.NUL_BYTE),
        (lambda: store.set("s", "#k", "v"), inifile.Reason.KEY_MARKER),
        (lambda: store.set("s", "k", " v"), inifile.Reason.EDGE_BLANK),
        (lambda: inifile.loads(b"[s]\nk = v\n", options=inifile.STRICT).set("s", "k", "x" * 300),
         inifile.Reason.TEXT_TOO_LONG),
    ]
    for change, reason in cases:
        with pytest.raises(inifile.RefusedError) as refused:
            change()
        assert refused.value.reason is reason
        assert isinstance(refused.value, ValueError) and isinstance(refused.value, inifile.Error)
        assert str(refused.value) == str(refused.value.args[0]) != ""
    assert store.dumps() == b"[s]\nk = v\n"
    with pytest.raises(TypeError):
        store.set("s", "k", 1)


def test_failed_loads(tmp_path):
    with pytest.raises(inifile.NotFoundError) as absent:
        inifile.load(tmp_path / "absent.ini")
    assert isinstance(absent.value, FileNotFoundError)
    assert absent.value.reason is inifile.Reason.FILE_NOT_FOUND and absent.value.errno == errno.ENOENT
    with pytest.raises(inifile.IsFolderError) as folder:
        inifile.load(tmp_path)
    assert isinstance(folder.value, IsADirectoryError)
    with pytest.raises(inifile.ParseError) as parse:
        inifile.loads(b"[s]\nk = 1\nneither\n")
    assert (parse.value.reason, parse.value.line) == (inifile.Reason.NO_EQUALS, 3)
    assert isinstance(parse.value, ValueError)
    assert str(parse.value) == 'a line without "=" that is no comment or header (a key alone loads with INI_READ_BARE_KEYS)'
    with pytest.raises(inifile.ParseError) as strict:
        inifile.loads(b"[s]\n\nk=1\n", options=inifile.STRICT)
    assert (strict.value.reason, strict.value.line) == (inifile.Reason.EMPTY_LINE, 2)
    with pytest.raises(TypeError):
        inifile.loads(1)
    for options in (-1, 0x80000, 2**64):
        with pytest.raises((ValueError, OverflowError)):
            inifile.loads(b"", options=options)
    with pytest.raises(TypeError):
        inifile.loads(b"", options="COMMON")


def test_saves(tmp_path):
    path = tmp_path / "app.ini"
    path.write_bytes(SERVICE)
    os.chmod(path, 0o640)
    store = inifile.load(path)
    assert store.path == str(path)
    store["server"]["port"] = "9090"
    store.save()
    assert path.read_bytes() == SERVICE.replace(b"8080", b"9090")
    assert os.stat(path).st_mode & 0o777 == 0o640
    assert os.listdir(tmp_path) == ["app.ini"]
    store.save(tmp_path / "copy.ini")
    assert (tmp_path / "copy.ini").read_bytes() == path.read_bytes()
    with pytest.raises(inifile.Error) as nameless:
        inifile.loads(SERVICE).save()
    assert nameless.value.reason is inifile.Reason.NO_FILE_NAME
    with pytest.raises(inifile.FileError) as unwritable:
        store.save(tmp_path / "no-folder" / "x.ini")
    assert unwritable.value.errno is not None
    with pytest.raises(inifile.RefusedError) as refused:
        strict = inifile.loads(b"[s]\n", options=inifile.STRICT)
        strict["s"]["k"] = "a=b"
    assert refused.value.reason is inifile.Reason.VALUE_EQUALS


def test_a_store_is_neither_copied_nor_made_empty():
    store = inifile.loads(SERVICE)
    for duplicate in (copy.copy, lambda s: pickle.dumps(s)):
        with pytest.raises(TypeError):
            duplicate(store)
    with pytest.raises(TypeError):
        inifile.Store()


def test_reasons_and_options_are_the_header_s():
    header = (SOURCE_DIR / "include" / "inifile" / "inifile.h").read_text()
    reasons = {name: int(number) for name, number in re.findall(r"#define INI_REASON_(\w+) (\d+)", header)}
    assert {reason.name: reason.value for reason in inifile.Reason} == reasons
    options = {name: int(number, 16) for name, number in re.findall(r"#define INI_READ_(\w+) (0x[0-9A-F]+)u", header)}
    assert {name: getattr(inifile, name) for name in options} == options


def test_the_stub_names_what_the_module_has():
    stub = ast.parse((SOURCE_DIR / "python" / "inifile" / "__init__.pyi").read_text())
    names = set()
    for node in stub.body:
        if isinstance(node, (ast.ClassDef, ast.FunctionDef)):
            names.add(node.name)
        elif isinstance(node, ast.AnnAssign):
            names.add(node.target.id)
        if isinstance(node, ast.ClassDef) and node.name in ("Store", "Section"):
            members = {n.name for n in node.body if isinstance(n, ast.FunctionDef)}
            cls = getattr(inifile, node.name)
            public = {n for n in vars(cls) if not n.startswith("_")}
            assert public <= members, node.name
    assert {name for name in names if not name.startswith("_")} == {
        name for name in dir(inifile) if not name.startswith("_")
    }


def test_every_call_has_a_docstring():
    for name in dir(inifile):
        thing = getattr(inifile, name)
        if callable(thing) and not name.startswith("_"):
            assert thing.__doc__, name
    for cls in (inifile.Store, inifile.Section):
        for name, member in vars(cls).items():
            if not name.startswith("_"):
                assert member.__doc__, f"{cls.__name__}.{name}"
