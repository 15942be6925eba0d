# SPDX-License-Identifier: MIT
# Sections of one name (SECTION_BLOCKS): a WireGuard file's peers, each
# reached, edited and removed by its own view, and the edits by name that
# cannot tell them apart refused.
import pytest

import inifile

WG = b"""[Interface]
PrivateKey = k0
ListenPort = 51820

# the laptop
[Peer]
PublicKey = p1
AllowedIPs = 10.0.0.2/32

[Peer]
PublicKey = p2
AllowedIPs = 10.0.0.3/32
"""

BLOCKS = inifile.COMMON | inifile.SECTION_BLOCKS


def test_edits_by_name_of_several_sections_are_refused():
    cases = [
        lambda s: s.set("Peer", "Endpoint", "x"),
        lambda s: s.add("Peer", "Endpoint", "x"),
        lambda s: s.replace("Peer", "PublicKey", "x"),
        lambda s: s.remove("Peer", "PublicKey"),
        lambda s: s.remove_section("Peer"),
        lambda s: s["Peer"].__setitem__("PublicKey", "x"),
        lambda s: s["Peer"].__delitem__("PublicKey"),
        lambda s: s.__delitem__("Peer"),
    ]
    for case in cases:
        store = inifile.loads(WG, options=BLOCKS)
        with pytest.raises(inifile.RefusedError) as refused:
            case(store)
        assert refused.value.reason is inifile.Reason.SEVERAL_SECTIONS
        assert refused.value.section == "Peer"
        assert store.dumps() == WG, "nothing changed"


def test_each_block_is_its_own_view():
    store = inifile.loads(WG, options=BLOCKS)
    peers = store.blocks("Peer")
    assert [(p.name, p.index, p["PublicKey"]) for p in peers] == [("Peer", 0, "p1"), ("Peer", 1, "p2")]
    assert store["Peer"]["PublicKey"] == "p1", "store[name] is the first of the name"
    assert store.block("Peer", -1)["PublicKey"] == "p2" and store.block("Interface", 0).getint("ListenPort") == 51820
    assert store.blocks("nope") == [] and store["Peer"].index is None
    assert [(n, s.index, s.get("PublicKey")) for n, s in store.items()] == [
        ("Interface", None, None), ("Peer", 0, "p1"), ("Peer", 1, "p2")], "each pair shows its own section"
    for name, index in (("Peer", 2), ("Peer", -3), ("nope", 0)):
        with pytest.raises(IndexError):
            store.block(name, index)
    second = peers[1]
    assert dict(second) == {"PublicKey": "p2", "AllowedIPs": "10.0.0.3/32"} and len(second) == 2
    assert "AllowedIPs" in second and second.get("Endpoint", "-") == "-"
    assert repr(second) == "<inifile.Section 'Peer' 1>"
    with pytest.raises(KeyError):
        second["Endpoint"]
    with pytest.raises(ValueError):
        second.getint("PublicKey")
    # Each edit changes the second peer's lines alone.
    cases = [
        (lambda p: p.set("AllowedIPs", "10.0.0.9/32"), b"AllowedIPs = 10.0.0.3/32\n", b"AllowedIPs = 10.0.0.9/32\n"),
        (lambda p: p.__setitem__("PublicKey", "p9"), b"PublicKey = p2\n", b"PublicKey = p9\n"),
        (lambda p: p.add("AllowedIPs", "fd00::3/128"), b"AllowedIPs = 10.0.0.3/32\n",
         b"AllowedIPs = 10.0.0.3/32\nAllowedIPs = fd00::3/128\n"),
        (lambda p: p.remove("AllowedIPs"), b"AllowedIPs = 10.0.0.3/32\n", b""),
        (lambda p: p.__delitem__("AllowedIPs"), b"AllowedIPs = 10.0.0.3/32\n", b""),
    ]
    for edit, old, new in cases:
        store = inifile.loads(WG, options=BLOCKS)
        edit(store.block("Peer", 1))
        assert WG.rindex(old) >= WG.index(b"PublicKey = p2"), "a line of the second peer"
        assert store.dumps() == WG[: WG.rindex(old)] + new + WG[WG.rindex(old) + len(old) :]
    store = inifile.loads(WG, options=BLOCKS)
    assert store.block("Peer", 1).remove("Endpoint") is False
    with pytest.raises(KeyError):
        del store.block("Peer", 1)["Endpoint"]
    with pytest.raises(inifile.RefusedError) as refused:
        store.block("Peer", 1).set("Endpoint", " x")
    assert refused.value.reason is inifile.Reason.EDGE_BLANK and store.dumps() == WG


def test_blocks_are_added_and_removed():
    store = inifile.loads(WG, options=BLOCKS)
    added = store.add_block("Peer", comment="the phone")
    added["PublicKey"] = "p3"
    assert added.index == 2 and store.block("Peer", 2)["PublicKey"] == "p3"
    assert store.dumps() == WG + b"# the phone\n[Peer]\nPublicKey = p3\n"
    first, second = store.blocks("Peer")[:2]
    store.remove_block(first)
    assert store.dumps() == WG.replace(b"\n# the laptop\n[Peer]\nPublicKey = p1\nAllowedIPs = 10.0.0.2/32\n", b"") + \
        b"# the phone\n[Peer]\nPublicKey = p3\n"
    assert store["Peer"]["PublicKey"] == "p2", "the next is the first of the name"
    # Every block view taken before a removal raises: the one removed, and
    # those whose block moved to another index.
    for view in (first, second, added):
        with pytest.raises(IndexError):
            view["PublicKey"]
        with pytest.raises(IndexError):
            view.set("Endpoint", "x")
        with pytest.raises(IndexError):
            store.remove_block(view)
    assert [p["PublicKey"] for p in store.blocks("Peer")] == ["p2", "p3"]
    store.remove_block(store["Peer"])
    store.remove_block(store.block("Peer", 0))
    assert "Peer" not in store and store.blocks("Peer") == []
    with pytest.raises(TypeError):
        store.remove_block("Peer")
    with pytest.raises(ValueError):
        store.remove_block(inifile.loads(WG, options=BLOCKS)["Interface"])
    # A store read without SECTION_BLOCKS reads a second header of a name
    # into the first section: add_block refuses it.
    merged = inifile.loads(WG)
    assert len(merged.blocks("Peer")) == 1
    with pytest.raises(inifile.RefusedError) as refused:
        merged.add_block("Peer")
    assert refused.value.reason is inifile.Reason.SEVERAL_SECTIONS
    assert merged.add_block("Other").name == "Other"
