#!/usr/bin/python3
"""Makes src/glyphs/text_glyph_pictures.inc, the text glyphs of --text, from
the X11 misc-fixed bitmap fonts (public domain; Debian package xfonts-base).

Run by hand after changing a design, never by the build:
    /usr/bin/python3 tools/make_text_glyphs.py > src/glyphs/text_glyph_pictures.inc

Every code page 437 character that the screen shows gets one picture per cell:
  size 1   4 x 8   from 4x6 (3 x 5 letters, a blank column between them)
                   with a blank dot row above and below, plus the symbols
                   4x6 lacks and the letters that read better redrawn,
                   drawn here;
  size 2   5 x 8   from 5x8, but for the letters it draws five columns
                   wide, which come from 5x7, and a few drawn here;
  size 3   8 x 16  from 7x14, one dot column and one dot row of space added;
  sideways 10 x 26 from 10x20 (the letter as read, the sheet turned back),
                   three dot rows of space above and below.
Code page 437 is mapped to Unicode with iconv; the bytes below 0x20 and 0x7F
stand for the symbols the screen shows for them. The box, block and shade
characters, the underscore, and the bytes the page grid gives a meaning
(NUL, TAB, LF, CR, space, 0xFF) get no text glyph: they keep their drawing.
"""
import os
import subprocess
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pcf_font  # noqa: E402

FONT_DIR = '/usr/share/fonts/X11/misc'

# The screen's symbols for the control bytes.
SCREEN_SYMBOLS = {
    1: 0x263A, 2: 0x263B, 3: 0x2665, 4: 0x2666, 5: 0x2663, 6: 0x2660, 7: 0x2022,
    8: 0x25D8, 9: 0x25CB, 10: 0x25D9, 11: 0x2642, 12: 0x2640, 13: 0x266A,
    14: 0x266B, 15: 0x263C, 16: 0x25BA, 17: 0x25C4, 18: 0x2195, 19: 0x203C,
    20: 0x00B6, 21: 0x00A7, 22: 0x25AC, 23: 0x21A8, 24: 0x2191, 25: 0x2193,
    26: 0x2192, 27: 0x2190, 28: 0x221F, 29: 0x2194, 30: 0x25B2, 31: 0x25BC,
    127: 0x2302,
}

# Codes without a text glyph.
NO_TEXT = {0, 9, 10, 13, 32, 95, 255} | set(range(176, 224))

# Size 1 pictures of the symbols 4x6 lacks and of a few letters, drawn as 4x6 draws: 5 rows above
# the base line, 1 below.
SMALL_DRAWN = {
    0x01: ['.##.', '#..#', '....', '#..#', '.##.', '....'],  # ☺ (3 columns leave no face)
    0x02: ['.##.', '####', '#..#', '####', '.##.', '....'],  # ☻
    0x08: ['####', '####', '#..#', '#..#', '####', '####'],  # ◘
    0x0B: ['..##', '...#', '.##.', '#..#', '.##.', '....'],  # ♂
    0x0C: ['.##.', '#..#', '.##.', '.#..', '###.', '.#..'],  # ♀
    0x0F: ['#.#.', '.#..', '###.', '.#..', '#.#.', '....'],  # ☼
    0x10: ['#...', '##..', '###.', '##..', '#...', '....'],  # ►
    0x11: ['..#.', '.##.', '###.', '.##.', '..#.', '....'],  # ◄
    0x13: ['#.#.', '#.#.', '#.#.', '....', '#.#.', '....'],  # ‼
    0x16: ['....', '....', '....', '###.', '###.', '....'],  # ▬
    0x17: ['.#..', '###.', '.#..', '###.', '.#..', '###.'],  # ↨
    0x1E: ['....', '.#..', '.#..', '###.', '###.', '....'],  # ▲
    0x1F: ['....', '###.', '###.', '.#..', '.#..', '....'],  # ▼
    0x7F: ['....', '.#..', '#.#.', '#.#.', '###.', '....'],  # ⌂
    # Letters and numbers that 4x6 draws four columns wide, touching the next.
    0x91: ['....', '.##.', '###.', '##..', '.##.', '....'],  # æ
    0x92: ['.##.', '##..', '###.', '##..', '###.', '....'],  # Æ
    0xA4: ['###.', '##..', '#.#.', '#.#.', '#.#.', '....'],  # ñ
    0xA5: ['###.', '#.#.', '###.', '###.', '#.#.', '....'],  # Ñ
    0xAB: ['#...', '#...', '#.#.', '..#.', '.#..', '.##.'],  # ½
    0xAC: ['#...', '#...', '#.#.', '.##.', '..#.', '..#.'],  # ¼
    0xE0: ['....', '.#..', '#.#.', '#.#.', '.##.', '....'],  # α
    # Letters that read better redrawn: each kept only where OCR of whole
    # pages read more words with it than with 4x6's form (or an earlier one).
    # Three columns leave no room for diagonals, so N, W and m mark their
    # strokes by where they are dark, which a reader takes in with the word.
    0x30: ['###.', '#.#.', '#.#.', '#.#.', '###.', '....'],  # 0 (4x6's has a bar across)
    0x41: ['###.', '#.#.', '###.', '#.#.', '#.#.', '....'],  # A
    0x42: ['##..', '#.#.', '###.', '#.#.', '##..', '....'],  # B
    0x43: ['###.', '#...', '#...', '#...', '###.', '....'],  # C (4x6's is nearly closed)
    0x4E: ['#.#.', '###.', '#.#.', '#.#.', '#.#.', '....'],  # N
    0x57: ['#.#.', '#.#.', '###.', '###.', '.#..', '....'],  # W
    0x6D: ['....', '###.', '###.', '###.', '#.#.', '....'],  # m
    0x77: ['....', '#.#.', '#.#.', '###.', '###.', '....'],  # w
    0x79: ['....', '#.#.', '#.#.', '#.#.', '.##.', '##..'],  # y (4x6's reads as u)
}


