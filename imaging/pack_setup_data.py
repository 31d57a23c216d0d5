"""Packs the compiled setup data that the driver reads from a freeform section of its own firmware file."""

import argparse
import json
import struct
import sys
import tomllib
import uuid
from pathlib import Path

from build_files import write_if_changed

HEADER = struct.Struct("<20s16sIIIIIIII")
VARIABLE = struct.Struct("<16s80sIIIIQH6s")
SPECIAL_CONTROL = struct.Struct("<16s80sII")
FORM_SET = struct.Struct("<16sHH")
NAME_LENGTH = 40  # Characters, with the terminator.
PACKAGE_CHECK = struct.Struct("<II")
# Fields of the page and control records that the packer changes.
PAGE_FORM_SET = 8
CONTROL_HEAD = 64
CONTROL_VARIABLE = 8
CONTROL_EXTRA_DEFAULTS = 16
CONTROL_VALUE_WIDTH = 58
CONTROL_QUESTION = 12
CONTROL_FLAGS = 28
ACCESS_SHIFT = 1
VARIABLE_FLAGS_AT = 104

STORAGE_FLAGS = {"efi": 0x1000, "name-value": 0x2000, "buffer": 0}
VARIABLE_FLAGS = {"read-only": 0x2, "cache-only": 0x4}
SPECIAL_FLAGS = {"by-kind": 0x1, "launch-firmware-file": 0x2, "launch-file-paths": 0x4, "notify-before-expanding": 0x8}
SPECIAL_KINDS = {
    "boot-option": 1, "exit-action": 2, "notify-driver": 3, "language-list": 5, "legacy-device-group": 7,
    "mark-password-changed": 8, "no-action": 9, "special-class-page": 14, "health-driver": 16,
    "health-controller": 17, "driver-order": 18,
}


class BadSetupData(Exception):
    pass


def guid(text, where):
    try:
        return uuid.UUID(text).bytes_le
    except (ValueError, TypeError, AttributeError):
        raise BadSetupData(f"{where}: {text!r} is not a GUID") from None


def field_text(text, where):
    """A NUL-terminated UCS-2 field of NAME_LENGTH characters."""
    if len(text) >= NAME_LENGTH or any(ord(character) > 0xFFFF for character in text):
        raise BadSetupData(f"{where}: {text!r} does not fit a field of {NAME_LENGTH - 1} UCS-2 characters")
    return text.encode("utf-16-le").ljust(NAME_LENGTH * 2, b"\0")


def flags(names, known, where):
    value = 0
    for name in names:
        if name not in known:
            raise BadSetupData(f"{where}: unknown flag {name!r}")
        value |= known[name]
    return value


def variable(entry, where):
    if not 0 < entry.get("size", 0) <= 0xFFFF:
        raise BadSetupData(f"{where}: needs a size from 1 to 65535 bytes")
    storage = entry.get("storage", "efi")
    if storage not in STORAGE_FLAGS:
        raise BadSetupData(f"{where}: unknown storage {storage!r}")
    return VARIABLE.pack(
        guid(entry.get("guid"), where), field_text(entry.get("name", ""), where), entry.get("attributes", 0),
        entry.get("varstore-id", 0), STORAGE_FLAGS[storage] | flags(entry.get("flags", []), VARIABLE_FLAGS, where),
        0, 0, entry["size"], bytes(6))


def special_control(entry, where):
    kind = entry.get("kind", "no-action")
    if kind not in SPECIAL_KINDS:
        raise BadSetupData(f"{where}: unknown kind {kind!r}")
    return SPECIAL_CONTROL.pack(
        guid(entry.get("guid"), where), field_text("|".join(entry.get("paths", [])), where),
        flags(entry.get("flags", []), SPECIAL_FLAGS, where), SPECIAL_KINDS[kind])


def form_set(entry, where):
    return FORM_SET.pack(guid(entry.get("guid"), where), entry.get("class", 0), entry.get("subclass", 0))


def setup_list(records, base):
    """A count, the offsets of the records from `base` bytes before the list, then the records."""
    offsets = []
    at = base + 4 + 4 * len(records)
    for record in records:
        offsets.append(at)
        at += len(record)
    return struct.pack(f"<I{len(records)}I", len(records), *offsets) + b"".join(records)


class Blob:
    """Lays the parts out one after the other, each at a multiple of 8."""

    def __init__(self):
        self.data = bytearray(HEADER.size)

    def next_at(self):
        return (len(self.data) + 7) // 8 * 8

    def add(self, part):
        self.data += bytes(-len(self.data) % 8)
        at = len(self.data)
        self.data += part
        return at



def control_size(area, at):
    """A control record's size in the area: its head and values, up to the next multiple of 8."""
    width = struct.unpack_from("<H", area, at + CONTROL_VALUE_WIDTH)[0]
    return (CONTROL_HEAD + 2 * width + area[at + CONTROL_EXTRA_DEFAULTS] * (2 + width) + 7) // 8 * 8


