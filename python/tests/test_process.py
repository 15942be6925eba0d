# SPDX-License-Identifier: MIT
# The module in a process of its own: under -X dev with warnings as errors
# nothing is printed (no resource warning, no leak at exit); many calls,
# scans among them, keep no Python object alive; the Python ini-list prints
# what the C one does.
import os
import subprocess
import sys
import tracemalloc

import pytest

import inifile
from conftest import SOURCE_DIR

WORK = """
import inifile, sys
path = sys.argv[1]
with open(path, "wb") as f:
    f.write(b"[s]\\nk = 1\\nk = 2\\n")
store = inifile.load(path)
store.add("s", "k", "3")
store.save()
try:
    inifile.load(path + ".absent")
except inifile.NotFoundError:
    pass
try:
    store.set("s", "k", "4")
except inifile.RefusedError:
    pass
assert store.values("s", "k") == ["1", "2", "3"]
assert [event.value for event in inifile.scan(path)] == [None, "1", "2", "3"]
del store
"""


def test_no_warning_under_dev_mode(tmp_path):
    run = subprocess.run(
        [sys.executable, "-X", "dev", "-W", "error", "-c", WORK, str(tmp_path / "a.ini")],
        capture_output=True,
        env=dict(os.environ, PYTHONMALLOC="debug"),
    )
    assert (run.returncode, run.stdout, run.stderr) == (0, b"", b"")


def one_round(data):
    store = inifile.loads(data)
    for name in store:
        section = store[name]
        for key in section:
            store.values(name, key)
            section.get(key)
        section.items()
    store.set("s", "j", "v")
    try:
        store.set("s", "j", "a\x00b")
    except inifile.RefusedError:
        pass
    try:
        inifile.loads(b"[s]\nneither\n")
    except inifile.ParseError:
        pass
    blocks = inifile.loads(b"[peer]\nkey = one\n[peer]\nkey = two\n", options=inifile.COMMON | inifile.SECTION_BLOCKS)
    for block in blocks.blocks("peer"):
        block.set("j", "w")
        block.add("key", "four")
        block.remove("key")
        block.items()
        block.getint("nope", fallback=0)
    added = blocks.add_block("peer", comment="more")
    added["key"] = "five"
    blocks.remove_block(blocks.block("peer", -1))
    for refused in (lambda: added["key"], lambda: blocks.block("peer", 9), lambda: blocks.set("peer", "j", "x")):
        try:
            refused()
        except (IndexError, inifile.RefusedError):
            pass
    events = list(inifile.scan(data, options=inifile.COMMON | inifile.CONTINUATION))
    unfinished = inifile.scan(data + b"neither\n")
    next(unfinished)
    try:
        list(unfinished)
    except inifile.ParseError:
        pass
    inifile.scan(data, limit=2)
    inifile.scan(data + b"neither\n")
    next(inifile.scan(bytearray(data)))
    return store.dumps(), events


def layers_round(root):
    """The calls of a store of layers and of keys alone, each path of them once."""
    store = inifile.Layers().file(root / "base.ini").dropins(root / "d").load(options=inifile.COMMON | inifile.BARE_KEYS)
    store.layers()
    store.origins("s", "key")
    store.read_list("s", "key")
    store.has_value("s", "alone")
    for edit in (lambda: store.set("s", "key", "x"), lambda: store.write_to(root / "elsewhere.ini"),
                 lambda: store.has_value("s", "nope")):
        try:
            edit()
        except (inifile.Error, KeyError):
            pass
    store.write_to(root / "base.ini")
    try:
        store.reset("s", "key")
    except inifile.RefusedError:
        pass
    store.add_bare_key("s", "more")
    store.remove("s", "more")
    try:
        inifile.Layers().file(root / "d" / "10.conf").file(root / "bad.ini").load()
    except inifile.ParseError:
        pass
    return store.dumps()


def test_calls_keep_no_object_alive(tmp_path):
    data = b"[s]\nkey = one\nkey = two\nj = value\n[t]\nname = text\n"
    (tmp_path / "d").mkdir()
    (tmp_path / "base.ini").write_bytes(b"[s]\nkey = one\nalone\n")
    (tmp_path / "d" / "10.conf").write_bytes(b"[s]\nkey =\nkey = two\n")
    (tmp_path / "bad.ini").write_bytes(b"[s]\nneither\n")
    for _ in range(200):
        one_round(data)
        layers_round(tmp_path)
    tracemalloc.start()
    try:
        start = tracemalloc.get_traced_memory()[0]
        for _ in range(5000):
            one_round(data)
        for _ in range(2000):
            layers_round(tmp_path)
        grown = tracemalloc.get_traced_memory()[0] - start
    finally:
        tracemalloc.stop()
    # An object kept by each round would be 5000 objects, far past this.
    assert grown < 64 * 1024


# A scan whose events outgrow the memory the process may take: the
# MemoryError of the handler's Python call stops the scan and reaches the
# caller, and the process scans on.
OUT_OF_MEMORY = """
import resource
import inifile
data = b"[s]\\n" + b"key = value\\n" * 2_000_000
with open("/proc/self/statm") as f:
    size = int(f.read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (size + 64 * 2**20, resource.RLIM_INFINITY))
try:
    inifile.scan(data)
except MemoryError:
    print("MemoryError")
resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
print(len(list(inifile.scan(b"[s]\\nk=v\\n"))))
"""


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="the limit of a process's memory is Linux's here")
def test_a_scan_out_of_memory_raises_memory_error():
    run = subprocess.run([sys.executable, "-X", "dev", "-W", "error", "-c", OUT_OF_MEMORY], capture_output=True)
    assert (run.returncode, run.stdout, run.stderr) == (0, b"MemoryError\n2\n", b"")


def test_the_python_ini_list_prints_what_the_c_one_does(tmp_path):
    path = tmp_path / "app.ini"
    path.write_bytes(b"[server]\r\nport=80\r\nhost=h\r\n[log]\r\nlevel=2\r\n")
    script = SOURCE_DIR / "examples" / "ini-list.py"
    python = subprocess.run([sys.executable, str(script), str(path)], capture_output=True, check=True)
    assert python.stdout == b"[server] (2 keys)\n  port = 80\n  host = h\n[log] (1 keys)\n  level = 2\n"
    if "INI_LIST" in os.environ:
        c = subprocess.run([os.environ["INI_LIST"], str(path)], capture_output=True, check=True)
        assert python.stdout == c.stdout
    absent = subprocess.run([sys.executable, str(script), str(tmp_path / "absent.ini")], capture_output=True)
    assert (absent.returncode, absent.stderr) == (1, f"{tmp_path / 'absent.ini'}: the file does not exist\n".encode())
    path.write_bytes(b"[s]\nk=1\nneither\n")
    broken = subprocess.run([sys.executable, str(script), str(path)], capture_output=True)
    assert (broken.returncode, broken.stderr) == (1, f'{path}:3: a line without "=" that is no comment or header (a key alone loads with INI_READ_BARE_KEYS)\n'.encode())
    usage = subprocess.run([sys.executable, str(script)], capture_output=True)
    assert usage.returncode == 1 and usage.stderr.startswith(b"usage: ")
