# SPDX-License-Identifier: MIT
"""How a run ends for what it finds: the catalog converted, a catalog that
cannot be opened, a NEW.VNX that cannot be written, a line that cannot be
converted or read. Each ending's whole screen, what it leaves in NEW.VNX,
exit status 0. (Faults from outside, such as a disk that fills up or answers
that stop, are in test_faults.)"""
import os
import unittest

from skymarks_run import (BANNER, COMPLETE, FIELD_PROMPT, NAME_PROMPT, WORKING, WRITE_ALL, WRITE_FAILURE,
                          FolderTestCase, answers, catalog_line, dialog_screen)

SIRIUS = catalog_line("Sirius", "HD 48915", "6.6917", "-16.5461")
VEGA = catalog_line("Vega", "HD 172167", "18.5961", "38.7311")
CATALOG = SIRIUS + VEGA
CONVERTED = catalog_line("CanisMajor", "HD 48915", "6.6917", "-16.5461") + catalog_line("Lyra", "HD 172167", "18.5961", "38.7311")
STALE = b"an older NEW.VNX\r\n"
MODES = "file modes that count"
FIFOS = "FIFOs"


class EndingTestCase(FolderTestCase):
    def meet(self, needs):
        """The preexec step for a table case that `needs` MODES or FIFOS;
        skips the case where that cannot be had."""
        if needs == MODES:
            return self.unprivileged()
        if needs == FIFOS:
            self.skip_unless_posix_program("FIFOs")
        return None


class Completion(FolderTestCase):
    def test_whole_run(self):
        self.write("MYCAT.VNX", CATALOG)
        run = self.run_program(answers("mycat", *WRITE_ALL))
        self.assertEqual(run.stdout, BANNER + NAME_PROMPT + "mycat\n" + dialog_screen("1", "F") + WORKING + COMPLETE)
        self.assertEqual(run.output, CONVERTED)

    def test_an_item_ending_in_column_80_stays_on_its_row_through_a_pipe(self):
        # The output is no terminal, so the screen is 80 columns wide: the
        # prefix, printed after the 36 characters before it, ends in column 80.
        prefix = "P" * 44
        self.write("MYCAT.VNX", CATALOG)
        run = self.run_program(answers("mycat", "1", "F", "N", "Y", prefix))
        self.assertEqual(run.stdout, BANNER + NAME_PROMPT + "mycat\n" + FIELD_PROMPT + "1\n"
                         "USE 3-CHAR ABBREVIATIONS OR FULL NAME? (3/F) > F\n"
                         "OVERWRITE ALL NON-BLANK ENTRIES IN NAME1? (Y/N) > N\n"
                         "OVERWRITE FIELDS BEGINNING WITH A CERTAIN STRING? (Y/N) > Y\n"
                         f"ENTER THAT STRING (Be Exact with Case, Spaces) > {prefix}\n"
                         f"WILL OVERWRITE FIELDS BEGINING WITH {prefix}\n" + WORKING + COMPLETE)
        self.assertEqual(len(f"WILL OVERWRITE FIELDS BEGINING WITH {prefix}"), 80)

    def test_empty_catalog_runs_the_whole_dialog(self):
        self.write("EMPTY.VNX", b"")
        run = self.run_program(answers("empty", *WRITE_ALL))
        self.assertEqual(run.stdout, BANNER + NAME_PROMPT + "empty\n" + dialog_screen("1", "F") + WORKING + COMPLETE)
        self.assertEqual(run.output, b"")


