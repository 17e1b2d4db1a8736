# SPDX-License-Identifier: MIT
"""The Debian package made by `cpack -G DEB` from a Release build folder
(SKYMARKS_BUILD): its name, its files (the page among them when the build was
given one, SKYMARKS_PAGE), what lintian says of it, and, as root, the sample
conversion with the program it installs.

    SKYMARKS_BUILD=build-test/release PYTHONPATH=tests/support \\
        python3 -m unittest discover -v -s tests/package
"""
import gzip
import os
import shutil
import subprocess
import tempfile
import unittest

from skymarks_run import COMPLETE, SAMPLE_ANSWERS, SOURCE, answers, project_version

BUILD = os.path.abspath(os.environ.get("SKYMARKS_BUILD", os.path.join(SOURCE, "build")))
EXAMPLES = os.path.join(SOURCE, "examples")


def configured_page():
    """The page (skymarks.html) the build was given to ship, or None."""
    with open(os.path.join(BUILD, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("SKYMARKS_PAGE:"):
                return line.split("=", 1)[1].strip() or None
    return None


def run(*command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=300, **kwargs)


def installed_version():
    """The version of the installed skymarks package, or None."""
    done = run("dpkg-query", "-W", "-f=${Status} ${Version}", "skymarks")
    if done.returncode != 0 or not done.stdout.startswith("install ok installed"):
        return None
    return done.stdout.split()[-1]


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="skymarks-package-")
        made = run("cpack", "-G", "DEB", "-B", cls.work, "--config", os.path.join(BUILD, "CPackConfig.cmake"))
        if made.returncode != 0:
            shutil.rmtree(cls.work)
            raise AssertionError("cpack failed:\n" + made.stdout + made.stderr)
        cls.package = os.path.join(cls.work, f"skymarks_{project_version()}_amd64.deb")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def test_name_and_control_fields(self):
        self.assertTrue(os.path.isfile(self.package), os.listdir(self.work))
        fields = {}
        for field in ("Package", "Version", "Architecture", "Maintainer", "Section", "Depends", "Description"):
            done = run("dpkg-deb", "--field", self.package, field)
            self.assertEqual(done.returncode, 0, done.stderr)
            fields[field] = done.stdout.strip()
        self.assertEqual(fields["Package"], "skymarks")
        self.assertEqual(fields["Version"], project_version())
        self.assertEqual(fields["Architecture"], "amd64")
        self.assertIn("libc6", fields["Depends"])
        self.assertIn("\n", fields["Description"])  # a synopsis and a longer text

    def test_files_as_debian_keeps_them(self):
        listed = run("dpkg-deb", "--contents", self.package)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        files = {}
        for line in listed.stdout.splitlines():
            mode, owner, _size, _date, _time, path = line.split(None, 5)
            self.assertEqual(owner, "root/root", line)
            if not mode.startswith("d"):
                files[path] = mode
            else:
                self.assertEqual(mode, "drwxr-xr-x", line)
        expected = {
            "./usr/bin/skymarks": "-rwxr-xr-x",
            "./usr/share/man/man1/skymarks.1.gz": "-rw-r--r--",
            "./usr/share/doc/skymarks/copyright": "-rw-r--r--",
            "./usr/share/doc/skymarks/changelog.gz": "-rw-r--r--",
        }
        if configured_page():
            expected["./usr/share/skymarks/skymarks.html"] = "-rw-r--r--"
        self.assertEqual(files, expected)
        unpacked = os.path.join(self.work, "unpacked")
        done = run("dpkg-deb", "--extract", self.package, unpacked)
        self.assertEqual(done.returncode, 0, done.stderr)
        if configured_page():
            with open(os.path.join(unpacked, "usr/share/skymarks/skymarks.html"), "rb") as shipped, \
                    open(configured_page(), "rb") as built:
                self.assertEqual(shipped.read(), built.read())
        with gzip.open(os.path.join(unpacked, "usr/share/man/man1/skymarks.1.gz")) as page, \
                open(os.path.join(SOURCE, "docs", "skymarks.1"), "rb") as source:
            self.assertEqual(page.read(), source.read())
        with gzip.open(os.path.join(unpacked, "usr/share/doc/skymarks/changelog.gz"), "rt") as changelog:
            self.assertTrue(changelog.readline().startswith(f"skymarks ({project_version()}) "))

    def test_copyright_file_states_the_licence_of_the_sources(self):
        # The package's copyright file in Debian's machine-readable format:
        # every file under the Expat (MIT) licence, in the words of LICENSE.
        unpacked = os.path.join(self.work, "unpacked-copyright")
        done = run("dpkg-deb", "--extract", self.package, unpacked)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(os.path.join(unpacked, "usr/share/doc/skymarks/copyright")) as shipped, \
                open(os.path.join(SOURCE, "packaging", "copyright")) as source:
            text = shipped.read()
            self.assertEqual(text, source.read())
        paragraphs = [p for p in text.split("\n\n") if p.strip()]
        self.assertTrue(paragraphs[0].startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"), paragraphs[0])
        files = [p for p in paragraphs if p.startswith("Files:")]
        self.assertEqual([p.splitlines()[:3] for p in files],
                         [["Files: *", "Copyright: 2026 the Skymarks authors", "License: Expat"]])
        licences = [p.splitlines() for p in paragraphs if p.startswith("License:")]
        self.assertEqual([lines[0] for lines in licences], ["License: Expat"])
        stated = "\n".join("" if line == " ." else line[1:] for line in licences[0][1:])
        with open(os.path.join(SOURCE, "LICENSE")) as f:
            title, holder, terms = f.read().split("\n\n", 2)
        self.assertEqual((title, holder), ("MIT License", "Copyright (c) 2026 the Skymarks authors"))
        self.assertEqual(stated, terms.rstrip("\n"))

    def test_lintian_finds_no_error(self):
        checked = run("lintian", "--no-tag-display-limit", self.package)
        report = checked.stdout + checked.stderr
        errors = [line for line in checked.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [], report)
        self.assertEqual(checked.returncode, 0, report)

    def test_installed_program_converts_the_sample(self):
        if os.geteuid() != 0:
            self.skipTest("installing a package (dpkg -i) needs root")
        if installed_version() is not None:
            self.skipTest("a skymarks package is installed here already; it is left as it is")
        if os.path.lexists("/usr/bin/skymarks"):
            self.skipTest("/usr/bin/skymarks exists here already; it is left as it is")
        done = run("dpkg", "-i", self.package)
        self.addCleanup(self.remove_package)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(installed_version(), project_version())

        version = run("/usr/bin/skymarks", "--version")
        self.assertEqual((version.returncode, version.stdout), (0, f"skymarks {project_version()}\n"))
        page = run("man", "-w", "skymarks")
        self.assertEqual(page.stdout.strip(), "/usr/share/man/man1/skymarks.1.gz", page.stderr)

        with tempfile.TemporaryDirectory(prefix="skymarks-package-run-") as folder:
            shutil.copy(os.path.join(EXAMPLES, "SAMPLE.VNX"), folder)
            converted = subprocess.run(["/usr/bin/skymarks"], input=answers(*SAMPLE_ANSWERS), cwd=folder,
                                       capture_output=True, timeout=60)
            self.assertEqual(converted.returncode, 0)
            self.assertEqual(converted.stderr, b"")
            self.assertTrue(converted.stdout.endswith(COMPLETE.encode()), converted.stdout)
            with open(os.path.join(folder, "NEW.VNX"), "rb") as made, \
                    open(os.path.join(EXAMPLES, "SAMPLE-expected.VNX"), "rb") as expected:
                self.assertEqual(made.read(), expected.read())

    def remove_package(self):
        done = run("dpkg", "-r", "skymarks")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIsNone(installed_version())
        self.assertFalse(os.path.lexists("/usr/bin/skymarks"))


if __name__ == "__main__":
    unittest.main()