# Size 2 letters that 5x8 draws five columns wide, so that they would touch
# the next letter: 5x7's four-column forms, one row lower to stand on 5x8's
# base line.
MEDIUM_FROM_5X7 = {0x59, 0x91, 0x9F, 0xE3, 0xE8, 0xEA, 0xED}  # Y æ ƒ π Φ Ω φ

# Size 2 letters drawn here. m and w, which no four-column font draws well:
# 5x8's forms with their two left-hand columns joined. Of the forms tried
# (joining the right columns, a full bar, 5x7's) these read best by OCR,
# nearly as well as 5x8's own five columns.
MEDIUM_DRAWN = {
    0x6D: ['.....', '.....', '.....', '#.#..', '##.#.', '##.#.', '##.#.', '.....'],  # m
    0x77: ['.....', '.....', '.....', '#..#.', '##.#.', '##.#.', '.##..', '.....'],  # w
    # 5x8's g, p, q and y keep two or three rows for the bowl and the rest
    # for the tail, and OCR read g and y as s and u ("Lensth", "Bute"): here
    # the bowl is the whole x-height and the tail one row, the one row the
    # cell has below the line.
    0x67: ['.....', '.....', '.....', '.###.', '#..#.', '#..#.', '.###.', '.##..'],  # g
    0x70: ['.....', '.....', '.....', '###..', '#..#.', '#..#.', '###..', '#....'],  # p
    0x71: ['.....', '.....', '.....', '.###.', '#..#.', '#..#.', '.###.', '...#.'],  # q
    0x79: ['.....', '.....', '.....', '#..#.', '#..#.', '#..#.', '.###.', '###..'],  # y
    # 5x8's W (its middle stroke two rows, at the foot) cost most words with
    # a W; the N is the usual four-column one in place of 5x8's, which has a
    # full middle row.
    0x57: ['.....', '#..#.', '#..#.', '#..#.', '####.', '####.', '.##..', '.....'],  # W
    0x4E: ['.....', '#..#.', '##.#.', '##.#.', '#.##.', '#.##.', '#..#.', '.....'],  # N
}


def code_points():
    """Unicode code point of every code page 437 byte, by iconv."""
    out = subprocess.run(['iconv', '-f', 'CP437', '-t', 'UTF-32BE'], input=bytes(range(256)),
                         capture_output=True, check=True).stdout
    points = [int.from_bytes(out[4 * i:4 * i + 4], 'big') for i in range(256)]
    for code, point in SCREEN_SYMBOLS.items():
        points[code] = point
    return points


def blank(width, height):
    return ['.' * width for _ in range(height)]


def place(rows, width, height, left, top):
    """The picture `rows` set into a blank cell at column `left`, row `top`."""
    cell = [list(r) for r in blank(width, height)]
    for y, row in enumerate(rows):
        for x, dot in enumerate(row):
            if dot == '#':
                cell[top + y][left + x] = '#'
    return [''.join(r) for r in cell]


def small_cell(rows):
    """A 4x6 picture (5 rows above the base line, 1 below) in the 4 x 8 cell,
    one blank dot row above and below: rows of text never touch. Made a row
    taller (a middle row doubled) it read worse, so the font stays as drawn."""
    return ['....'] + rows + ['....']


