# SPDX-License-Identifier: MIT
"""The command line: --version and --help print and end without touching a
file, wherever they stand; an argument the program does not understand is a
usage error (status 2) that reads no answer and touches no file."""
import os
import subprocess
import unittest

from skymarks_run import (BANNER, COMPLETE, NAME_PROMPT, PROGRAM, UNDER_WINE, WORKING, WRITE_ALL, FolderTestCase, answers,
                          catalog_line, dialog_screen, project_version, skip_unless_posix_program, start_program)

CATALOG = catalog_line("Sirius", "HD 48915", "6.6917", "-16.5461")
EQUINOX_PROBLEM = "takes J2000, B1950, B1875, Jyyyy.y, Byyyy.y or a year from 1000 to 3000"
CONVERTED = catalog_line("CanisMajor", "HD 48915", "6.6917", "-16.5461")


class Options(FolderTestCase):
    def folder_state(self):
        """Every name in the folder with its bytes and its modification time."""
        state = {}
        for name in sorted(os.listdir(self.folder)):
            with open(self.path(name), "rb") as f:
                state[name] = (f.read(), os.stat(self.path(name)).st_mtime_ns)
        return state

    def test_version_and_help_print_and_touch_nothing(self):
        version = f"skymarks {project_version()}\n"
        # Arguments; what the output must be or hold.
        cases = [
            (["--version"], lambda out: self.assertEqual(out, version)),
            (["--version", "--help", "MYCAT"], lambda out: self.assertEqual(out, version)),
            (["--help"], self.check_help),
            (["-h"], self.check_help),
            (["--help", "--version"], self.check_help),
            (["MYCAT", "--field=9", "--bogus", "--help"], self.check_help),
        ]
        if UNDER_WINE:
            # The help as Windows programs give it.
            cases += [(["/?"], self.check_help), (["MYCAT", "/?"], self.check_help)]
        for stale in (None, b"an older NEW.VNX\r\n"):
            self.empty_folder()
            self.write("MYCAT.VNX", CATALOG)
            if stale:
                self.write("NEW.VNX", stale)
            for arguments, check in cases:
                with self.subTest(arguments=arguments, stale_output=stale is not None):
                    before = self.folder_state()
                    # The answers of a whole run wait on the input: none is read.
                    run = self.run_program(answers("mycat", *WRITE_ALL), arguments=arguments)
                    check(run.stdout)
                    self.assertEqual(self.folder_state(), before)
                    self.assertEqual(run.output, stale)

    def check_help(self, out):
        self.assertTrue(out.startswith("Usage: skymarks [--equinox=EQ] [CATALOG]\n"), out)
        for fact in ("NAME.VNX", "NEW.VNX", "asks for everything", "pipe", "skymarks --help | --version",
                     "--field=N --write=abbreviation|name", "Exit status"):
            self.assertIn(fact, out)
        self.assertNotIn(NAME_PROMPT, out)
        # The manual: on Windows the text beside the program, which the zip
        # ships there; elsewhere the manual page.
        if UNDER_WINE:
            beside = "Z:" + os.path.join(os.path.dirname(PROGRAM), "skymarks.txt").replace("/", "\\")
            self.assertIn(f"{beside}, beside skymarks.exe", out)
            self.assertNotIn("man skymarks", out)
        else:
            self.assertIn("man skymarks", out)

    @skip_unless_posix_program("/dev/full and a closed standard output")
    def test_a_reply_that_cannot_be_written_is_a_failure(self):
        # As the standard tools do: one line on standard error, exit status 1.
        def closed_output():
            os.close(1)
        for arguments in (["--version"], ["--help"]):
            for where in ("/dev/full", "closed"):
                with self.subTest(arguments=arguments, output=where):
                    if where == "closed":
                        self.skip_under_node("node puts /dev/null in place of a closed standard output")
                    with open("/dev/full", "wb") as full:
                        process = start_program(arguments, cwd=self.folder, stdin=subprocess.DEVNULL,
                                                stdout=full if where == "/dev/full" else None, stderr=subprocess.PIPE,
                                                preexec_fn=closed_output if where == "closed" else None)
                        _, err = process.communicate(timeout=60)
                    self.assertEqual(process.returncode, 1)
                    self.assertEqual(err, b"skymarks: write error on the standard output\n")

    def test_what_it_does_not_understand_is_a_usage_error(self):
        # Each of these once changed nothing and the dialog ran as if it were
        # not there: a J2000 catalog then got B1875.0's constellations.
        cases = [
            (["--Equinox=J2000"], "unknown option \"--Equinox=J2000\""),
            (["-equinox=J2000"], "unknown option \"-equinox=J2000\""),
            (["--eq=J2000"], "unknown option \"--eq=J2000\""),
            (["--equinox:J2000"], "unknown option \"--equinox:J2000\""),
            (["-V"], "unknown option \"-V\""),
            (["--Help"], "unknown option \"--Help\""),
            (["--version=1"], "unknown option \"--version=1\""),
            (["-x", "MYCAT"], "unknown option \"-x\""),
            (["--verbose"], "unknown option \"--verbose\""),
            ([""], "an empty argument names no catalog"),
            (["MYCAT.VNX", "OTHER.VNX"], "one catalog at a time, not \"MYCAT.VNX\" and \"OTHER.VNX\""),
            # As a copy from a web page or a document brings them: on Windows
            # too, whose ANSI arguments would map each to its ASCII look-alike.
            (["\u2010\u2010equinox=J2000"],
             "\"\u2010\u2010equinox=J2000\" begins with a dash that is not the ASCII hyphen-minus: type the option with -"),
            (["\uff0d\uff0dequinox=J2000"],
             "\"\uff0d\uff0dequinox=J2000\" begins with a dash that is not the ASCII hyphen-minus: type the option with -"),
            (["--equinox=\uff2a\uff12\uff10\uff10\uff10"], "--equinox " + EQUINOX_PROBLEM + ", not \"\uff2a\uff12\uff10\uff10\uff10\""),
            (["--equinox=J2000\uff0e5"], "--equinox " + EQUINOX_PROBLEM + ", not \"J2000\uff0e5\""),
            (["--\uff45quinox=J2000"], "unknown option \"--\uff45quinox=J2000\""),
        ]
        for arguments, said in cases:
            with self.subTest(arguments=arguments):
                self.empty_folder()
                self.write("MYCAT.VNX", CATALOG)
                self.write("NEW.VNX", b"an older NEW.VNX\r\n")
                before = self.folder_state()
                process = start_program(arguments, cwd=self.folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
                out, err = process.communicate(answers("mycat", *WRITE_ALL), timeout=60)
                self.assertEqual(process.returncode, 2)
                self.assertEqual(out, b"")
                self.assertEqual(err.decode("utf-8").replace("\r\n", "\n"), f"skymarks: {said} (see skymarks --help)\n")
                self.assertEqual(self.folder_state(), before)

    def test_without_arguments_the_dialog_is_as_it_was(self):
        whole = BANNER + NAME_PROMPT + "mycat\n" + dialog_screen("1", "F") + WORKING + COMPLETE
        for arguments in ([], ["--"]):
            with self.subTest(arguments=arguments):
                self.empty_folder()
                self.write("MYCAT.VNX", CATALOG)
                run = self.run_program(answers("mycat", *WRITE_ALL), arguments=arguments)
                self.assertEqual(run.stdout, whole)
                self.assertEqual(run.output, CONVERTED)


if __name__ == "__main__":
    unittest.main()
