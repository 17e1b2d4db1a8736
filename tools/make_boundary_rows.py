#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Makes the built-in boundary rows from the published B1875.0 boundary table.

    make_boundary_rows.py DATA OUTPUT     writes OUTPUT
    make_boundary_rows.py --check DATA OUTPUT   exits 1 when OUTPUT is not what DATA gives

Each published row (RA low and high in hours, Dec low in degrees, abbreviation)
becomes a 44-character row: RA limits in degrees (hours x 15, rounded to the
nearest 0.0625 degree, with two limits kept as they were tabulated), the
declination as published, the abbreviation, and the name of 12 characters.
"""
import re
import sys
from fractions import Fraction

NAMES = {
    "And": "Andromeda", "Ant": "Antlia", "Aps": "Apus", "Aql": "Aquila", "Aqr": "Aquarius",
    "Ara": "Ara", "Ari": "Aries", "Aur": "Auriga", "Boo": "Bootes", "Cae": "Caelum",
    "Cam": "Camelopardal", "Cap": "Capricornus", "Car": "Carina", "Cas": "Cassiopeia",
    "Cen": "Centaurus", "Cep": "Cepheus", "Cet": "Cetus", "Cha": "Chamaeleon", "Cir": "Circinus",
    "CMa": "CanisMajor", "CMi": "CanisMinor", "Cnc": "Cancer", "Col": "Columba",
    "Com": "ComaBerenice", "CrA": "CoronaAustra", "CrB": "CoronaBoreal", "Crt": "Crater",
    "Cru": "Crux", "Crv": "Corvus", "CVn": "CanesVenatic", "Cyg": "Cygnus", "Del": "Delphinus",
    "Dor": "Dorado", "Dra": "Draco", "Equ": "Equuleus", "Eri": "Eridanus", "For": "Fornax",
    "Gem": "Gemini", "Gru": "Grus", "Her": "Hercules", "Hor": "Horologium", "Hya": "Hydra",
    "Hyi": "Hydrus", "Ind": "Indus", "Lac": "Lacerta", "Leo": "Leo", "Lep": "Lepus",
    "Lib": "Libra", "LMi": "LeoMinor", "Lup": "Lupus", "Lyn": "Lynx", "Lyr": "Lyra",
    "Men": "Mensa", "Mic": "Microscopium", "Mon": "Monoceros", "Mus": "Musca", "Nor": "Norma",
    "Oct": "Octans", "Oph": "Ophiuchus", "Ori": "Orion", "Pav": "Pavo", "Peg": "Pegasus",
    "Per": "Perseus", "Phe": "Phoenix", "Pic": "Pictor", "Psc": "Pisces", "PsA": "PiscisAustri",
    "Pup": "Puppis", "Pyx": "Pyxis", "Ret": "Reticulum", "Scl": "Sculptor", "Sco": "Scorpius",
    "Sct": "Scutum", "Ser": "Serpens", "Sex": "Sextans", "Sge": "Sagitta", "Sgr": "Sagittarius",
    "Tau": "Taurus", "Tel": "Telescopium", "TrA": "TriangulumAu", "Tri": "Triangulum",
    "Tuc": "Tucana", "UMa": "UrsaMajor", "UMi": "UrsaMinor", "Vel": "Vela", "Vir": "Virgo",
    "Vol": "Volans", "Vul": "Vulpecula",
}

# Limits that stay as tabulated instead of on the 0.0625-degree grid.
KEPT_LIMITS = {"18.6622": "279.9333", "20.5367": "308.0500"}

SENTINEL = "   0     ,     360,      90,   ,            "


def ra_degrees(hours):
    published_number(hours)
    if hours in KEPT_LIMITS:
        return KEPT_LIMITS[hours]
    sixteenths = Fraction(hours) * 15 * 16
    nearest = round(sixteenths)  # no published limit falls on a tie
    if abs(sixteenths - nearest) == Fraction(1, 2):
        raise SystemExit(f"limit {hours} h lies halfway between two grid points")
    return f"{nearest / 16:.4f}"


FOUR_DECIMALS = re.compile(r"-?[0-9]+\.[0-9]{4}")


def published_number(text):
    if not FOUR_DECIMALS.fullmatch(text):
        raise SystemExit(f"{text!r} is not a number with four decimals")
    return text


def declination(text):
    # The published value with its four decimals; the published text pads
    # some with zeros ("-01.7500"), the row puts the sign before the first digit.
    published_number(text)
    sign = "-" if text.startswith("-") else ""
    whole, decimals = text.lstrip("-").split(".")
    return f"{sign}{int(whole)}.{decimals}"


def rows(data_path):
    result = [SENTINEL]
    with open(data_path, encoding="ascii") as data:
        for line in data:
            if line.startswith("#") or not line.strip():
                continue
            low, high, dec, abbreviation = line.split()
            name = NAMES[abbreviation]
            row = f"{ra_degrees(low):>9},{ra_degrees(high):>8},{declination(dec):>8},{abbreviation},{name:<12}"
            if len(row) != 44:
                raise SystemExit(f"row of {len(row)} characters: {row!r}")
            result.append(row)
    if len(result) != 358:
        raise SystemExit(f"{len(result)} rows instead of 358")
    return result


def source(table):
    lines = ["// Made by tools/make_boundary_rows.py from data/constellation-boundaries-b1875.dat.",
             "// Do not edit: run the tool again."]
    lines += [f'    "{row}",' for row in table]
    return "\n".join(lines) + "\n"


def main(argv):
    check = argv[1:2] == ["--check"]
    args = argv[2:] if check else argv[1:]
    if len(args) != 2:
        raise SystemExit(__doc__)
    text = source(rows(args[0]))
    if check:
        with open(args[1], encoding="ascii") as current:
            if current.read() != text:
                print(f"{args[1]} is not what {args[0]} gives: run tools/make_boundary_rows.py again")
                return 1
        print(f"{args[1]} matches {args[0]}")
        return 0
    with open(args[1], "w", encoding="ascii") as out:
        out.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
