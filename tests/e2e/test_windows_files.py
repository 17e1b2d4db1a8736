# SPDX-License-Identifier: MIT
"""Catalog files as Windows names them, seen through whole runs of the Windows
build under wine: devices, drive letters and backslashes, letter case, the
read-only attribute."""
import os
import subprocess
import unittest

from skymarks_run import (BANNER, COMMAND, COMPLETE, NAME_PROMPT, UNDER_WINE, WORKING, WRITE_ALL, WRITE_FAILURE,
                          FolderTestCase, answers)
SCREEN_AFTER_DIALOG = ("ADD CONSTELLATION TO WHICH NAME FIELD? (1-5) > 1\n"
                       "USE 3-CHAR ABBREVIATIONS OR FULL NAME? (3/F) > F\n"
                       "OVERWRITE ALL NON-BLANK ENTRIES IN NAME1? (Y/N) > Y\n"
                       "WILL OVERWRITE PREVIOUSLY EXISTING VALUES IN NAME1\n" + WORKING + COMPLETE)
SIRIUS = f"{'Sirius':<12}{'':47}{'6.6917':>9} {'-16.5461':>9}\r\n".encode()
CONVERTED = b"CanisMajor  " + SIRIUS[12:]
STALE = b"an older NEW.VNX\r\n"


def windows_path(path):
    """The Windows name wine gives a file of this machine: drive Z: is /."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


@unittest.skipUnless(UNDER_WINE, "the Windows build only: Windows file names")
class WindowsNames(FolderTestCase):
    def test_devices_and_missing_drives_are_no_catalog(self):
        # Each opens as a device, or not at all: never a wait, never a read.
        for typed in ("nul", "NUL", "con", "aux", "com1", "Q:\\nosuch\\mycat"):
            with self.subTest(typed):
                self.write("NEW.VNX", STALE)
                run = self.run_program(answers(typed, *WRITE_ALL), timeout=20)
                self.assertEqual(run.stdout, BANNER + NAME_PROMPT + typed + "\n" + f"UNABLE TO OPEN {typed}.VNX\n")
                self.assertEqual(run.output, STALE)

    def test_folders_drive_letters_and_both_separators(self):
        os.mkdir(os.path.join(self.folder, "Cats"))
        self.write(os.path.join("Cats", "MYCAT.VNX"), SIRIUS)
        cases = ["Cats\\mycat", "cats/mycat", "CATS\\MyCat", ".\\cats\\..\\Cats\\mycat",
                 windows_path(os.path.join(self.folder, "Cats", "mycat")),
                 windows_path(os.path.join(self.folder, "cats", "mycat")).lower(),
                 "Z:Cats\\mycat",  # the drive's current folder: the run's own
                 # The long-path form: its "?" is no wildcard.
                 "\\\\?\\" + windows_path(os.path.join(self.folder, "Cats", "mycat"))]
        for typed in cases:
            with self.subTest(typed):
                if os.path.exists(os.path.join(self.folder, "NEW.VNX")):
                    os.remove(os.path.join(self.folder, "NEW.VNX"))
                run = self.run_program(answers(typed, *WRITE_ALL))
                self.assertEqual(run.stdout, BANNER + NAME_PROMPT + typed + "\n" + SCREEN_AFTER_DIALOG)
                self.assertEqual(run.output, CONVERTED)

    def test_the_catalog_itself_by_any_name_is_not_the_output(self):
        # NEW.VNX stored in lower case, reached through another letter case,
        # a path through another folder, or the full path with its drive.
        os.mkdir(os.path.join(self.folder, "sub"))
        for typed in ("new", "NeW", ".\\new", "sub\\..\\new", windows_path(os.path.join(self.folder, "new"))):
            with self.subTest(typed):
                for name in os.listdir(self.folder):
                    if name.lower() == "new.vnx":
                        os.remove(os.path.join(self.folder, name))
                self.write("new.vnx", SIRIUS)
                run = self.run_program(answers(typed, *WRITE_ALL))
                self.assertEqual(run.stdout, BANNER + NAME_PROMPT + typed + "\n" + WRITE_FAILURE)
                with open(os.path.join(self.folder, "new.vnx"), "rb") as f:
                    self.assertEqual(f.read(), SIRIUS)

    def test_a_read_only_output_is_left_alone(self):
        self.write("MYCAT.VNX", SIRIUS)
        self.write("NEW.VNX", STALE)
        # The attribute as Windows programs set it.
        subprocess.run(COMMAND[:-1] + ["attrib", "+r", "NEW.VNX"], cwd=self.folder, check=True, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        run = self.run_program(answers("mycat", *WRITE_ALL))
        self.assertEqual(run.stdout, BANNER + NAME_PROMPT + "mycat\n" + WRITE_FAILURE)
        self.assertEqual(run.output, STALE)
