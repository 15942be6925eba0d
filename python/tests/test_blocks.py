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
