#!/usr/bin/env python3
"""Builds the profile files the golden output tests show, from the layout-A profile that
`kelvctl --virtual-mouse save SAVED.bin` writes with the shipped default image.

    make_fixtures.py SAVED.bin OUTDIR
"""
import sys
from pathlib import Path


def utf16_field(units):
    field = bytearray(32)
    for i, u in enumerate(units[:16]):
        field[2 * i] = u >> 8
        field[2 * i + 1] = u & 0xFF
    return field


saved = Path(sys.argv[1]).read_bytes()
out = Path(sys.argv[2])
assert len(saved) == 768

# Flash storage: two named macros in pages 0 and 1, page 2 erased, buttons pointing at them.
flash = bytearray(9472)
flash[0:256] = saved[0:256]
flash[0] = 0xF0
flash[104 + 40:104 + 44] = bytes([0x10, 0x40, 0x00, 0x00])  # profile 1 button 11: page 0
flash[104 + 44:104 + 48] = bytes([0x10, 0x41, 0x00, 0x00])  # profile 1 button 12: page 1
# profile 2 button 11: the erased page
flash[104 + 48 + 40:104 + 48 + 44] = bytes([0x10, 0x42, 0x00, 0x00])
flash[256:256 + 32] = utf16_field([ord(c) for c in "Combo"])
flash[256 + 32:256 + 64] = utf16_field([0x9152, 0x6876])
flash[256 + 64:256 + 96] = b"\xff" * 32
pages = 1280
flash[pages:pages + 8] = bytes([0x82, 0x08, 0xFE, 0x00, 0x32, 0x02, 0x08, 0x00])
flash[pages + 256:pages + 256 + 12] = bytes(
    [0x81, 0x01, 0x82, 0x14, 0xFE, 0x01, 0x00, 0x02, 0x14, 0x01, 0x01, 0x00])
flash[pages + 512:pages + 768] = b"\xff" * 256
(out / "flash.bin").write_bytes(flash)

# I2C storage with text that needs escaping, undecodable DPI values and wrong checksums.
escapes = bytearray(saved)
escapes[87:103] = bytes([0x41, 0x22, 0x5C, 0x01, 0x08, 0x0C, 0x1F, 0x7F,
                         0xE9, 0x09, 0x0A, 0x0D, 0x2F, 0x00, 0x00, 0x00])
escapes[38] = 0x9A
escapes[39] = 0xFC
escapes[103] ^= 0x55
escapes[248] ^= 0x55
# The second packed macro's name field sits at 0x178.
escapes[0x178:0x178 + 32] = utf16_field([0x61, 0x22, 0x5C, 0x07, 0x7F, 0xD800, 0x7A, 0x2028])
(out / "escapes.bin").write_bytes(escapes)

# No storage marker: sections only.
plain = bytearray(saved[0:256])
plain[0] = 0x00
(out / "sections.bin").write_bytes(plain)