def make_tables():
    points = code_points()
    fonts = {name: pcf_font.read_pcf('%s/%s.pcf.gz' % (FONT_DIR, name))
             for name in ('4x6', '5x7', '5x8', '7x14', '10x20')}

    def glyph(name, code):
        g = fonts[name].glyphs.get(points[code])
        if g is None:
            raise SystemExit('%s lacks U+%04X (code 0x%02X)' % (name, points[code], code))
        return g

    tables = {'small': [], 'medium': [], 'large': [], 'sideways': []}
    for code in range(256):
        if code in NO_TEXT:
            tables['small'].append(blank(4, 8))
            tables['medium'].append(blank(5, 8))
            tables['large'].append(blank(8, 16))
            tables['sideways'].append(blank(10, 26))
            continue
        tables['small'].append(small_cell(SMALL_DRAWN.get(code) or glyph('4x6', code)))
        if code in MEDIUM_DRAWN:
            tables['medium'].append(MEDIUM_DRAWN[code])
        elif code in MEDIUM_FROM_5X7:
            tables['medium'].append(['.....'] + glyph('5x7', code))
        else:
            tables['medium'].append(glyph('5x8', code))
        tables['large'].append(place(glyph('7x14', code), 8, 16, 1, 1))
        tables['sideways'].append(place(glyph('10x20', code), 10, 26, 0, 3))
    check_letters_apart(points, tables)
    return points, tables


def check_letters_apart(points, tables):
    """At sizes 1 and 2 cells touch: every letter and digit must leave its
    last dot column blank, or it merges with the next one."""
    touching = ['%s 0x%02X' % (name, code) for code in range(256) for name in ('small', 'medium')
                if code not in NO_TEXT and unicodedata.category(chr(points[code]))[0] in 'LN'
                and any(row[-1] == '#' for row in tables[name][code])]
    if touching:
        raise SystemExit('glyphs that fill their last column: ' + ', '.join(touching))


def describe(code, point):
    if code in NO_TEXT:
        return 'no text glyph'
    return 'U+%04X %s' % (point, 'backslash' if point == 0x5C else chr(point))


def entry_lines(rows, hexw):
    """A picture's entry of the table: each row's value and its picture."""
    lines = []
    for y, row in enumerate(rows):
        value = int(row.replace('#', '1').replace('.', '0'), 2)
        opener = '{' if y == 0 else ' '
        closer = '},' if y == len(rows) - 1 else ','
        lines.append('    %s0x%0*X%s /* %s */' % (opener, hexw, value, closer, row))
    return lines


def emit(points, tables):
    out = []
    w = out.append
    w('// The text glyphs of --text: one picture of every code page 437 character')
    w('// per cell, row by row from the top, a set bit a dot; bit (width - 1) is')
    w('// the leftmost dot column. Generated by tools/make_text_glyphs.py from the')
    w('// X11 misc-fixed fonts 4x6, 5x7, 5x8, 7x14 and 10x20 (public domain: "Public')
    w('// domain font. Share and enjoy."; Debian xfonts-base), with the symbols')
    w('// 4x6 lacks and the letters that read better redrawn drawn by hand in the')
    w('// generator, and 5x7 for the size-2 letters that 5x8 draws five columns')
    w('// wide. Do not edit; change the')
    w('// generator and run:')
    w('//   /usr/bin/python3 tools/make_text_glyphs.py > src/glyphs/text_glyph_pictures.inc')
    w('// Included once, by text_glyphs.cpp.')
    specs = [
        ('small', 'uint8_t', 4, 8, 'Size 1: 4 dot columns, 8 dot rows.'),
        ('medium', 'uint8_t', 5, 8, 'Size 2: 5 dot columns, 8 dot rows.'),
        ('large', 'uint8_t', 8, 16, 'Size 3: 8 dot columns, 16 dot rows over two bands.'),
        ('sideways', 'uint16_t', 10, 26,
         'Sizes 4 and 5: the letter as it reads when the sheet is turned back,\n'
         '// 10 dot columns (the 10 dot rows of a turned line) by 26 rows (its 26 columns).'),
    ]
    for name, ctype, width, height, title in specs:
        w('')
        w('// ' + title)
        w('constexpr %s text_%s_rows[256][%d] = {' % (ctype, name, height))
        hexw = (width + 3) // 4
        for code in range(256):
            rows = tables[name][code]
            assert len(rows) == height and all(len(r) == width for r in rows), (name, code)
            w('    // 0x%02X %s' % (code, describe(code, points[code])))
            if code in NO_TEXT:
                w('    {},')
                continue
            out.extend(entry_lines(rows, hexw))
        w('};')
    return '\n'.join(out) + '\n'


def main():
    points, tables = make_tables()
    sys.stdout.write(emit(points, tables))


if __name__ == '__main__':
    main()
