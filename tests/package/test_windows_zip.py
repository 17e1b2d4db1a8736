# SPDX-License-Identifier: MIT
"""The Windows zip made by `cpack` from a Windows build folder (SKYMARKS_BUILD,
made with cmake/toolchain-mingw-w64-x86_64.cmake): what it holds, its text
files as Windows text written for Windows, the program stripped with its
manifest and version resource, and, under wine (SKYMARKS_WINE, set by the
windows stage of scripts/test), the program and the sample's batch file
that it ships.

    SKYMARKS_BUILD=build-windows SKYMARKS_SOURCE=$PWD PYTHONPATH=tests/support \\
        python3 -m unittest -v tests/package/test_windows_zip.py
"""
import os
import re
import shlex
import shutil
import struct
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile

from skymarks_run import COMPLETE, SOURCE, project_version

BUILD = os.path.abspath(os.environ.get("SKYMARKS_BUILD", os.path.join(SOURCE, "build-windows")))
EXAMPLES = os.path.join(SOURCE, "examples")
PAGE = os.path.join(SOURCE, "docs", "skymarks.1")
# The command that runs a Windows program here, such as "setarch x86_64 -R wine".
WINE = shlex.split(os.environ.get("SKYMARKS_WINE", ""))

TEXTS = ("README.txt", "skymarks.txt", "LICENSE.txt", "convert-sample.bat")
# Words of a Unix system that a Windows user has no use for.
UNIX_WORDS = re.compile(r"\bman\s+skymarks\b|\bls\b|\bunix2dos\b|/usr/share|\bprintf\b|\bmv\b|/dev/|\bSIG[A-Z]+\b")

RT_VERSION, RT_MANIFEST = 16, 24