class OpenFailure(EndingTestCase):
    """The open-failure message right after the name, no question asked,
    NEW.VNX untouched, and never a wait."""

    def expect_open_failure(self, typed, preexec_fn=None):
        run = self.run_program(answers(typed, *WRITE_ALL), preexec_fn=preexec_fn)
        shown = typed.decode("latin-1") if isinstance(typed, bytes) else typed
        self.assertEqual(run.stdout, BANNER + NAME_PROMPT + shown + "\n" + f"UNABLE TO OPEN {shown}.VNX\n")
        return run

    def test_sources_that_cannot_be_opened(self):
        def writer_held_fifo():
            os.mkfifo(self.path("MYCAT.VNX"))
            reader = os.open(self.path("MYCAT.VNX"), os.O_RDONLY | os.O_NONBLOCK)
            writer = os.open(self.path("MYCAT.VNX"), os.O_WRONLY)
            os.write(writer, CATALOG)
            self.addCleanup(os.close, reader)
            self.addCleanup(os.close, writer)

        # What stands at MYCAT.VNX; what the case needs (MODES, FIFOS or nothing).
        cases = {
            "no such file": (lambda: None, None),
            "a folder": (lambda: os.mkdir(self.path("MYCAT.VNX")), None),
            "a FIFO": (lambda: os.mkfifo(self.path("MYCAT.VNX")), FIFOS),
            "a FIFO with a writer": (writer_held_fifo, FIFOS),
            "unreadable": (lambda: self.write("MYCAT.VNX", CATALOG, mode=0o200), MODES),
            "/dev/zero": (lambda: os.symlink("/dev/zero", self.path("MYCAT.VNX")), None),
            "a link to nowhere": (lambda: os.symlink("NOWHERE.VNX", self.path("MYCAT.VNX")), None),
            "a link to itself": (lambda: os.symlink("MYCAT.VNX", self.path("MYCAT.VNX")), None),
        }
        for what, (make, needs) in cases.items():
            with self.subTest(what):
                preexec_fn = self.meet(needs)
                self.empty_folder()
                self.give_to_nobody()
                self.write("NEW.VNX", STALE, mode=0o666)
                make()
                run = self.expect_open_failure("mycat", preexec_fn=preexec_fn)
                self.assertEqual(run.output, STALE)

    def test_missing_catalog_leaves_no_output(self):
        run = self.expect_open_failure("mycat")
        self.assertIsNone(run.output)

    def test_names_with_wildcards_are_never_opened(self):
        self.write("A.VNX", CATALOG)
        self.write("*.VNX", CATALOG)
        self.write("NEW.VNX", STALE)
        for typed in ("*", "?", "a*", "A?"):
            with self.subTest(typed):
                self.assertEqual(self.expect_open_failure(typed).output, STALE)

    def test_names_holding_a_nul_are_never_opened(self):
        # No file name holds a NUL: nothing is opened, neither the part before
        # the NUL nor it with .VNX.
        self.write("A.VNX", CATALOG)
        self.write("MYCAT", CATALOG)
        self.write("MYCAT.VNX", CATALOG)
        self.write("NEW.VNX", STALE)
        for typed in (b"A\x00B", b"mycat\x00", b"mycat\x00.VNX", b"\x00"):
            with self.subTest(typed=typed):
                self.assertEqual(self.expect_open_failure(typed).output, STALE)


