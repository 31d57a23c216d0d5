"""The firmware-volume packer, read back byte by byte against a volume written out by hand."""

import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

PACKER = Path(__file__).resolve().parents[2] / "imaging" / "pack_volume.py"

TINY = """
[volume]
block-size = 256

[file.Tiny]
guid = "00112233-4455-6677-8899-AABBCCDDEEFF"
type = "driver"
section = [{ kind = "depex" }, { kind = "pe32", source = "tiny.efi" }, { kind = "ui", name = "T" }]
"""

# fmt: off
TINY_VOLUME = bytes.fromhex(
    "00000000000000000000000000000000"  # zero vector
    "78e58c8c3d8a1c4f9935896185c32dd3"  # the second firmware file system
    "0001000000000000"                  # length
    "5f465648"                          # signature
    "060c0300"                          # readable, memory-mapped, erased bytes are ones, aligned to 8
    "4800" "c8e7" "0000" "00" "02"      # header length, checksum, no extended header, revision
    "01000000" "00010000"               # one block of 256 bytes
    "0000000000000000"                  # end of the block map
    # The file, at the first multiple of 8.
    "33221100554477668899aabbccddeeff"  # name
    "91" "a9" "07" "40" "300000" "f8"   # header checksum, data checksum, driver, checksummed, size, valid
    "060000130608" "0000"               # depex: true, end; then up to a multiple of 4
    "070000104d5a01" "00"               # PE32
    "0800001554000000"                  # user interface: "T"
) + b"\xff" * (256 - 0x78)
# fmt: on


class PackVolume(unittest.TestCase):
    def pack(self, manifest, files={"tiny.efi": b"MZ\x01"}):
        """The volume, or the message of a packer that refused."""
        with tempfile.TemporaryDirectory() as folder:
            folder = Path(folder)
            (folder / "volume.toml").write_text(manifest)
            for name, data in files.items():
                (folder / name).write_bytes(data)
            output = folder / "out" / "setup.fv"
            arguments = ["--manifest", folder / "volume.toml", "--source-folder", folder, "--build-folder", folder]
            packer = subprocess.run([sys.executable, PACKER, *arguments, output], capture_output=True, text=True)
            if packer.returncode != 0:
                return packer.stderr
            return output.read_bytes()

    def test_tiny_volume_matches_the_one_written_by_hand(self):
        self.assertEqual(self.pack(TINY).hex(), TINY_VOLUME.hex())

    def test_extended_header_names_the_volume_from_a_pad_file(self):
        volume = self.pack(TINY.replace("block-size", 'name = "F25231AB-0244-4E05-91F1-886108EF0F67"\nblock-size'))
        self.assertEqual(volume[52:54], bytes.fromhex("6000"))  # behind the pad file's header
        pad = volume[0x48:0x60]
        self.assertEqual((pad[18], pad[19], pad[20:23], pad[23]), (0xF0, 0, bytes.fromhex("2c0000"), 0xF8))
        self.assertEqual(sum(pad[:17]) + pad[18] + sum(pad[19:23]) & 0xFF, 0)
        self.assertEqual(pad[17], 0xAA)  # a pad file's data is not checksummed
        self.assertEqual(volume[0x60:0x74], bytes.fromhex("ab3152f24402054e91f1886108ef0f67" "14000000"))
        self.assertEqual(volume[0x74:0x78], b"\xff" * 4)
        self.assertEqual(volume[0x78:0x88], TINY_VOLUME[0x48:0x58])
        words = [int.from_bytes(volume[i : i + 2], "little") for i in range(0, 0x48, 2)]
        self.assertEqual(sum(words) & 0xFFFF, 0)

    def test_refuses_what_it_cannot_pack(self):
        tiny_file = TINY[TINY.index("[file.Tiny]") :]
        cases = {
            "a second file of the same GUID": TINY + tiny_file.replace("Tiny", "Twin"),
            "unknown section kind": TINY.replace('kind = "depex"', 'kind = "compressed"'),
            "unknown file type": TINY.replace('"driver"', '"peim"'),
            "a section with no file": TINY.replace(', source = "tiny.efi"', ""),
            "a section with two files": TINY.replace('source = "tiny.efi"', 'source = "tiny.efi", built = "tiny.efi"'),
            "a file that is not there": TINY.replace("tiny.efi", "missing.efi"),
            "a name that is not UCS-2": TINY.replace('name = "T"', 'name = "\\U0001F600"'),
            "a GUID that is not one": TINY.replace("00112233-4455", "00112233-4455-"),
            "a block size that is no power of two": TINY.replace("256", "100"),
            "an unknown key": TINY.replace('type = "driver"', 'type = "driver"\nalign = 4096'),
            "sections that are no list": re.sub(r"section = \[.*\]", 'section = "pe32"', TINY),
            "a section that is no table": TINY.replace('{ kind = "depex" }', '"depex"'),
        }
        for case, manifest in cases.items():
            with self.subTest(case):
                self.assertRegex(self.pack(manifest), r"^volume: .*: ")  # a refusal that names the manifest, no crash

    def test_included_files_follow_the_manifests_own(self):
        split = TINY.index("[file.Tiny]")
        manifest = 'include = [{ source = "more.toml" }]\n' + TINY[:split]
        self.assertEqual(self.pack(manifest, {"tiny.efi": b"MZ\x01", "more.toml": TINY[split:].encode()}), TINY_VOLUME)
        twice = self.pack('include = [{ source = "more.toml" }]\n' + TINY, {"tiny.efi": b"", "more.toml": TINY[split:].encode()})
        self.assertIn("listed twice", twice)

    def test_refuses_a_file_too_large_for_its_size_field(self):
        message = self.pack(TINY, {"tiny.efi": bytes(0xFFFFFF)})
        self.assertIn("24-bit", message)


if __name__ == "__main__":
    unittest.main()
