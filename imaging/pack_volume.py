"""Packs the files that a manifest lists into one firmware volume of the second firmware file system."""

import argparse
import re
import sys
import tomllib
import uuid
from dataclasses import dataclass
from pathlib import Path

from build_files import write_if_changed

FILE_SYSTEM_GUID = uuid.UUID("8c8ce578-8a3d-4f1c-9935-896185c32dd3")
SIGNATURE = b"_FVH"
REVISION = 2
ERASED = 0xFF  # The volume's erase polarity is 1: free space, and the gaps between files, read as all ones.
FILE_ALIGNMENT = 8
SECTION_ALIGNMENT = 4
MAX_SIZE = 0xFFFFFF  # The 24-bit size fields of file and section headers.

# The volume can be read, lies in memory, and must be placed at an address that is a multiple of 8.
READ_ENABLED_CAP, READ_STATUS, MEMORY_MAPPED, ERASE_POLARITY = 0x2, 0x4, 0x400, 0x800
ALIGNMENT_8 = 3 << 16
ATTRIBUTES = READ_ENABLED_CAP | READ_STATUS | MEMORY_MAPPED | ERASE_POLARITY | ALIGNMENT_8

FILE_TYPES = {"raw": 0x01, "freeform": 0x02, "driver": 0x07, "application": 0x09}
PAD_FILE = 0xF0
FILE_CHECKSUM_ATTRIBUTE = 0x40
UNCHECKED_FILE_CHECKSUM = 0xAA
# Header under construction, header valid, data valid: written as cleared bits on a volume whose erased bytes are ones.
FILE_STATE = ~0x07 & 0xFF

PE32, DEPEX, USER_INTERFACE, FREEFORM_SUBTYPE, RAW = 0x10, 0x13, 0x15, 0x18, 0x19
DEPEX_TRUE, DEPEX_END = 0x06, 0x08
GUID_TEXT = re.compile(r"[0-9A-Fa-f]{8}-([0-9A-Fa-f]{4}-){3}[0-9A-Fa-f]{12}")


class BadManifest(Exception):
    pass


@dataclass
class Section:
    kind: int
    data: bytes


@dataclass
class File:
    guid: uuid.UUID
    type: int
    sections: list[Section]


def checksum8(data):
    return -sum(data) & 0xFF


def checksum16(data):
    return -sum(int.from_bytes(data[i : i + 2], "little") for i in range(0, len(data), 2)) & 0xFFFF


