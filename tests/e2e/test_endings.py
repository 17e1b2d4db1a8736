"""Every way a run can end: what it prints, what it leaves in NEW.VNX, exit status 0."""
import os
import resource
import unittest

from skymarks_run import (BANNER, COMPLETE, NAME_PROMPT, WORKING, WRITE_FAILURE, ProgramTestCase,
                          answers_for, dialog_screen, not_under_wine)



def catalog_line(field1, field2, ra, dec):
    """Fields 1 and 2, RA hours in columns 60-68, Dec degrees in 70-78."""
    return f"{field1:<12}{field2:<12}{'':35}{ra:>9} {dec:>9}\r\n".encode()


SIRIUS = catalog_line("Sirius", "HD 48915", "6.6917", "-16.5461")
VEGA = catalog_line("Vega", "HD 172167", "18.5961", "38.7311")
CATALOG = SIRIUS + VEGA
WRITE_ALL = ("1", "F", "Y")
CONVERTED = catalog_line("CanisMajor", "HD 48915", "6.6917", "-16.5461") + catalog_line("Lyra", "HD 172167", "18.5961", "38.7311")
NOBODY = 65534


def as_nobody():
    os.setgroups([])
    os.setgid(NOBODY)
    os.setuid(NOBODY)


class Completion(ProgramTestCase):
    def test_whole_run(self):
        self.write("MYCAT.VNX", CATALOG)
        run = self.run_with(answers_for("mycat", *WRITE_ALL))
        self.assertEqual(run.stdout, BANNER + NAME_PROMPT + "mycat\n" + dialog_screen("1", "F") + WORKING + COMPLETE)
        self.assertEqual(run.output, CONVERTED)

    def test_empty_catalog_runs_the_whole_dialog(self):
        self.write("EMPTY.VNX", b"")
        run = self.run_with(answers_for("empty", *WRITE_ALL))
        self.assertEqual(run.stdout, BANNER + NAME_PROMPT + "empty\n" + dialog_screen("1", "F") + WORKING + COMPLETE)
        self.assertEqual(run.output, b"")


class OpenFailure(ProgramTestCase):
    def expect_open_failure(self, typed, shown=None):
        self.write("NEW.VNX", b"keep me\r\n")
        run = self.run_with(answers_for(typed, *WRITE_ALL))
        self.assertEqual(run.stdout, BANNER + NAME_PROMPT + typed + "\n" + f"UNABLE TO OPEN {shown or typed}.VNX\n")
        self.assertEqual(run.output, b"keep me\r\n")

    def test_missing_catalog(self):
        self.expect_open_failure("mycat")

    def test_missing_catalog_leaves_no_output(self):
        run = self.run_with(answers_for("mycat", *WRITE_ALL))
        self.assertIn("UNABLE TO OPEN mycat.VNX\n", run.stdout)
        self.assertIsNone(run.output)

    def test_catalog_that_is_a_directory(self):
        os.mkdir(os.path.join(self.folder, "MYCAT.VNX"))
        self.expect_open_failure("mycat")

    def test_catalog_that_is_a_fifo(self):
        os.mkfifo(os.path.join(self.folder, "PIPE.VNX"))
        self.expect_open_failure("pipe")

    def test_names_with_wildcards_are_never_opened(self):
        self.write("A.VNX", CATALOG)
        self.write("*.VNX", CATALOG)
        for typed in ("*", "?", "a*", "A?"):
            with self.subTest(typed):
                self.expect_open_failure(typed)

    def test_name_holding_a_nul_is_never_opened(self):
        self.write("A.VNX", CATALOG)
        self.write("NEW.VNX", b"keep me\r\n")
        run = self.run_with(b"A\x00B\n1\nF\nY\n")
        self.assertEqual(run.stdout, BANNER + NAME_PROMPT + "A\x00B\nUNABLE TO OPEN A\x00B.VNX\n")
        self.assertEqual(run.output, b"keep me\r\n")

    @not_under_wine("runs as another user")
    def test_unreadable_catalog(self):
        os.chmod(self.folder, 0o777)
        self.write("MYCAT.VNX", CATALOG, mode=0o200)
        run = self.run_with(answers_for("mycat", *WRITE_ALL), preexec_fn=as_nobody)
        self.assertEqual(run.stdout, BANNER + NAME_PROMPT + "mycat\nUNABLE TO OPEN mycat.VNX\n")
        self.assertIsNone(run.output)


