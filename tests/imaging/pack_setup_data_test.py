"""The setup-data packer, read back against a blob written out by hand."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

PACKER = Path(__file__).resolve().parents[2] / "imaging" / "pack_setup_data.py"

SOURCE = """
[setup]
form-set = "00112233-4455-6677-8899-AABBCCDDEEFF"

[[variable]]
name = "Ab"
guid = "10112233-4455-6677-8899-AABBCCDDEEFF"
size = 2
varstore-id = 0x17
flags = ["read-only"]

[[special-control]]
guid = "20112233-4455-6677-8899-AABBCCDDEEFF"
kind = "language-list"
flags = ["by-kind"]
paths = ["a", "b"]

[[form-set]]
guid = "30112233-4455-6677-8899-AABBCCDDEEFF"
class = 1
subclass = 2
"""


def guid(first):
    """The bytes of the GUID first112233-4455-6677-8899-AABBCCDDEEFF, whose first fields are little-endian."""
    return "332211" + first + "5544" "7766" "8899aabbccddeeff"


def text_field(text):
    return text.encode("utf-16-le").hex().ljust(160, "0")


# fmt: off
BLOB = bytes.fromhex(
    "00" * 20 + guid("00") +            # not read; the static pages' form set
    "00000000" "48000000" "48000000"    # not read; configuration block and page list at 72
    "50000000" "50000000"               # control area and variable list at 80
    "d8000000" "d8000000" "48010000"    # no package checks, so the special controls at 216; form sets at 328
    "00000000"                          # padding, then the page list: no pages
    "00000000" "00000000"               # the empty control area, then padding
    "01000000" "08000000"               # the variable list: one record, 8 bytes from the list's start
    + guid("10") + text_field("Ab") +
    "00000000" "17000000" "02100000"    # attributes until first read, varstore id, read-only EFI varstore
    "00000000" "0000000000000000"       # not read, no HII handle
    "0200" "000000000000"               # size
    "01000000" "08000000"               # the special controls: one record
    + guid("20") + text_field("a|b") +
    "01000000" "05000000"               # the action is given by the kind: the language list
    "01000000" "08000000"               # the form sets: one record
    + guid("30") + "0100" "0200"        # class and subclass
)
# fmt: on


class PackSetupData(unittest.TestCase):
    def pack(self, source):
        """The blob, or the message of a packer that refused."""
        with tempfile.TemporaryDirectory() as folder:
            folder = Path(folder)
            (folder / "setup.toml").write_text(source)
            output = folder / "out" / "setup-data.bin"
            packer = subprocess.run([sys.executable, PACKER, folder / "setup.toml", output], capture_output=True,
                                    text=True)
            if packer.returncode != 0:
                return packer.stderr
            return output.read_bytes()

    def test_blob_matches_the_one_written_by_hand(self):
        self.assertEqual(self.pack(SOURCE).hex(), BLOB.hex())

    def test_sources_that_the_engine_could_not_use_are_refused(self):
        cases = {
            "no variable": ('[setup]\nform-set = "00112233-4455-6677-8899-AABBCCDDEEFF"\n', "at least one variable"),
            "a name too long": (SOURCE.replace('"Ab"', '"' + "x" * 40 + '"'), "does not fit"),
            "no size": (SOURCE.replace("size = 2", ""), "needs a size"),
            "a bad GUID": (SOURCE.replace('"30112233-', '"3011223-'), "is not a GUID"),
            "an unknown kind": (SOURCE.replace('"language-list"', '"launch"'), "unknown kind"),
            "access without its bits": (SOURCE + "[[access]]\nquestion = 5\n", "needs a question id and bits"),
        }
        for name, (source, message) in cases.items():
            with self.subTest(name):
                self.assertIn(message, self.pack(source))


if __name__ == "__main__":
    unittest.main()
