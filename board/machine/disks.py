"""The disks of the emulated machine: a GPT system disk with an EFI system partition, a USB stick, and a support
disc for the optical drive.

The file systems are made by dosfstools and filled by mtools; only the partition table is written here.
"""

import struct
import subprocess
import tempfile
import uuid
import zlib
from pathlib import Path

SECTOR = 512
ESP_TYPE = uuid.UUID("C12A7328-F81F-11D2-BA4B-00A0C93EC93B")
ENTRY_COUNT = 128
ENTRY_SIZE = 128
ENTRY_SECTORS = ENTRY_COUNT * ENTRY_SIZE // SECTOR

# Where the system partition starts on the system disk, for `mtools -i disk@@offset`.
SYSTEM_PARTITION_OFFSET = 1 << 20
SYSTEM_DISK_SIZE = 24 << 20
# Room for a few firmware update images of 16 MiB.
STICK_SIZE = 96 << 20


def make_fat(path: Path, size: int, label: str) -> None:
    path.unlink(missing_ok=True)
    subprocess.run(["mkfs.fat", "-C", "-F", "16", "-n", label, str(path), str(size // 1024)],
                   check=True, stdout=subprocess.DEVNULL)


def copy_into(image: str, source: Path, destination: str) -> None:
    """Copies a file into a FAT image; `image` may carry an mtools offset."""
    folders = destination.strip("/").split("/")[:-1]
    for depth in range(1, len(folders) + 1):
        folder = "::/" + "/".join(folders[:depth])
        subprocess.run(["mmd", "-D", "s", "-i", image, folder], check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["mcopy", "-o", "-i", image, str(source), "::" + destination], check=True)


def _gpt_header(me: int, alternate: int, entries_at: int, last_usable: int, disk: uuid.UUID,
                entries_crc: int) -> bytes:
    def pack(crc: int) -> bytes:
        return struct.pack("<8sIIIIQQQQ16sQIII", b"EFI PART", 0x00010000, 92, crc, 0, me, alternate,
                           34, last_usable, disk.bytes_le, entries_at, ENTRY_COUNT, ENTRY_SIZE, entries_crc)

    header = pack(zlib.crc32(pack(0)))
    return header + bytes(SECTOR - len(header))


def write_gpt(disk: Path, size: int, partition_start: int, partition_end: int, name: str) -> None:
    """Lays one EFI system partition, from sector `partition_start` to `partition_end` inclusive, on the disk."""
    last = size // SECTOR - 1
    entry = struct.pack("<16s16sQQQ72s", ESP_TYPE.bytes_le, uuid.uuid4().bytes_le, partition_start,
                        partition_end, 0, name.encode("utf-16-le"))
    entries = entry + bytes(ENTRY_COUNT * ENTRY_SIZE - len(entry))
    entries_crc = zlib.crc32(entries)
    disk_id = uuid.uuid4()

    mbr = bytearray(SECTOR)
    mbr[446:462] = struct.pack("<B3sB3sII", 0, b"\x00\x02\x00", 0xEE, b"\xff\xff\xff", 1, min(last, 0xFFFFFFFF))
    mbr[510:512] = b"\x55\xaa"

    with open(disk, "r+b") as out:
        out.write(mbr)
        out.write(_gpt_header(1, last, 2, last - ENTRY_SECTORS - 1, disk_id, entries_crc))
        out.write(entries)
        out.seek((last - ENTRY_SECTORS) * SECTOR)
        out.write(entries)
        out.write(_gpt_header(last, 1, last - ENTRY_SECTORS, last - ENTRY_SECTORS - 1, disk_id, entries_crc))


def make_system_disk(path: Path, os_loader: Path) -> None:
    """A bootable disk: the loader is the removable-media default path of its system partition."""
    first = SYSTEM_PARTITION_OFFSET // SECTOR
    last_usable = SYSTEM_DISK_SIZE // SECTOR - ENTRY_SECTORS - 2
    with tempfile.TemporaryDirectory() as scratch:
        partition = Path(scratch) / "esp.img"
        make_fat(partition, (last_usable - first + 1) * SECTOR, "TORVEX SYS")
        copy_into(str(partition), os_loader, "/EFI/BOOT/BOOTX64.EFI")
        with open(path, "wb") as out:
            out.truncate(SYSTEM_DISK_SIZE)
            out.seek(SYSTEM_PARTITION_OFFSET)
            out.write(partition.read_bytes())
    write_gpt(path, SYSTEM_DISK_SIZE, first, last_usable, "EFI system partition")


def make_stick(path: Path, files: tuple[Path, ...] = ()) -> None:
    """A USB stick as they come: one FAT file system over the whole medium, with the files in its root."""
    make_fat(path, STICK_SIZE, "TORVEX USB")
    for file in files:
        copy_into(str(path), file, "/" + file.name)


ISO_SECTOR = 2048


def _both16(value: int) -> bytes:
    return struct.pack("<H", value) + struct.pack(">H", value)


def _both32(value: int) -> bytes:
    return struct.pack("<I", value) + struct.pack(">I", value)


def _directory_record(extent: int, length: int, name: bytes, folder: bool) -> bytes:
    body = (_both32(extent) + _both32(length) + bytes([126, 12, 29, 0, 0, 0, 0]) + bytes([2 if folder else 0, 0, 0])
            + _both16(1) + bytes([len(name)]) + name)
    record = bytes([33 + len(name), 0]) + body
    return record + (b"\0" if len(record) % 2 else b"")


def make_support_disc(path: Path, files: dict[str, bytes]) -> None:
    """A support disc as the firmware reads one: an ISO 9660 volume whose El Torito boot entry is a FAT image that
    holds `files` (paths like "SATADRV/X64/STOR.SYS"; a path that ends in "/" is an empty folder)."""
    with tempfile.TemporaryDirectory() as scratch:
        image = Path(scratch) / "disc.img"
        make_fat(image, 16 << 20, "SUPPORT")
        for name, data in files.items():
            if name.endswith("/"):
                folders = name.strip("/").split("/")
                for depth in range(1, len(folders) + 1):
                    subprocess.run(["mmd", "-D", "s", "-i", str(image), "::/" + "/".join(folders[:depth])],
                                   check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                continue
            source = Path(scratch) / "file"
            source.write_bytes(data)
            copy_into(str(image), source, "/" + name)
        fat = image.read_bytes()
    catalog, root, fat_start = 19, 20, 21
    total = fat_start + len(fat) // ISO_SECTOR
    root_records = _directory_record(root, ISO_SECTOR, b"\0", True) + _directory_record(root, ISO_SECTOR, b"\1", True)
    primary = bytearray(ISO_SECTOR)
    primary[0:8] = b"\x01CD001\x01\x00"
    primary[40:72] = b"TORVEX SUPPORT".ljust(32)
    primary[80:88] = _both32(total)
    primary[120:124] = _both16(1)
    primary[124:128] = _both16(1)
    primary[128:132] = _both16(ISO_SECTOR)
    primary[156:190] = _directory_record(root, ISO_SECTOR, b"\0", True)
    primary[881] = 1
    boot = bytearray(ISO_SECTOR)
    boot[0:7] = b"\x00CD001\x01"
    boot[7:39] = b"EL TORITO SPECIFICATION".ljust(32, b"\0")
    boot[0x47:0x4B] = struct.pack("<I", catalog)
    terminator = bytearray(ISO_SECTOR)
    terminator[0:7] = b"\xffCD001\x01"
    validation = bytearray(32)
    validation[0] = 1
    validation[1] = 0xEF  # EFI.
    validation[4:28] = b"TORVEX".ljust(24, b"\0")
    validation[30:32] = b"\x55\xaa"
    checksum = -sum(struct.unpack("<16H", bytes(validation))) & 0xFFFF
    validation[28:30] = struct.pack("<H", checksum)
    entry = struct.pack("<BBHBBHI20s", 0x88, 0, 0, 0, 0, len(fat) // 512, fat_start, b"")
    sectors = bytes(16 * ISO_SECTOR) + primary + boot + terminator
    sectors += (bytes(validation) + entry).ljust(ISO_SECTOR, b"\0")
    sectors += root_records.ljust(ISO_SECTOR, b"\0")
    path.write_bytes(sectors + fat)
