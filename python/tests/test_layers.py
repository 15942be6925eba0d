# SPDX-License-Identifier: MIT
# Several files read as one store: the search over a scratch root's etc,
# run and usr/lib, where each value came from, the list rule, and edits
# that change the write layer alone or are refused where they would not take.
import os
import pathlib

import pytest

import inifile
from inifile import LayerState

READ, MISSING, MASKED, OVERRIDDEN = LayerState.READ, LayerState.MISSING, LayerState.MASKED, LayerState.OVERRIDDEN

# A program's shipped file and drop-ins, changed by the admin's and the
# run time's; "@null" is a link to /dev/null.
EXAMPLE = {
    "usr/lib/foo.conf": b"[Main]\nA=lib\nList=x\n",
    "etc/foo.conf": b"[Main]\nA=etc\nList=y\n",
    "usr/lib/foo.conf.d/a.conf": b"[Main]\nC=lib-a\n",
    "etc/foo.conf.d/a.conf": b"[Main]\nC=etc-a\n",
    "run/foo.conf.d/b.conf": b"[Main]\nList=\nList=z\n",
    "usr/lib/foo.conf.d/c.conf": b"[Main]\nD=c\n[Other]\nE=1\n",
}


def make_root(root, files):
    for folder in ("etc", "run", "usr/lib"):
        (root / folder).mkdir(parents=True, exist_ok=True)
    for name, data in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        if data == "@null":
            os.symlink("/dev/null", path)
        else:
            path.write_bytes(data)


def search(root, **options):
    return inifile.Layers().search([root / "etc", root / "run", root / "usr/lib"], "foo.conf").load(**options)


def listing(store, root):
    return [(os.path.relpath(layer.file, root), layer.state) for layer in store.layers()]


def view(store):
    return {name: [(key, store.values(name, key)) for key in section] for name, section in store.items()}


SEARCH_CASES = [
    ("higher copies win, drop-ins in name order", EXAMPLE,
     [("usr/lib/foo.conf", OVERRIDDEN), ("etc/foo.conf", READ), ("usr/lib/foo.conf.d/a.conf", OVERRIDDEN),
      ("etc/foo.conf.d/a.conf", READ), ("run/foo.conf.d/b.conf", READ), ("usr/lib/foo.conf.d/c.conf", READ)],
     {"Main": [("A", ["etc"]), ("List", ["y", "", "z"]), ("C", ["etc-a"]), ("D", ["c"])], "Other": [("E", ["1"])]}),
    ("an empty main file masks the one below and keeps its drop-ins",
     {"usr/lib/foo.conf": b"[Main]\nA=lib\n", "etc/foo.conf": b"", "usr/lib/foo.conf.d/a.conf": b"[Main]\nC=1\n"},
     [("usr/lib/foo.conf", OVERRIDDEN), ("etc/foo.conf", MASKED), ("usr/lib/foo.conf.d/a.conf", READ)],
     {"Main": [("C", ["1"])]}),
    ("a link to /dev/null masks a drop-in",
     {"usr/lib/foo.conf": b"[Main]\nA=lib\n", "usr/lib/foo.conf.d/a.conf": b"[Main]\nC=1\n",
      "etc/foo.conf.d/a.conf": "@null"},
     [("usr/lib/foo.conf", READ), ("usr/lib/foo.conf.d/a.conf", OVERRIDDEN), ("etc/foo.conf.d/a.conf", MASKED)],
     {"Main": [("A", ["lib"])]}),
    ("no copy at all: the highest folder's main file is missing", {}, [("etc/foo.conf", MISSING)], {}),
]


@pytest.mark.parametrize("name, files, layers, merged", SEARCH_CASES, ids=[case[0] for case in SEARCH_CASES])
def test_search_lists_and_merges_as_the_folders_say(tmp_path, name, files, layers, merged):
    make_root(tmp_path, files)
    store = search(tmp_path)
    assert listing(store, tmp_path) == layers
    assert all(isinstance(layer.state, LayerState) for layer in store.layers())
    assert view(store) == merged
    assert store.path is None and store.options == inifile.COMMON | inifile.LONG_TEXTS


