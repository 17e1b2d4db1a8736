# SPDX-License-Identifier: MIT
"""Answers that come from a pipe or a file as editors and other systems save
them: a UTF-8 byte-order mark at the start, CR LF line ends, a Ctrl-Z that
ends a DOS text file."""
import os
import shutil
import unittest

from skymarks_run import COMPLETE, SAMPLE_ANSWERS, SOURCE, WRITE_FAILURE, FolderTestCase, answers

EXAMPLES = os.path.join(SOURCE, "examples")
MARK = b"\xef\xbb\xbf"
CTRL_Z = b"\x1a"
WAYS = ("pipe", "file")


def dos_text(*lines):
    """Lines each ended with CR LF."""
    return b"".join(line.encode() + b"\r\n" for line in lines)


class FilesOfAnswers(FolderTestCase):
    def setUp(self):
        super().setUp()
        shutil.copy(os.path.join(EXAMPLES, "SAMPLE.VNX"), self.folder)
        with open(os.path.join(EXAMPLES, "SAMPLE-expected.VNX"), "rb") as f:
            self.expected = f.read()

    def run_as(self, way, typed):
        """Runs with `typed` coming through a pipe or from a file."""
        if os.path.exists(self.path("NEW.VNX")):
            os.remove(self.path("NEW.VNX"))
        if way == "pipe":
            return self.run_program(typed)
        with open(self.write("answers.txt", typed), "rb") as source:
            return self.run_program(stdin=source)

    def test_saved_answers_convert_as_typed_ones(self):
        *first, last = SAMPLE_ANSWERS
        cases = {
            "a UTF-8 mark, LF": MARK + answers(*SAMPLE_ANSWERS),
            "a UTF-8 mark, CR LF": MARK + dos_text(*SAMPLE_ANSWERS),
            "CR LF, a Ctrl-Z right after the last answer": dos_text(*first) + last.encode() + CTRL_Z,
            "CR LF, a Ctrl-Z after the last line end": dos_text(*SAMPLE_ANSWERS) + CTRL_Z,
            "a mark, CR LF, a Ctrl-Z and more after it": MARK + dos_text(*first) + last.encode() + CTRL_Z
            + b"NGC\r\n",
        }
        plain = self.run_program(answers(*SAMPLE_ANSWERS))
        self.assertTrue(plain.stdout.endswith(COMPLETE), plain.stdout)
        for what, typed in cases.items():
            for way in WAYS:
                with self.subTest(what, way=way):
                    run = self.run_as(way, typed)
                    self.assertEqual(run.stdout, plain.stdout)
                    self.assertEqual(run.output, self.expected)

    def test_a_ctrl_z_before_an_answer_ends_the_answers(self):
        # As if the file ended there: the dialog fails, NEW.VNX stays empty.
        *first, last = SAMPLE_ANSWERS
        for typed in (dos_text(*first) + CTRL_Z + dos_text(last), dos_text(*first) + CTRL_Z):
            for way in WAYS:
                with self.subTest(typed=typed, way=way):
                    run = self.run_as(way, typed)
                    self.assertTrue(run.stdout.endswith("(Be Exact with Case, Spaces) > \n" + WRITE_FAILURE), run.stdout)
                    self.assertEqual(run.output, b"")


if __name__ == "__main__":
    unittest.main()