class WriteFailure(EndingTestCase):
    def test_outputs_that_cannot_be_written(self):
        # NEW.VNX cannot be opened for writing: the write-failure message right
        # after the catalog name, the dialog never started, and whatever
        # stands there is left alone.
        def folder():
            os.mkdir(self.path("NEW.VNX"))
            return lambda: self.assertTrue(os.path.isdir(self.path("NEW.VNX")))

        def read_only():
            self.write("NEW.VNX", STALE, mode=0o444)
            return lambda: self.assertEqual(self.output(), STALE)

        def folder_read_only():
            os.chmod(self.folder, 0o555)
            return lambda: self.assertFalse(os.path.lexists(self.path("NEW.VNX")))

        def fifo():
            os.mkfifo(self.path("NEW.VNX"))
            return lambda: self.assertTrue(os.path.exists(self.path("NEW.VNX")))

        def fifo_with_a_reader():
            os.mkfifo(self.path("NEW.VNX"))
            reader = os.open(self.path("NEW.VNX"), os.O_RDONLY | os.O_NONBLOCK)
            self.addCleanup(os.close, reader)
            return lambda: self.assertEqual(os.read(reader, 100), b"")  # nothing was written

        def device(name):
            def make():
                os.symlink(name, self.path("NEW.VNX"))
                return lambda: self.assertEqual(os.readlink(self.path("NEW.VNX")), name)
            return make

        def dangling_link():
            os.symlink("no such folder/NEW.VNX", self.path("NEW.VNX"))
            return lambda: self.assertFalse(os.path.exists(self.path("no such folder")))

        # What stands at NEW.VNX; what the case needs (MODES, FIFOS or nothing).
        cases = {
            "a folder": (folder, None),
            "read-only file": (read_only, MODES),
            # Whoever runs it, root too: a mode that lets no one write is a refusal.
            "read-only file, for the user who runs the tests": (read_only, None),
            "read-only folder": (folder_read_only, MODES),
            "a FIFO": (fifo, FIFOS),
            "a FIFO with a reader": (fifo_with_a_reader, FIFOS),
            "/dev/full": (device("/dev/full"), None),
            "/dev/null": (device("/dev/null"), None),
            "a link into a missing folder": (dangling_link, None),
        }
        for what, (make, needs) in cases.items():
            with self.subTest(what):
                preexec_fn = self.meet(needs)
                self.empty_folder()
                self.write("MYCAT.VNX", CATALOG, mode=0o644)
                self.give_to_nobody()
                check = make()
                run = self.run_program(answers("mycat", *WRITE_ALL), preexec_fn=preexec_fn)
                self.assertEqual(run.stdout, BANNER + NAME_PROMPT + "mycat\n" + WRITE_FAILURE)
                check()

    def test_output_that_is_the_catalog_itself(self):
        # Emptying NEW.VNX would destroy the catalog being read: refused.
        cases = {
            "the name NEW": lambda: self.write("NEW.VNX", CATALOG),
            "a hard link": lambda: os.link(self.write("LINKED.VNX", CATALOG), self.path("NEW.VNX")),
            "a symbolic link": lambda: os.symlink("LINKED.VNX", self.path("NEW.VNX")),
        }
        for what, make in cases.items():
            with self.subTest(what):
                self.empty_folder()
                if what == "a symbolic link":
                    self.write("LINKED.VNX", CATALOG)
                make()
                typed = "new" if what == "the name NEW" else "linked"
                run = self.run_program(answers(typed, *WRITE_ALL))
                self.assertEqual(run.stdout, BANNER + NAME_PROMPT + typed + "\n" + WRITE_FAILURE)
                self.assertEqual(run.output, CATALOG)

    def test_field_answer_too_large_for_32_bits(self):
        self.write("MYCAT.VNX", CATALOG)
        self.write("NEW.VNX", STALE)
        run = self.run_program(answers("mycat", "1E39", "F", "Y"))
        self.assertEqual(run.stdout, BANNER + NAME_PROMPT + "mycat\n" + FIELD_PROMPT + "1E39\n" + WRITE_FAILURE)
        self.assertEqual(run.output, b"")

    def test_position_too_large_for_32_bits(self):
        huge = catalog_line("", "Huge", "1E39", "0.0000")
        self.write("MYCAT.VNX", SIRIUS + huge + VEGA)
        run = self.run_program(answers("mycat", *WRITE_ALL))
        self.assertEqual(run.stdout, BANNER + NAME_PROMPT + "mycat\n" + dialog_screen("1", "F") + WORKING + WRITE_FAILURE)
        self.assertEqual(run.output, CONVERTED.splitlines(keepends=True)[0])

    def test_failing_line_anywhere_in_the_catalog(self):
        # Whatever line fails, NEW.VNX holds exactly the lines before it, and
        # the message is the one of the step that failed.
        good = [catalog_line("", f"Star {i:05d}", "6.6917", "-16.5461") for i in range(150)]
        converted = [b"CanisMajor  " + line[12:] for line in good]
        failures = {
            "position too large": (catalog_line("", "Huge", "1E39", "0.0000"), WRITE_FAILURE),
            "line too long": (b"x" * 32751 + b"\r\n", "ERROR READING mycat.VNX\n"),
        }
        for what, (bad, message) in failures.items():
            for at in (0, 1, 31, 32, 33, 63, 64, 65, 149):
                with self.subTest(what, at=at):
                    self.write("MYCAT.VNX", b"".join(good[:at]) + bad + b"".join(good[at:]))
                    run = self.run_program(answers("mycat", *WRITE_ALL))
                    self.assertEqual(run.stdout, BANNER + NAME_PROMPT + "mycat\n" + dialog_screen("1", "F") + WORKING + message)
                    self.assertEqual(run.output, b"".join(converted[:at]))


if __name__ == "__main__":
    unittest.main()
