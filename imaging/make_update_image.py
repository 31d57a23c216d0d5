#!/usr/bin/env python3
"""Makes a firmware update image for the reference board: a 16 MiB ROM image with the board record that the update
from disk looks for and the seal that the board's flash engine checks, as the ROM itself, packed behind a header with
a trailer, or as a capsule.

    make_update_image.py --version P1.30 --shape plain out/K3390P130.ROM
"""

import argparse
import hashlib
import random
import re
import struct
import zlib
from pathlib import Path

FLASH_SIZE = 16 << 20
RECORD_OFFSET = 0xFF0000
SEAL_SIZE = 64
SEAL_SIGNATURE = b"TVXSEAL1"
PACK_SIGNATURE = b"#TvxDF12"
PACK_HEADER_SIZE = 0x1000
CAPSULE_GUID = bytes.fromhex("8BA63C4A2377FB48803D578CC1FEC44D")  # 4A3CA68B-7723-48FB-803D-578CC1FEC44D
CAPSULE_HEADER_SIZE = 0x1000
PATTERN_SIZE = 1 << 20

BOARD_TAG = b"TVXREF01"
MODEL_NAME = "Torvex TX-1 Reference"


def parse_version(text: str) -> tuple[str, int, int, str]:
    match = re.fullmatch(r"([A-Z])(\d+)\.(\d\d)([A-Z]?)", text)
    if not match:
        raise argparse.ArgumentTypeError(f"{text}: a version is a letter, major.minor and an optional letter")
    letter, major, minor, suffix = match.groups()
    return letter, int(major), int(minor), suffix


def board_record(tag: bytes, model: str, version: tuple[str, int, int, str], required: tuple[int, int]) -> bytes:
    letter, major, minor, suffix = version
    name = model.encode("ascii")[:31].ljust(32, b"\0")
    return (tag + bytes(2) + name + struct.pack("<cBBB", letter.encode(), major, minor, ord(suffix) if suffix else 0)
            + bytes(9) + struct.pack("<BB", *required))


def rom_image(tag: bytes, model: str, version, required, seed: int) -> bytearray:
    rom = bytearray(b"\xff" * FLASH_SIZE)
    # Distinct contents for each image, so that a flash that took one can be told from one that took another.
    rom[0:PATTERN_SIZE] = random.Random(seed).randbytes(PATTERN_SIZE)
    record = board_record(tag, model, version, required)
    rom[RECORD_OFFSET:RECORD_OFFSET + len(record)] = record
    seal(rom)
    return rom


def seal(rom: bytearray) -> None:
    body = FLASH_SIZE - SEAL_SIZE
    rom[body:] = SEAL_SIGNATURE + bytes(24) + hashlib.sha256(rom[:body]).digest()


def packed(rom: bytes) -> bytes:
    trailer = bytearray(PACK_SIGNATURE + b"\0 " + struct.pack("<I", PACK_HEADER_SIZE) + bytes(18))
    trailer[31] = sum(trailer[:31]) & 0xFF
    return bytes(PACK_HEADER_SIZE) + rom + bytes(trailer)


def capsule(rom: bytes) -> bytes:
    size = CAPSULE_HEADER_SIZE + len(rom)
    header = CAPSULE_GUID + struct.pack("<IIIH", CAPSULE_HEADER_SIZE, 0, size, CAPSULE_HEADER_SIZE)
    return header.ljust(CAPSULE_HEADER_SIZE, b"\0") + rom


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--version", type=parse_version, required=True, help="e.g. P1.30 or P1.30A")
    parser.add_argument("--requires", default="0.00", help="the running firmware's least version, major.minor")
    parser.add_argument("--shape", choices=["plain", "packed", "capsule"], default="plain")
    parser.add_argument("--board-tag", default=BOARD_TAG.decode(), help="8 characters")
    parser.add_argument("--model", default=MODEL_NAME)
    parser.add_argument("--damage", action="store_true", help="change a byte after sealing, as a broken copy has")
    parser.add_argument("--seed", type=int, default=None, help="of the contents; by default from the version")
    parser.add_argument("output", type=Path)
    arguments = parser.parse_args()

    tag = arguments.board_tag.encode("ascii")
    if len(tag) != 8:
        parser.error("the board tag has 8 characters")
    major, minor = (int(part) for part in arguments.requires.split("."))
    version = arguments.version
    seed = arguments.seed if arguments.seed is not None else zlib.crc32(repr((version, arguments.shape)).encode())
    rom = rom_image(tag, arguments.model, version, (major, minor), seed)
    if arguments.damage:
        rom[0x1234] ^= 0x01
    contents = {"plain": bytes, "packed": packed, "capsule": capsule}[arguments.shape](bytes(rom))
    arguments.output.parent.mkdir(parents=True, exist_ok=True)
    arguments.output.write_bytes(contents)


if __name__ == "__main__":
    main()
