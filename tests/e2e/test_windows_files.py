# SPDX-License-Identifier: MIT
"""Catalog files as Windows names them, seen through whole runs of the Windows
build under wine: devices, drive letters and backslashes, letter case, the
read-only attribute, names beyond ASCII from answers in UTF-8 and in the ANSI
code page, and a catalog dropped on the program."""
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
# The ANSI code page of wine's runs here: their locale is C.UTF-8 (see
# start_program), for which wine takes the code pages of the United States.
ANSI = "cp1252"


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


@unittest.skipUnless(UNDER_WINE, "the Windows build only: its code pages")
class NamesBeyondAscii(FolderTestCase):
    def test_a_name_opens_from_answers_in_utf8_or_in_ansi(self):
        # Notepad saves UTF-8 (with or without its mark) or "ANSI": a line of
        # answers that is UTF-8 is read as UTF-8, any other in the ANSI code
        # page. Either way the name opens the file of that name, and the
        # transcript holds it in UTF-8.
        self.write("CAT\u00e9\u20ac.VNX", SIRIUS)
        typed = "cat\u00e9\u20ac"
        for encoding, mark in (("utf-8", b""), ("utf-8", b"\xef\xbb\xbf"), (ANSI, b"")):
            with self.subTest(encoding=encoding, mark=mark):
                if os.path.exists(self.path("NEW.VNX")):
                    os.remove(self.path("NEW.VNX"))
                run = self.run_program(mark + answers(typed.encode(encoding), *WRITE_ALL))
                self.assertEqual(run.stdout.encode("latin-1"),
                                 (BANNER + NAME_PROMPT + typed + "\n" + SCREEN_AFTER_DIALOG).encode())
                self.assertEqual(run.output, CONVERTED)

    def test_a_text_that_fields_begin_with_is_compared_in_the_ansi_code_page(self):
        # The catalog's text is single-byte, in the ANSI code page: a text
        # typed in UTF-8 or in ANSI meets the same bytes. A character the code
        # page lacks is compared as "?", and the line that confirms the text
        # shows it so.
        fields = ["\u00e9\u20acSirius", "Sirius", "?xSirius"]
        lines = [f"{field:<12}{'':47}{'6.6917':>9} {'-16.5461':>9}".encode(ANSI) for field in fields]
        rewritten = b"CanisMajor  " + lines[0][12:]
        self.write("MYCAT.VNX", b"".join(line + b"\r\n" for line in lines))
        cases = [("\u00e9\u20ac", "utf-8", "\u00e9\u20ac", 0), ("\u00e9\u20ac", ANSI, "\u00e9\u20ac", 0),
                 ("\u0436x", "utf-8", "?x", 2)]
        for prefix, encoding, shown, line in cases:
            with self.subTest(prefix=prefix, encoding=encoding):
                run = self.run_program(answers("mycat", "1", "F", "N", "Y", prefix.encode(encoding)))
                self.assertTrue(run.stdout.encode("latin-1").endswith(
                    (f"WILL OVERWRITE FIELDS BEGINING WITH {shown}\n" + WORKING + COMPLETE).encode()), run.stdout)
                expected = list(lines)
                expected[line] = b"CanisMajor  " + lines[line][12:]
                self.assertEqual(run.output, b"".join(line + b"\r\n" for line in expected))

    def test_a_catalog_dropped_on_the_program_is_converted_beside_it(self):
        # Explorer starts the program with the dropped file's full path as its
        # one argument, in the user's home folder: NEW.VNX goes beside the
        # catalog, whatever the path holds (blanks, letters beyond ASCII).
        os.mkdir(self.path("My Cats \u00e9"))
        os.mkdir(self.path("home"))
        self.write(os.path.join("My Cats \u00e9", "M31\u20ac.VNX"), SIRIUS)
        dropped = windows_path(self.path(os.path.join("My Cats \u00e9", "M31\u20ac.VNX")))
        run = self.run_program(answers(*WRITE_ALL), cwd=self.path("home"), arguments=[dropped])
        self.assertEqual(run.stdout.encode("latin-1"),
                         (BANNER + NAME_PROMPT + dropped + "\n" + SCREEN_AFTER_DIALOG).encode())
        self.assertEqual(os.listdir(self.path("home")), [])
        with open(self.path(os.path.join("My Cats \u00e9", "NEW.VNX")), "rb") as f:
            self.assertEqual(f.read(), CONVERTED)