class WriteFailure(ProgramTestCase):
    def test_output_that_is_a_directory(self):
        self.write("MYCAT.VNX", CATALOG)
        os.mkdir(os.path.join(self.folder, "NEW.VNX"))
        run = self.run_with(answers_for("mycat", *WRITE_ALL))
        # Right after the catalog name: the dialog is never started.
        self.assertEqual(run.stdout, BANNER + NAME_PROMPT + "mycat\n" + WRITE_FAILURE)
        self.assertTrue(os.path.isdir(os.path.join(self.folder, "NEW.VNX")))

    @not_under_wine("runs as another user")
    def test_read_only_output(self):
        os.chmod(self.folder, 0o777)
        self.write("MYCAT.VNX", CATALOG, mode=0o644)
        self.write("NEW.VNX", b"old\r\n", mode=0o444)
        run = self.run_with(answers_for("mycat", *WRITE_ALL), preexec_fn=as_nobody)
        self.assertEqual(run.stdout, BANNER + NAME_PROMPT + "mycat\n" + WRITE_FAILURE)
        self.assertEqual(run.output, b"old\r\n")

    def test_output_that_is_the_catalog_itself(self):
        # Emptying NEW.VNX would destroy the catalog being read: refused.
        cases = {
            "the name NEW": lambda: self.write("NEW.VNX", CATALOG),
            "a hard link": lambda: os.link(self.write("LINKED.VNX", CATALOG), os.path.join(self.folder, "NEW.VNX")),
            "a symbolic link": lambda: os.symlink("LINKED.VNX", os.path.join(self.folder, "NEW.VNX")),
        }
        for what, make in cases.items():
            with self.subTest(what):
                for name in ("NEW.VNX", "LINKED.VNX"):
                    if os.path.lexists(os.path.join(self.folder, name)):
                        os.remove(os.path.join(self.folder, name))
                if what == "a symbolic link":
                    self.write("LINKED.VNX", CATALOG)
                make()
                typed = "new" if what == "the name NEW" else "linked"
                run = self.run_with(answers_for(typed, *WRITE_ALL))
                self.assertEqual(run.stdout, BANNER + NAME_PROMPT + typed + "\n" + WRITE_FAILURE)
                self.assertEqual(run.output, CATALOG)

    def test_field_answer_too_large_for_32_bits(self):
        self.write("MYCAT.VNX", CATALOG)
        self.write("NEW.VNX", b"old\r\n")
        run = self.run_with(answers_for("mycat", "1E39", "F", "Y"))
        self.assertEqual(run.stdout, BANNER + NAME_PROMPT + "mycat\n"
                         "ADD CONSTELLATION TO WHICH NAME FIELD? (1-5) > 1E39\n" + WRITE_FAILURE)
        self.assertEqual(run.output, b"")

    def test_position_too_large_for_32_bits(self):
        huge = catalog_line("", "Huge", "1E39", "0.0000")
        self.write("MYCAT.VNX", SIRIUS + huge + VEGA)
        run = self.run_with(answers_for("mycat", *WRITE_ALL))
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
                    run = self.run_with(answers_for("mycat", *WRITE_ALL))
                    self.assertEqual(run.stdout, BANNER + NAME_PROMPT + "mycat\n" + dialog_screen("1", "F") + WORKING + message)
                    self.assertEqual(run.output, b"".join(converted[:at]))

    @not_under_wine("file-size limits")
    def test_disk_full_during_the_loop(self):
        lines = [catalog_line("", f"Star {i:05d}", "6.6917", "-16.5461") for i in range(200)]
        expected = b"".join(b"CanisMajor  " + line[12:] for line in lines)
        self.write("MYCAT.VNX", b"".join(lines))
        for limit in (1, 79, 80, 81, 160, 5000, len(expected) - 1):
            with self.subTest(limit=limit):
                def limited():
                    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
                run = self.run_with(answers_for("mycat", *WRITE_ALL), preexec_fn=limited)
                self.assertEqual(run.stdout, BANNER + NAME_PROMPT + "mycat\n" + dialog_screen("1", "F") + WORKING + WRITE_FAILURE)
                # The lines written so far stay; the last may be cut.
                self.assertEqual(run.output, expected[:limit])


class EndOfInput(ProgramTestCase):
    def test_before_the_catalog_name(self):
        self.write("MYCAT.VNX", CATALOG)
        run = self.run_with("")
        self.assertEqual(run.stdout, BANNER + NAME_PROMPT + "\nError 24\n")
        self.assertIsNone(run.output)

    def test_in_the_dialog(self):
        self.write("MYCAT.VNX", CATALOG)
        whole = ["mycat", "1", "3", "N", "N", "Y", "X"]
        for given in range(1, len(whole)):
            with self.subTest(given=given):
                self.write("NEW.VNX", b"old\r\n")
                run = self.run_with(answers_for(*whole[:given]))
                self.assertTrue(run.stdout.endswith("> \n" + WRITE_FAILURE), run.stdout)
                self.assertEqual(run.output, b"")


if __name__ == "__main__":
    unittest.main()
