#!/usr/bin/env python3
"""Edits the saved projects that stand for a file changed by hand or by
another tool (README.md lists them), byte for byte as sed would: each edit
must match exactly once inside the station it names, or the run stops.

    edit_saved_projects.py <folder with the saved <name>.xml files>
"""
import pathlib
import sys


def station_block(text: bytes, address: int) -> tuple[int, int]:
    """The bytes of the <Slave> element at station address `address`."""
    marker = b'<Address Value="%d"/>' % address
    at = text.index(marker)
    start = text.rindex(b"<Slave>", 0, at)
    end = text.index(b"</Slave>", at)
    return start, end


def replace_once(text: bytes, old: bytes, new: bytes, station: int | None = None) -> bytes:
    start, end = station_block(text, station) if station is not None else (0, len(text))
    part = text[start:end]
    if part.count(old) != 1:
        sys.exit(f"{old!r} occurs {part.count(old)} times (station {station}), expected once")
    return text[:start] + part.replace(old, new) + text[end:]


def edit(path: pathlib.Path, *edits) -> None:
    text = path.read_bytes()
    for e in edits:
        text = replace_once(text, *e)
    path.write_bytes(text)


def main() -> None:
    folder = pathlib.Path(sys.argv[1])
    # Titles outside Latin-1, as UTF-8 holds them.
    edit(folder / "titles_outside_latin1.xml",
         (b'<PB_Name Value="Line A-macron"/>', '<PB_Name Value="Line \u0100"/>'.encode()),
         (b'<PB_Name Value="Line a-macron"/>', '<PB_Name Value="Line \u0101"/>'.encode()))
    # Parameter bytes and values a station's GSD file does not allow.
    edit(folder / "prm_bytes_edited.xml",
         (b'<m_FinalUserPrmData Value="0x00 0x01 0x00"/>',
          b'<m_FinalUserPrmData Value="0xFF 0xFF 0xFF 0xFF 0xFF 0xFF 0xFF 0xFF"/>', 3),
         (b'<m_ExtUserPrmDataRef Value="2"/>\r\n<Value Value="1"/>',
          b'<m_ExtUserPrmDataRef Value="2"/>\r\n<Value Value="999999"/>', 4),
         (b'<m_ExtUserPrmDataRef Value="3"/>', b'<m_ExtUserPrmDataRef Value="99"/>', 5),
         (b'<m_ExtUserPrmDataRef Value="3"/>', b'<m_ExtUserPrmDataRef Value="-1"/>', 6))
    # A named module without configuration bytes.
    edit(folder / "cfgdata_empty.xml", (b'<CfgData Value="0xD1"/>', b'<CfgData Value=""/>', 4))
    # Empty flags, as app/report/tests/data/Line1.xml holds them.
    edit(folder / "empty_group_and_watchdog.xml",
         (b'<Group_Ident Value="00000001"/>', b'<Group_Ident Value=""/>', 4),
         (b'<WDogBit Value="1"/>', b'<WDogBit Value=""/>', 4))


if __name__ == "__main__":
    main()