def test_origins_and_the_list_rule(tmp_path):
    make_root(tmp_path, EXAMPLE)
    store = search(tmp_path)
    origins = [(os.path.relpath(o.file, tmp_path), o.line, o.layer, o.wins) for o in store.origins("Main", "List")]
    assert origins == [("etc/foo.conf", 3, 1, False), ("run/foo.conf.d/b.conf", 2, 4, False),
                       ("run/foo.conf.d/b.conf", 3, 4, True)], "the overridden copy holds nothing"
    assert store.read_list("Main", "List") == ["z"], "the empty assignment drops those before it"
    assert store["Main"]["List"] == "z" and store.values("Main", "List") == ["y", "", "z"]
    assert store.origins("Main", "nope") == [] == store.read_list("nope", "List")
    one = inifile.loads(b"[s]\nk=1\nk=\nk=2\nk=3\n")
    assert [tuple(o) for o in one.origins("s", "k")] == [(None, line, 0, line == 5) for line in (2, 3, 4, 5)]
    assert one.read_list("s", "k") == ["2", "3"] and one.layers() == []
    one.add("s", "k", "4")
    assert tuple(one.origins("s", "k")[-1]) == (None, None, 0, True), "no file holds it yet"
    path = tmp_path / "one.ini"
    path.write_bytes(b"[s]\nk=1\n")
    assert [tuple(o) for o in inifile.load(path).origins("s", "k")] == [(str(path), 2, 0, True)]


def test_plain_files_and_dropin_folders_load_in_order(tmp_path):
    (tmp_path / "d").mkdir()
    (tmp_path / "base.ini").write_bytes(b"[s]\nk=base\n")
    (tmp_path / "d" / "20.conf").write_bytes(b"[s]\nk=20\n")
    (tmp_path / "d" / "10.conf").write_bytes(b"[s]\nk=10\n")
    (tmp_path / "d" / "30.txt").write_bytes(b"[s]\nk=txt\n")
    layers = inifile.Layers()
    assert layers.file(tmp_path / "base.ini").dropins(tmp_path / "d").file(tmp_path / "absent.ini") is layers
    store = layers.load()
    assert listing(store, tmp_path) == [("base.ini", READ), ("d/10.conf", READ), ("d/20.conf", READ),
                                        ("absent.ini", MISSING)]
    assert store.values("s", "k") == ["base", "10", "20"]
    assert listing(inifile.Layers().dropins(tmp_path / "d", ".txt").load(), tmp_path) == [("d/30.txt", READ)]
    assert inifile.Layers().load().layers() == [] and len(inifile.Layers().load()) == 0
    with pytest.raises(TypeError):
        inifile.Layers().search("/etc", "foo.conf")
    with pytest.raises(ValueError):
        inifile.Layers().file("a\x00b").load()


def test_a_failed_load_names_the_layer_and_its_line(tmp_path):
    make_root(tmp_path, {"usr/lib/foo.conf": b"[Main]\nA=1\n", "etc/foo.conf.d/a.conf": b"[Main]\nB=2\nneither\n"})
    with pytest.raises(inifile.ParseError) as failed:
        search(tmp_path)
    error = failed.value
    assert (error.reason, error.line, error.file) == (inifile.Reason.NO_EQUALS, 3, str(tmp_path / "etc/foo.conf.d/a.conf"))
    assert search(tmp_path, options=inifile.COMMON | inifile.BARE_KEYS).has_value("Main", "neither") is False
    with pytest.raises(inifile.Error) as folder:
        inifile.Layers().file(tmp_path / "etc").load()
    assert folder.value.reason is inifile.Reason.IS_FOLDER and folder.value.file == str(tmp_path / "etc")
    assert inifile.loads(b"[s]\n").dumps() == b"[s]\n"
    with pytest.raises(inifile.ParseError) as plain:
        inifile.loads(b"[s]\nneither\n")
    assert plain.value.file is None


