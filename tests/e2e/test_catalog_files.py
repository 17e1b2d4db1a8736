# SPDX-License-Identifier: MIT
"""How catalog lines are read and written, seen through whole runs of the program."""
import os
import subprocess
import unittest

from skymarks_run import (BANNER, COMPLETE, KEEP, NAME_PROMPT, UNDER_WINE, WORKING, WRITE_ALL, FolderTestCase,
                          answers, catalog_line, start_program)

MARK = b"\xef\xbb\xbf"  # the UTF-8 byte-order mark


def lf_lines(count):
    """Lines of 100 bytes ended by LF alone, `count` bytes in all (the last
    line shorter), and the NEW.VNX that copies them."""
    lines = [b"p" * 99] * (count // 100)
    if count % 100:
        lines.append(b"q" * (count % 100 - 1))
    return b"".join(line + b"\n" for line in lines), b"".join(line + b"\r\n" for line in lines)

# The fixtures' lines have no blank field 1, so with KEEP every line is copied
# as it was read (cut to 100 characters).
KEEP_SCREEN = ("ADD CONSTELLATION TO WHICH NAME FIELD? (1-5) > 1\n"
               "USE 3-CHAR ABBREVIATIONS OR FULL NAME? (3/F) > F\n"
               "OVERWRITE ALL NON-BLANK ENTRIES IN NAME1? (Y/N) > N\n"
               "OVERWRITE FIELDS BEGINNING WITH A CERTAIN STRING? (Y/N) > N\n"
               "WILL ONLY OVERWRITE BLANK FIELDS IN NAME1\n")


class Copies(FolderTestCase):
    def convert(self, source, name="CAT", typed="CAT"):
        self.write(f"{name}.VNX", source)
        run = self.run_program(answers(typed, *KEEP))
        self.assertEqual(run.stdout, BANNER + NAME_PROMPT + typed + "\n" + KEEP_SCREEN + WORKING + COMPLETE)
        return run.output


class LineRules(Copies):
    def test_lines_as_the_catalog_holds_them(self):
        x100 = b"x" * 99 + b"!"
        cases = [
            ("empty source", b"", b""),
            ("Ctrl-Z first", b"\x1aAB\r\n", b""),
            ("nothing after a Ctrl-Z is read", b"AB\x1aCD\r\n", b"AB\r\n"),
            ("Ctrl-Z after a line end", b"AB\r\x1aCD", b"AB\r\n"),
            ("last line without terminator", b"L1\r\nL2", b"L1\r\nL2\r\n"),
            ("CR, CR LF and CR LF LF", b"a\rb\r\nc\r\n\nd\r", b"a\r\nb\r\nc\r\n\nd\r\n"),
            ("two CRs give an empty line", b"a\r\rb\r\n", b"a\r\n\r\nb\r\n"),
            ("a lone LF in a catalog with a CR is an ordinary character", b"x\ny\r\nz\n", b"x\ny\r\nz\n\r\n"),
            ("tabs, NUL and high bytes copied", b"\t\x00\xff\x84\x7f\r\n", b"\t\x00\xff\x84\x7f\r\n"),
            ("100 characters written whole", x100 + b"\r\n", x100 + b"\r\n"),
            ("101 and more cut to 100", x100 + b"?" + b"z" * 500 + b"\r\n", x100 + b"\r\n"),
            ("a line of 32,750 characters", b"y" * 32750 + b"\r\nlast", b"y" * 100 + b"\r\nlast\r\n"),
            ("a stray LF in the first line of a CR LF catalog", b"ab\ncd\r\nef\r\n", b"ab\ncd\r\nef\r\n"),
        ]
        for what, source, expected in cases:
            with self.subTest(what):
                self.assertEqual(self.convert(source), expected)

    def test_a_line_end_split_across_reads(self):
        # CR and LF on both sides of every likely block boundary.
        for cut in (127, 128, 4095, 4096, 65535, 65536, 131071):
            with self.subTest(cut=cut):
                full = b"q" * 98 + b"\r\n"
                lines = (cut - 50) // 100
                pad = b"p" * (cut - 1 - 100 * lines)  # its CR is byte `cut`, its LF the next
                source = full * lines + pad + b"\r\n" + b"next\r\n"
                self.assertEqual(self.convert(source), full * lines + pad[:100] + b"\r\nnext\r\n")

    def test_many_lines(self):
        lines = [f"line {i:07d} ".encode() * (1 + i % 12) for i in range(20000)]
        source = b"\r\n".join(lines) + b"\r\n"
        self.assertEqual(self.convert(source), b"".join(l[:100] + b"\r\n" for l in lines))

    def test_lower_case_name_opens_the_upper_case_file(self):
        self.assertEqual(self.convert(b"AB\r\n", name="MYCAT", typed="mycat"), b"AB\r\n")

    def test_empty_name_opens_dot_vnx(self):
        self.assertEqual(self.convert(b"AB\r\n", name="", typed=""), b"AB\r\n")

    def test_name_already_ending_in_vnx_gets_a_second_one(self):
        self.assertEqual(self.convert(b"AB\r\n", name="CAT.VNX", typed="cat.vnx"), b"AB\r\n")

    def test_a_pasted_path_opens_the_file_it_names(self):
        # A file dropped on a terminal is pasted as its path, within quotes
        # on many: single ones at a Linux terminal (a blank after them), double
        # ones at a Windows console. The path with its .VNX, in any letter
        # case, opens as it is once NAME.VNX is not found.
        os.mkdir(self.path("My Cats"))
        self.write(os.path.join("My Cats", "m31.vnx"), b"M31\r\n")
        self.write(os.path.join("My Cats", "M33.VNX"), b"M33\r\n")
        path = os.path.join(self.folder, "My Cats")
        cases = [(f"'{path}/M33.VNX' ", b"M33\r\n"), (f'"{path}/M33.VNX"', b"M33\r\n"),
                 (f"'{path}/M33'", b"M33\r\n"), ("My Cats/m31.vnx", b"M31\r\n")]
        if UNDER_WINE:
            windows = "Z:" + path.replace("/", "\\")
            cases += [(f'"{windows}\\M33.VNX"', b"M33\r\n"), (f"{windows}\\m33.vnx", b"M33\r\n")]
        for typed, converted in cases:
            with self.subTest(typed):
                run = self.run_program(answers(typed, *KEEP))
                self.assertEqual(run.stdout, BANNER + NAME_PROMPT + typed + "\n" + KEEP_SCREEN + WORKING + COMPLETE)
                self.assertEqual(run.output, converted)

    def test_directory_part_as_typed(self):
        os.mkdir(os.path.join(self.folder, "cats"))
        self.assertEqual(self.convert(b"AB\r\n", name="cats/MYCAT", typed="cats/mycat"), b"AB\r\n")
        self.assertEqual(self.convert(b"CD\r\n", name="cats/MYCAT", typed="cats/MyCat"), b"CD\r\n")

    def test_names_of_bytes_that_are_not_utf8(self):
        # The typed bytes name the file byte for byte, in the folder's name too.
        self.skip_unless_posix_program("Windows names files in UTF-16: a line of answers that is not UTF-8 is read in the ANSI code page")
        folder = os.fsencode(self.folder)
        os.mkdir(os.path.join(folder, b"d\xe9j\xe0"))
        cases = [
            (b"c\x84t", b"C\x84T.VNX"),
            (b"\xff\xfe", b"\xff\xfe.VNX"),
            (b"d\xe9j\xe0/cat", b"d\xe9j\xe0/CAT.VNX"),
        ]
        for typed, stored in cases:
            with self.subTest(typed):
                with open(os.path.join(folder, stored), "wb") as f:
                    f.write(b"AB\r\n")
                run = self.run_program(answers(typed, *KEEP))
                self.assertEqual(run.stdout, BANNER + NAME_PROMPT + typed.decode("latin-1") + "\n" + KEEP_SCREEN +
                                 WORKING + COMPLETE)
                self.assertEqual(run.output, b"AB\r\n")
                os.remove(os.path.join(folder, stored))

    def test_stale_longer_output_leaves_no_trace(self):
        self.write("NEW.VNX", b"old content\r\n" * 1000)
        self.assertEqual(self.convert(b"AB\r\n"), b"AB\r\n")


class LineEndsAndMark(Copies):
    """LF line ends and the byte-order mark, chosen by a catalog's first
    65,536 bytes (up to a Ctrl-Z) and its first three bytes."""

    def test_lines_ended_by_lf_alone(self):
        window, window_out = lf_lines(65536)
        cases = [
            ("LF alone", b"x\ny\n\nz", b"x\r\ny\r\n\r\nz\r\n"),
            ("lines at 32,750 characters", (b"y" * 32750 + b"\n") * 3, (b"y" * 100 + b"\r\n") * 3),
            ("a Ctrl-Z ends the bytes that choose", b"x\ny\x1a\r\n", b"x\r\ny\r\n"),
            ("a CR after the first 65,536 bytes: CR, CR LF and LF end lines",
             window + b"a\rb\r\nc\nd\n\r\ne", window_out + b"a\r\nb\r\nc\r\nd\r\n\r\ne\r\n"),
            ("an LF after a Ctrl-Z does not count", b"x\x1a\ny\n", b"x\r\n"),
            ("CR LF LF: a line, then a line that begins with LF", b"a\r\n\nb\nc\r\n", b"a\r\n\nb\nc\r\n"),
        ]
        for what, source, expected in cases:
            with self.subTest(what):
                self.assertEqual(self.convert(source), expected)

    def test_a_large_lf_catalog_converts_as_its_cr_lf_twin(self):
        # 30,000 lines, each written: the LF catalog gives the NEW.VNX of the
        # same catalog with CR LF, line for line.
        lines = [catalog_line(f"OBJ {i}", "", f"{(i * 0.0137) % 24:.4f}", f"{(i * 0.011) % 180 - 90:.4f}")
                 for i in range(30000)]
        outputs = {}
        for name, source in (("CR LF", b"".join(lines)), ("LF", b"".join(line[:-2] + b"\n" for line in lines))):
            with self.subTest(name):
                self.write("CAT.VNX", source)
                run = self.run_program(answers("CAT", *WRITE_ALL))
                self.assertTrue(run.stdout.endswith(WORKING + COMPLETE), run.stdout[-300:])
                outputs[name] = run.output
        self.assertEqual(outputs.get("LF"), outputs["CR LF"])
        self.assertEqual(outputs["CR LF"].count(b"\r\n"), 30000)

    def test_the_byte_order_mark(self):
        sirius = catalog_line("", "Sirius", "6.6917", "-16.5461")
        cases = [
            ("before CR LF lines", MARK + sirius * 2, MARK + (b"CanisMajor  " + sirius[12:]) * 2),
            ("before LF lines", MARK + sirius[:-2] + b"\n", MARK + b"CanisMajor  " + sirius[12:]),
            ("alone", MARK, MARK),
            ("before a Ctrl-Z", MARK + b"\x1a" + sirius, MARK),
            ("a second one is bytes of line 1", MARK + MARK + b"\r\n", MARK + MARK + b"\r\n"),
            ("not at the start: bytes of the line", b"x" + MARK + b"\r\n", b"x" + MARK + b"\r\n"),
            ("two bytes of one", MARK[:2] + b"\r\n", MARK[:2] + b"\r\n"),
        ]
        for what, source, expected in cases:
            with self.subTest(what):
                self.write("CAT.VNX", source)
                run = self.run_program(answers("CAT", "1", "F", "N", "N"))
                self.assertTrue(run.stdout.endswith(WORKING + COMPLETE), run.stdout[-300:])
                self.assertEqual(run.output, expected)


    def test_the_options_run_reads_them_as_the_dialog_does(self):
        # From a file, and from standard input (a pipe, whose reads give less
        # than asked) to standard output.
        lines = [catalog_line("", f"OBJ {i}", f"{(i * 0.37) % 24:.4f}", f"{(i * 1.3) % 180 - 90:.4f}")
                 for i in range(3000)]
        lf = b"".join(line[:-2] + b"\n" for line in lines)
        cases = [("LF alone", lf), ("a mark, then LF alone", MARK + lf), ("a mark, then CR LF", MARK + b"".join(lines)),
                 ("a mark alone", MARK)]
        options = ["--field=1", "--write=abbreviation", "--overwrite=blank"]
        for what, source in cases:
            with self.subTest(what):
                self.empty_folder()
                self.write("CAT.VNX", source)
                run = self.run_program(answers("CAT", "1", "3", "N", "N", "N"))
                self.assertTrue(run.stdout.endswith(WORKING + COMPLETE), run.stdout[-300:])
                expected = run.output
                self.assertEqual(expected.startswith(MARK), source.startswith(MARK))
                for arguments, given in ((options + ["CAT.VNX"], b""), (options + ["-"], source)):
                    self.write("NEW.VNX", b"")
                    process = start_program(arguments, cwd=self.folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                            stderr=subprocess.PIPE)
                    out, err = process.communicate(given, timeout=120)
                    self.assertEqual((process.returncode, err), (0, b""), arguments)
                    self.assertEqual(out if given else self.output(), expected, arguments)


class LineTooLong(FolderTestCase):
    def test_read_fails_past_32750_characters(self):
        window, _ = lf_lines(65536)
        for what, source, written in [
                ("CR-ended", b"ok\r\n" + b"y" * 32751 + b"\r\nnever\r\n", b"ok\r\n"),
                ("LF alone after a CR", b"ok\r" + b"y\n" * 16376, b"ok\r\n"),
                ("LF alone up to a CR in byte 65,536: one line", window[:-1] + b"\r" + b"x\n", b""),
                ("ended by LF", b"ok\n" + b"y" * 32751 + b"\nnever\n", b"ok\r\n"),
                ("after a byte-order mark", MARK + b"ok\r\n" + b"y" * 32751 + b"\r\n", MARK + b"ok\r\n")]:
            with self.subTest(what):
                self.write("CAT.VNX", source)
                run = self.run_program(answers("cat", *KEEP))
                self.assertEqual(run.stdout, BANNER + NAME_PROMPT + "cat\n" + KEEP_SCREEN + WORKING +
                                 "ERROR READING cat.VNX\n")
                self.assertEqual(run.output, written)


if __name__ == "__main__":
    unittest.main()
