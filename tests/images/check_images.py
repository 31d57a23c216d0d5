"""Reads the firmware images as the firmware's image loader would, with a PE reader of its own, and checks what the
loader relies on: the format and machine, the subsystem, relocations, no imports, and the driver's string package."""

import argparse
import sys
import unittest

import pefile

PE32_PLUS = 0x20B
SUBSYSTEM_APPLICATION = 10
SUBSYSTEM_BOOT_SERVICE_DRIVER = 11
# A board's flash has room for a few megabytes of drivers in all; this one must leave most of it to the others.
DRIVER_SIZE_LIMIT = 4 * 1024 * 1024

paths = argparse.Namespace()


def directory(image, name):
    return image.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY[name]]


class LoadableImage:
    """What every image must be for the firmware to load and start it. Subclasses name the file and the subsystem."""

    path = None
    subsystem = None

    @classmethod
    def setUpClass(cls):
        with open(cls.path(), "rb") as file:
            cls.bytes = file.read()
        cls.image = pefile.PE(data=cls.bytes)

    def test_is_a_pe32_plus_image_for_x64(self):
        self.assertEqual(self.image.OPTIONAL_HEADER.Magic, PE32_PLUS)
        self.assertEqual(self.image.FILE_HEADER.Machine, pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"])

    def test_has_its_subsystem(self):
        self.assertEqual(self.image.OPTIONAL_HEADER.Subsystem, self.subsystem)

    def test_imports_nothing(self):
        # The firmware resolves no imports: a function taken from a DLL would be called through a null pointer.
        for name in ("IMAGE_DIRECTORY_ENTRY_IMPORT", "IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT", "IMAGE_DIRECTORY_ENTRY_IAT"):
            with self.subTest(name):
                entry = directory(self.image, name)
                self.assertEqual((entry.VirtualAddress, entry.Size), (0, 0))

    def test_can_be_relocated(self):
        # The firmware loads the image wherever the pool has room, far from the address it was linked for.
        self.assertGreater(directory(self.image, "IMAGE_DIRECTORY_ENTRY_BASERELOC").Size, 0)
        self.assertFalse(self.image.FILE_HEADER.IMAGE_FILE_RELOCS_STRIPPED)
        self.image.parse_data_directories([pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]])
        self.assertTrue(any(block.entries for block in self.image.DIRECTORY_ENTRY_BASERELOC))

    def test_enters_in_its_code(self):
        entry = self.image.OPTIONAL_HEADER.AddressOfEntryPoint
        section = self.image.get_section_by_rva(entry)
        self.assertIsNotNone(section)
        self.assertTrue(section.IMAGE_SCN_MEM_EXECUTE, section.Name)


class DriverImage(LoadableImage, unittest.TestCase):
    path = staticmethod(lambda: paths.driver)
    subsystem = SUBSYSTEM_BOOT_SERVICE_DRIVER

    def test_carries_the_string_package_as_its_hii_resource(self):
        with open(paths.strings, "rb") as file:
            package_list = file.read()
        self.image.parse_data_directories([pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
        types = [entry for entry in self.image.DIRECTORY_ENTRY_RESOURCE.entries if str(entry.name) == "HII"]
        self.assertEqual(len(types), 1)
        resources = [language for name in types[0].directory.entries for language in name.directory.entries]
        self.assertEqual(len(resources), 1)
        data = resources[0].data.struct
        self.assertEqual(self.image.get_data(data.OffsetToData, data.Size), package_list)

    def test_stays_small_enough_for_a_boards_flash(self):
        self.assertLess(len(self.bytes), DRIVER_SIZE_LIMIT)


class BoardImage(LoadableImage, unittest.TestCase):
    path = staticmethod(lambda: paths.board)
    subsystem = SUBSYSTEM_APPLICATION

    def test_carries_the_volume(self):
        with open(paths.volume, "rb") as file:
            self.assertIn(file.read(), self.bytes)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--strings", required=True, help="the string package that the driver must carry")
    parser.add_argument("--board")
    parser.add_argument("--volume", help="the firmware volume that the board must carry")
    parser.parse_args(namespace=paths)
    loader = unittest.TestLoader()
    suite = loader.loadTestsFromTestCase(DriverImage)
    if paths.board:
        suite.addTests(loader.loadTestsFromTestCase(BoardImage))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