def align(size, alignment):
    return -(-size // alignment) * alignment


def guid_of(text, where):
    if not isinstance(text, str) or not GUID_TEXT.fullmatch(text):
        raise BadManifest(f"{where}: {text!r} is not a GUID")
    return uuid.UUID(text)


def keys(table, required, optional, where):
    if not isinstance(table, dict):
        raise BadManifest(f"{where}: is not a table")
    if missing := set(required) - set(table):
        raise BadManifest(f"{where}: missing {sorted(missing)}")
    if unknown := set(table) - set(required) - set(optional):
        raise BadManifest(f"{where}: unknown keys {sorted(unknown)}")


class Inputs:
    """Reads the files that sections name, and remembers them for the build tool."""

    def __init__(self, source_folder, build_folder):
        self.folders = {"source": source_folder, "built": build_folder}
        self.paths = []

    def read(self, table, where):
        """The bytes of a section's `source` (below the source tree) or `built` (below the build tree) file."""
        named = [key for key in self.folders if key in table]
        if len(named) != 1:
            raise BadManifest(f"{where}: needs either `source` or `built`")
        path = self.folders[named[0]] / table[named[0]]
        self.paths.append(path)
        try:
            return path.read_bytes()
        except OSError as error:
            raise BadManifest(f"{where}: cannot read {path}: {error.strerror}") from None


def section(table, inputs, where):
    keys(table, ["kind"], ["source", "built", "subtype", "name"], where)
    kind = table["kind"]
    if kind in ("pe32", "raw"):
        keys(table, ["kind"], ["source", "built"], where)
        return Section(PE32 if kind == "pe32" else RAW, inputs.read(table, where))
    if kind == "freeform":
        keys(table, ["kind", "subtype"], ["source", "built"], where)
        return Section(FREEFORM_SUBTYPE, guid_of(table["subtype"], where).bytes_le + inputs.read(table, where))
    if kind == "depex":  # A dependency that is satisfied at once: the driver is dispatched as soon as it is found.
        keys(table, ["kind"], [], where)
        return Section(DEPEX, bytes([DEPEX_TRUE, DEPEX_END]))
    if kind == "ui":
        keys(table, ["kind", "name"], [], where)
        name = table["name"]
        if not name or any(ord(character) > 0xFFFF for character in name):
            raise BadManifest(f"{where}: the name must be a non-empty UCS-2 text")
        return Section(USER_INTERFACE, (name + "\0").encode("utf-16-le"))
    raise BadManifest(f"{where}: unknown section kind {kind!r}")


def read_manifest(path, inputs):
    """The volume's name (or None), its block size, and its files in the order of the manifest."""
    manifest = tomllib.loads(path.read_text(encoding="utf-8"))
    keys(manifest, ["volume"], ["file", "include"], path.name)
    manifest.setdefault("file", {})
    for position, table in enumerate(manifest.get("include", [])):
        # A list of files that another build program made (the theme's images) follows the manifest's own.
        where = f"include {position + 1}"
        keys(table, [], ["source", "built"], where)
        included = tomllib.loads(inputs.read(table, where).decode("utf-8"))
        keys(included, [], ["file"], where)
        for label, file in included.get("file", {}).items():
            if label in manifest["file"]:
                raise BadManifest(f"{where}: {label} is listed twice")
            manifest["file"][label] = file
    volume = manifest["volume"]
    keys(volume, ["block-size"], ["name"], "volume")
    name = guid_of(volume["name"], "volume") if "name" in volume else None
    block_size = volume["block-size"]
    if not isinstance(block_size, int) or block_size < FILE_ALIGNMENT or block_size & (block_size - 1):
        raise BadManifest(f"volume: the block size {block_size!r} is not a power of two of at least {FILE_ALIGNMENT}")
    files, seen = [], {}
    for label, table in manifest["file"].items():
        keys(table, ["guid", "type", "section"], [], label)
        guid = guid_of(table["guid"], label)
        if guid in seen:
            raise BadManifest(f"{label}: {seen[guid]} has the same GUID")
        seen[guid] = label
        if table["type"] not in FILE_TYPES:
            raise BadManifest(f"{label}: unknown file type {table['type']!r}")
        if not isinstance(table["section"], list):
            raise BadManifest(f"{label}: `section` is not a list")
        sections = [section(entry, inputs, f"{label}, section {i + 1}") for i, entry in enumerate(table["section"])]
        files.append(File(guid, FILE_TYPES[table["type"]], sections))
    return name, block_size, files


def section_bytes(entry):
    size = 4 + len(entry.data)
    if size > MAX_SIZE:
        raise BadManifest(f"a section of {size} bytes does not fit a 24-bit size")
    return size.to_bytes(3, "little") + bytes([entry.kind]) + entry.data


def file_bytes(guid, type, data, attributes=FILE_CHECKSUM_ATTRIBUTE):
    size = 24 + len(data)
    if size > MAX_SIZE:
        raise BadManifest(f"the file {guid} of {size} bytes does not fit a 24-bit size")
    file_checksum = checksum8(data) if attributes & FILE_CHECKSUM_ATTRIBUTE else UNCHECKED_FILE_CHECKSUM
    # The header's checksum is taken with the file checksum and the state as zero.
    header = bytearray(guid.bytes_le + bytes([0, 0, type, attributes]) + size.to_bytes(3, "little") + bytes([0]))
    header[16] = checksum8(header)
    header[17] = file_checksum
    header[23] = FILE_STATE
    return bytes(header) + data


def file_data(sections):
    """Sections back to back, each starting at a multiple of four from the start of the file."""
    data = b""
    for entry in sections:
        data += bytes(align(24 + len(data), SECTION_ALIGNMENT) - 24 - len(data)) + section_bytes(entry)
    return data


def volume(name, block_size, files):
    header_size = 56 + 2 * 8  # One run of blocks, then the terminating entry.
    body = b""
    files = [file_bytes(entry.guid, entry.type, file_data(entry.sections)) for entry in files]
    if name is not None:
        # The extended header, which names the volume, is carried by a pad file in front of the others.
        ext_header = name.bytes_le + (20).to_bytes(4, "little")
        files.insert(0, file_bytes(uuid.UUID(int=0), PAD_FILE, ext_header, attributes=0))
    for file in files:
        body += bytes([ERASED]) * (align(header_size + len(body), FILE_ALIGNMENT) - header_size - len(body)) + file
    length = align(header_size + len(body), block_size)
    ext_header_offset = header_size + 24 if name is not None else 0
    header = bytearray(
        bytes(16)
        + FILE_SYSTEM_GUID.bytes_le
        + length.to_bytes(8, "little")
        + SIGNATURE
        + ATTRIBUTES.to_bytes(4, "little")
        + header_size.to_bytes(2, "little")
        + bytes(2)
        + ext_header_offset.to_bytes(2, "little")
        + bytes([0, REVISION])
        + (length // block_size).to_bytes(4, "little")
        + block_size.to_bytes(4, "little")
        + bytes(8)
    )
    header[50:52] = checksum16(header).to_bytes(2, "little")
    image = bytes(header) + body
    return image + bytes([ERASED]) * (length - len(image))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--manifest", type=Path, required=True)
    parser.add_argument("--source-folder", type=Path, required=True, help="where `source` paths start")
    parser.add_argument("--build-folder", type=Path, required=True, help="where `built` paths start")
    parser.add_argument("--depfile", type=Path, help="a file that names every input, for the build tool")
    parser.add_argument("output", type=Path)
    options = parser.parse_args()
    inputs = Inputs(options.source_folder, options.build_folder)
    try:
        image = volume(*read_manifest(options.manifest, inputs))
    except (BadManifest, tomllib.TOMLDecodeError) as error:
        sys.exit(f"volume: {options.manifest}: {error}")
    write_if_changed(options.output, image)
    if options.depfile:
        names = " ".join(str(path.resolve()).replace(" ", "\\ ") for path in [options.manifest, *inputs.paths])
        write_if_changed(options.depfile, f"{options.output.resolve()}: {names}\n".encode())


if __name__ == "__main__":
    main()