def configured_page():
    """The page (skymarks.html) the build was given to ship, or None."""
    with open(os.path.join(BUILD, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("SKYMARKS_PAGE:"):
                return line.split("=", 1)[1].strip() or None
    return None


class PortableExecutable:
    """What the tests read of a PE file: its symbol table and its resources."""

    def __init__(self, data):
        self.data = data
        header = struct.unpack_from("<I", data, 0x3C)[0]
        if data[header:header + 4] != b"PE\0\0":
            raise ValueError("no PE header")
        (_, sections, _, self.symbol_table, self.symbols, optional_size, _) = struct.unpack_from("<HHIIIHH", data,
                                                                                                 header + 4)
        optional = header + 24
        if struct.unpack_from("<H", data, optional)[0] != 0x20B:
            raise ValueError("not PE32+")
        self.resource_rva = struct.unpack_from("<I", data, optional + 112 + 2 * 8)[0]
        self.sections = []
        for i in range(sections):
            name, size, address, raw_size, raw_at = struct.unpack_from("<8sIIII", data, optional + optional_size + 40 * i)
            self.sections.append((name.rstrip(b"\0"), address, max(size, raw_size), raw_at))

    def at(self, rva):
        for _, address, size, raw_at in self.sections:
            if address <= rva < address + size:
                return raw_at + rva - address
        raise ValueError(f"RVA {rva:#x} in no section")

    def resources(self):
        """{(type, name): bytes} of the resource tree's first language of each."""
        base = self.at(self.resource_rva)

        def entries(offset):
            named, numbered = struct.unpack_from("<HH", self.data, base + offset + 12)
            for i in range(named + numbered):
                key, value = struct.unpack_from("<II", self.data, base + offset + 16 + 8 * i)
                yield key, value

        found = {}
        for kind, names in entries(0):
            for name, languages in entries(names & 0x7FFFFFFF):
                _, leaf = next(entries(languages & 0x7FFFFFFF))
                rva, size = struct.unpack_from("<II", self.data, base + leaf)
                found[(kind, name)] = self.data[self.at(rva):self.at(rva) + size]
        return found


class WindowsZip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="skymarks-zip-")
        made = subprocess.run(["cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", cls.work],
                              capture_output=True, text=True, timeout=300)
        if made.returncode != 0:
            shutil.rmtree(cls.work)
            raise AssertionError("cpack failed:\n" + made.stdout + made.stderr)
        cls.top = f"skymarks-{project_version()}-win64"
        with zipfile.ZipFile(os.path.join(cls.work, cls.top + ".zip")) as package:
            cls.names = sorted(package.namelist())
            cls.files = {name[len(cls.top) + 1:]: package.read(name) for name in cls.names}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def test_what_it_holds(self):
        expected = ["LICENSE.txt", "README.txt", "SAMPLE-J2000.VNX", "SAMPLE.VNX", "convert-sample.bat", "skymarks.exe",
                    "skymarks.txt"]
        if configured_page():
            expected.append("skymarks.html")
        self.assertEqual(self.names, sorted(f"{self.top}/{name}" for name in expected))
        for name in ("SAMPLE.VNX", "SAMPLE-J2000.VNX"):
            with open(os.path.join(EXAMPLES, name), "rb") as f:
                self.assertEqual(self.files[name], f.read(), name)
        if configured_page():
            with open(configured_page(), "rb") as f:
                self.assertEqual(self.files["skymarks.html"], f.read())
        with open(os.path.join(SOURCE, "LICENSE"), "rb") as f:
            self.assertEqual(self.files["LICENSE.txt"], f.read().replace(b"\n", b"\r\n"))

    def test_the_text_files_are_windows_text_written_for_windows(self):
        for name in TEXTS:
            with self.subTest(name):
                text = self.files[name].decode("ascii")
                self.assertTrue(text.endswith("\r\n"), name)
                lines = text.split("\r\n")
                self.assertEqual([line for line in lines if "\r" in line or "\n" in line], [])
                self.assertEqual([line for line in lines if len(line) > 80], [])
                self.assertNotIn("\x08", text)  # no overstrikes
                self.assertEqual(UNIX_WORDS.findall(text), [])
        readme = self.files["README.txt"].decode("ascii")
        for told in ("Command Prompt", "Ctrl+Break", "Ctrl+Z", "D:\\", "skymarks.txt", "convert-sample.bat",
                     "double-click", "NEW.VNX", "ANSI"):
            self.assertIn(told, readme)

    def test_the_manual_is_the_page_for_windows(self):
        # The words of the page as groff shows it for Windows (which may
        # hyphenate at line ends): the plain text lost none of them.
        shown = subprocess.run(["groff", "-man", "-Tascii", "-rLL=78n", "-rwindows=1", "-P-c", PAGE],
                               capture_output=True, text=True, timeout=60).stdout
        shown = re.sub(r"[-\u2010]\n\s+", "", re.sub(r".\x08", "", shown))
        self.assertEqual(self.files["skymarks.txt"].decode("ascii").split(), shown.split())

    def test_the_program_is_stripped_with_its_manifest_and_version(self):
        program = PortableExecutable(self.files["skymarks.exe"])
        self.assertEqual((program.symbol_table, program.symbols), (0, 0))
        self.assertFalse([name for name, *_ in program.sections if name.startswith((b".debug", b"/"))])
        with open(os.path.join(BUILD, "skymarks.exe"), "rb") as f:
            self.assertLess(len(self.files["skymarks.exe"]), len(f.read()) // 2)
        resources = program.resources()

        manifest = ElementTree.fromstring(resources[(RT_MANIFEST, 1)])
        settings = {element.tag.split("}")[1]: element.text for element in manifest.iter()
                    if element.tag.endswith(("}longPathAware", "}activeCodePage"))}
        self.assertEqual(settings, {"longPathAware": "true", "activeCodePage": "Legacy"})
        levels = [element.get("level") for element in manifest.iter() if element.tag.endswith("}requestedExecutionLevel")]
        self.assertEqual(levels, ["asInvoker"])

        version = resources[(RT_VERSION, 1)]
        fixed = version.find(struct.pack("<I", 0xFEEF04BD))
        major_minor, patch_build = struct.unpack_from("<II", version, fixed + 8)
        numbers = [major_minor >> 16, major_minor & 0xFFFF, patch_build >> 16, patch_build & 0xFFFF]
        self.assertEqual(numbers, [int(part) for part in project_version().split(".")] + [0])
        strings = dict(re.findall(r"(\w+)\0+([^\0]+)\0", version.decode("utf-16-le", "replace")))
        self.assertEqual(strings.get("FileVersion"), project_version())
        self.assertEqual(strings.get("ProductName"), "Skymarks")
        self.assertEqual(strings.get("OriginalFilename"), "skymarks.exe")

    @unittest.skipUnless(WINE, "runs the zip's programs: needs SKYMARKS_WINE (the windows stage of scripts/test)")
    def test_the_program_and_the_sample_batch_file_run(self):
        with tempfile.TemporaryDirectory(prefix="skymarks-unzipped-") as folder:
            with zipfile.ZipFile(os.path.join(self.work, self.top + ".zip")) as package:
                package.extractall(folder)
            unzipped = os.path.join(folder, self.top)
            version = subprocess.run(WINE + [os.path.join(unzipped, "skymarks.exe"), "--version"], capture_output=True,
                                     timeout=60, stdin=subprocess.DEVNULL)
            self.assertEqual((version.returncode, version.stdout), (0, f"skymarks {project_version()}\n".encode()))
            # Started from elsewhere, as a double-click in Explorer would; the
            # pause at its end takes the end of the input as its key.
            batch = "Z:" + os.path.join(unzipped, "convert-sample.bat").replace("/", "\\")
            done = subprocess.run(WINE + ["cmd", "/c", batch], cwd=folder,
                                  capture_output=True, timeout=120, stdin=subprocess.DEVNULL)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            self.assertIn(COMPLETE.rstrip("\n").encode(), done.stdout, done.stderr)
            with open(os.path.join(unzipped, "NEW.VNX"), "rb") as made, \
                    open(os.path.join(EXAMPLES, "SAMPLE-expected.VNX"), "rb") as expected:
                self.assertEqual(made.read(), expected.read())
            self.assertFalse(os.path.exists(os.path.join(folder, "NEW.VNX")))


if __name__ == "__main__":
    unittest.main()
