#!/usr/bin/env python3
"""Builds the application's Devanagari face from Noto Sans Devanagari, to sit beside Inter.

  derive_devanagari.py SOURCE.ttf LATIN.otf OUTPUT.ttf

The face holds the Devanagari letters only (no Latin letters, digits or punctuation), so it can
come first in every text style's family list: Devanagari then goes straight to it, and everything
else falls through to Inter. Its line metrics are Inter's, so a line's height and baseline are the
same whichever of the two scripts it holds, and its letters are drawn a tenth larger, so that the
headline of a Devanagari word stands about as high as a Latin capital.
"""
import io
import sys

from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.ttLib.scaleUpem import scale_upem

from own_font_family import own_family

FAMILY = "Mintora Sans Devanagari"
SCALE = 1.1
KEEP = (set(range(0x0900, 0x0980))      # Devanagari
        | set(range(0xA8E0, 0xA900))    # Devanagari Extended
        | set(range(0x1CD0, 0x1D00))    # Vedic Extensions
        | {0x200C, 0x200D, 0x25CC})     # joiners, and the dotted circle the shaper draws


def main(source, latin_path, output):
    font = TTFont(source)
    latin = TTFont(latin_path)

    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.hinting = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=KEEP)
    subsetter.subset(font)

    # Scale to the Latin face's units and then a tenth more, by giving the outlines more units
    # than the em holds.
    upem = latin["head"].unitsPerEm
    scale_upem(font, round(upem * SCALE))
    font["head"].unitsPerEm = upem

    hhea, os2 = font["hhea"], font["OS/2"]
    lhhea, los2 = latin["hhea"], latin["OS/2"]
    hhea.ascent, hhea.descent, hhea.lineGap = lhhea.ascent, lhhea.descent, lhhea.lineGap
    os2.sTypoAscender, os2.sTypoDescender = los2.sTypoAscender, los2.sTypoDescender
    os2.sTypoLineGap = los2.sTypoLineGap
    os2.usWinAscent, os2.usWinDescent = los2.usWinAscent, los2.usWinDescent

    # A changed font takes a name of its own (the licence asks it, and the system's Noto face of
    # the same name must not be picked in its place).
    own_family(font, FAMILY)

    # Qt trusts a face's smallest side bearings only within four em squares of the first face it
    # asked (the icon fonts' em is 512 units), and otherwise measures a few Latin letters this
    # face lacks, printing a warning each time. The stacked marks' real extremes are far out of
    # that range, and only line breaking reads them: half an em is ample there.
    buffer = io.BytesIO()
    font.save(buffer)
    buffer.seek(0)
    font = TTFont(buffer, recalcBBoxes=False)
    hhea = font["hhea"]
    floor = -upem // 2
    hhea.minLeftSideBearing = max(hhea.minLeftSideBearing, floor)
    hhea.minRightSideBearing = max(hhea.minRightSideBearing, floor)
    font.save(output)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