def access_bits(entries):
    """{question id: access bits} of the source's access rows."""
    bits = {}
    for index, entry in enumerate(entries):
        where = f"access {index}"
        if not 0 < entry.get("question", 0) <= 0xFFFF or entry.get("bits") not in (1, 2, 3):
            raise BadSetupData(f"{where}: needs a question id and bits from 1 to 3")
        bits[entry["question"]] = entry["bits"]
    return bits


def merge_forms(forms, variables, form_sets, access):
    """Lays the parsed forms into the source's variables and form sets. A variable of the forms that the source
    names takes the source's place, so that fixed indexes stay fixed; the others follow. The forms' form sets follow
    the source's, and each is checked against the length of the forms package."""
    names = [record[:16 + NAME_LENGTH * 2] for record in variables]
    order = []
    for text in forms["variables"]:
        record = bytes.fromhex(text)
        key = record[:16 + NAME_LENGTH * 2]
        if key in names:
            index = names.index(key)
            # The source's own flags (read-only, cache-only) hold over the store that the forms give.
            kept = struct.unpack_from("<I", variables[index], VARIABLE_FLAGS_AT)[0] & sum(VARIABLE_FLAGS.values())
            record = bytearray(record)
            struct.pack_into("<I", record, VARIABLE_FLAGS_AT,
                             struct.unpack_from("<I", record, VARIABLE_FLAGS_AT)[0] | kept)
            variables[index] = bytes(record)
        else:
            index = len(variables)
            variables.append(record)
        order.append(index)
    area = bytearray.fromhex(forms["controls"])
    at = 0
    while at + CONTROL_HEAD <= len(area):
        parsed = struct.unpack_from("<I", area, at + CONTROL_VARIABLE)[0]
        if parsed < len(order):
            struct.pack_into("<I", area, at + CONTROL_VARIABLE, order[parsed])
        question = struct.unpack_from("<H", area, at + CONTROL_QUESTION)[0]
        if question in access:
            control_flags = struct.unpack_from("<I", area, at + CONTROL_FLAGS)[0] & ~(3 << ACCESS_SHIFT)
            struct.pack_into("<I", area, at + CONTROL_FLAGS, control_flags | access[question] << ACCESS_SHIFT)
        at += control_size(area, at)
    first = len(form_sets)
    form_sets += [bytes.fromhex(text) for text in forms["form_sets"]]
    pages = []
    for text in forms["pages"]:
        page = bytearray.fromhex(text)
        struct.pack_into("<H", page, PAGE_FORM_SET, struct.unpack_from("<H", page, PAGE_FORM_SET)[0] + first)
        pages.append(bytes(page))
    # Form set i is checked by entry i - 1; the source's own form sets are checked against nothing.
    checks = [PACKAGE_CHECK.pack(0, 0) for _ in range(max(first - 1, 0))]
    checks += [PACKAGE_CHECK.pack(forms["package_length"], 0) for _ in forms["form_sets"]]
    return pages, bytes(area), b"".join(checks)


def pack(source, forms=None):
    setup = source.get("setup", {})
    variables = [variable(entry, f"variable {index}") for index, entry in enumerate(source.get("variable", []))]
    if not variables:
        raise BadSetupData("the engine needs at least one variable")
    specials = [special_control(entry, f"special control {index}")
                for index, entry in enumerate(source.get("special-control", []))]
    form_sets = [form_set(entry, f"form set {index}") for index, entry in enumerate(source.get("form-set", []))]
    access = access_bits(source.get("access", []))
    pages, control_area, checks = merge_forms(forms, variables, form_sets, access) if forms else ([], b"", b"")

    blob = Blob()
    configuration = blob.add(b"")
    pages = blob.add(setup_list(pages, blob.next_at()))
    controls = blob.add(control_area)
    variable_list = blob.add(setup_list(variables, 0))
    package_checks = blob.add(checks)
    special_list = blob.add(setup_list(specials, 0))
    form_set_list = blob.add(setup_list(form_sets, 0))
    HEADER.pack_into(blob.data, 0, bytes(20), guid(setup.get("form-set"), "setup"), 0, configuration, pages,
                     controls, variable_list, package_checks, special_list, form_set_list)
    return bytes(blob.data)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("source", type=Path)
    parser.add_argument("output", type=Path)
    parser.add_argument("--forms", type=Path, help="the compiled forms, as the forms compiler writes them")
    arguments = parser.parse_args()
    try:
        forms = json.loads(arguments.forms.read_text(encoding="utf-8")) if arguments.forms else None
        blob = pack(tomllib.loads(arguments.source.read_text(encoding="utf-8")), forms)
    except (BadSetupData, tomllib.TOMLDecodeError) as error:
        sys.exit(f"{arguments.source}: {error}")
    write_if_changed(arguments.output, blob)


if __name__ == "__main__":
    main()
