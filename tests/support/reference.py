# SPDX-License-Identifier: MIT
"""An independent reference of the conversion rules, for checking whole runs.

Numbers: decimal texts of at most 18 significant digits and a scale within
10^27 (every text these tests generate) are read as the exact decimal value
rounded to a 64-bit significand, then to a 32-bit float, as the program must.
"""
import math
import os
import re
from fractions import Fraction

from skymarks_run import SOURCE

BLANKS12 = " " * 12


def round_binary(value, precision, min_exponent):
    """`value` (a Fraction) rounded to `precision` significant bits, ties to even."""
    if value == 0:
        return Fraction(0)
    sign = -1 if value < 0 else 1
    value = abs(value)
    exponent = value.numerator.bit_length() - value.denominator.bit_length()
    if Fraction(2) ** exponent > value:
        exponent -= 1
    quantum = Fraction(2) ** (max(exponent, min_exponent) - precision + 1)
    scaled = value / quantum
    whole = math.floor(scaled)
    rest = scaled - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    return sign * whole * quantum


FLOAT_MAX = (2 - Fraction(2) ** -23) * Fraction(2) ** 127


def to_single(value):
    rounded = round_binary(value, 24, -126)
    if abs(rounded) > FLOAT_MAX:
        raise OverflowError("error 6")
    return float(rounded)


NUMBER = re.compile(r"[ \t\n]*([+-]?)(\d*)(\.?)(\d*)(?:[EeDd]([+-]?\d*))?")


def parse_number(text):
    """The value of a plain decimal text, as an exact Fraction rounded to 64 bits."""
    match = NUMBER.match(text)
    sign, whole, point, fraction, exponent = match.groups()
    digits = whole + fraction
    if not digits:
        return Fraction(0)
    if len(digits.lstrip("0")) > 18:
        raise ValueError(f"the reference reads at most 18 significant digits: {text!r}")
    value = Fraction(int(digits), 10 ** len(fraction))
    if exponent not in (None, "", "+", "-"):
        value *= Fraction(10) ** int(exponent)
    value = round_binary(value, 64, -16382)
    return -value if sign == "-" else value


def single_of(text):
    return to_single(parse_number(text))


def load_rows():
    path = os.path.join(SOURCE, "src", "constellation", "boundary_rows.inc")
    with open(path, encoding="ascii") as f:
        rows = re.findall(r'^    "(.{44})",$', f.read(), re.M)
    assert len(rows) == 358
    limits = []
    for row in rows:
        dec_low = single_of(row[19:27])
        ra_low = to_single(Fraction(single_of(row[1:9])) / 15)
        ra_high = to_single(Fraction(single_of(row[10:18])) / 15)
        limits.append((ra_low, ra_high, dec_low, row[28:44]))
    return limits


ROWS = load_rows()


def match_text(line_as_read):
    """The 16 characters the top-down search gives for a line's position."""
    ra = single_of(line_as_read[59:68])
    dec = single_of(line_as_read[69:78])
    for ra_low, ra_high, dec_low, match in ROWS:
        if ra_low <= ra and ra_high > ra and dec_low <= dec:
            return match
    return ROWS[0][3]  # no row claims it: blanks


def overlay(target, start, length, replacement):
    """Writes into columns start.. of target (1-based) without changing its length."""
    count = min(len(replacement), length, len(target) - start + 1)
    if count < 1:
        return target
    return target[:start - 1] + replacement[:count] + target[start - 1 + count:]


def update_name_field(line, column, width, overwrite_prefix, suffix_prefix):
    """The line as the program must write it (before the cut to 100 characters)."""
    field = line[column - 1:column + 11]
    prefix_slice = line[column - 1:column - 1 + len(overwrite_prefix)]
    if field == BLANKS12 or prefix_slice == overwrite_prefix:
        match = match_text(line)
        if width == 3:
            line = overlay(line, column, 3, match[0:3])
            return overlay(line, column + 3, 9, " " * 9)
        return overlay(line, column, 12, match[4:16])
    if suffix_prefix and line[column - 1:column - 1 + len(suffix_prefix)] == suffix_prefix:
        return overlay(line, column + 9, 3, match_text(line)[0:3])
    return line