def state_of(root):
    """Each file under root: its bytes and its inode, which a replace changes."""
    return {
        os.path.relpath(os.path.join(folder, name), root): (pathlib.Path(folder, name).read_bytes(),
                                                             os.stat(os.path.join(folder, name)).st_ino)
        for folder, _, names in os.walk(root) for name in names
    }


# Each edit with its write layer (None for none), the reason it is refused
# with (None when it takes), and the file and line of the refusal.
EDIT_CASES = [
    ("no write layer", None, lambda s: s.set("Main", "D", "x"), inifile.Reason.NO_LAYER, None, None),
    ("a key that a layer above assigns", "etc/foo.conf", lambda s: s.set("Main", "C", "x"),
     inifile.Reason.SHADOWED, "etc/foo.conf.d/a.conf", 2),
    ("a reset shadowed from above", "etc/foo.conf", lambda s: s.reset("Main", "List"),
     inifile.Reason.SHADOWED, "run/foo.conf.d/b.conf", 3),
    ("a removal that a layer below shows through", "run/foo.conf.d/b.conf", lambda s: s.remove("Main", "List"),
     inifile.Reason.SHADOWED, "etc/foo.conf", 3),
    ("a removal with no write layer", None, lambda s: s.remove("Main", "D"), inifile.Reason.NO_LAYER, None, None),
    ("a section another layer holds", "usr/lib/foo.conf.d/c.conf", lambda s: s.remove_section("Main"),
     inifile.Reason.SHADOWED, "etc/foo.conf", None),
    ("a bare key where a layer above assigns it", "etc/foo.conf", lambda s: s.add_bare_key("Main", "C"),
     inifile.Reason.SHADOWED, "etc/foo.conf.d/a.conf", 2),
]


@pytest.mark.parametrize("name, write, edit, reason, file, line", EDIT_CASES, ids=[case[0] for case in EDIT_CASES])
def test_edits_that_would_not_take_are_refused(tmp_path, name, write, edit, reason, file, line):
    make_root(tmp_path, EXAMPLE)
    store = search(tmp_path, options=inifile.COMMON | inifile.BARE_KEYS)
    if write is not None:
        store.write_to(tmp_path / write)
    before, files = view(store), state_of(tmp_path)
    with pytest.raises(inifile.RefusedError) as refused:
        edit(store)
    error = refused.value
    assert error.reason is reason
    assert (error.file, error.line) == (None if file is None else str(tmp_path / file), line)
    assert view(store) == before and state_of(tmp_path) == files


def test_a_save_writes_the_write_layer_alone(tmp_path):
    make_root(tmp_path, EXAMPLE)
    store = search(tmp_path)
    with pytest.raises(inifile.RefusedError) as overridden:
        store.write_to(tmp_path / "usr/lib/foo.conf")
    assert overridden.value.reason is inifile.Reason.NO_LAYER
    store.write_to(tmp_path / "run/foo.conf.d/b.conf")
    store.reset("Main", "List")
    store.set("Main", "A", "run")
    assert store.read_list("Main", "List") == [] and store["Main"]["A"] == "run"
    before = state_of(tmp_path)
    store.save()
    after = state_of(tmp_path)
    assert after.pop("run/foo.conf.d/b.conf")[0] == b"[Main]\nList=\nA=run\n"
    del before["run/foo.conf.d/b.conf"]
    assert after == before, "every other file's bytes and inode as they were"
    assert search(tmp_path)["Main"]["A"] == "run"

    # A new drop-in joins the layers where its name sorts, after c.conf, so
    # that its assignment wins.
    store.write_to(tmp_path / "etc/foo.conf.d/z-local.conf")
    assert listing(store, tmp_path)[-2:] == [("usr/lib/foo.conf.d/c.conf", READ),
                                             ("etc/foo.conf.d/z-local.conf", MISSING)]
    store.add("Main", "D", "local")
    before = state_of(tmp_path)
    store.save()
    after = state_of(tmp_path)
    assert after.pop("etc/foo.conf.d/z-local.conf")[0] == b"[Main]\nD=local\n"
    assert after == before
    assert store.values("Main", "D") == ["c", "local"] and store.origins("Main", "D")[-1].line is None
