#!/usr/bin/python3
"""Makes src/glyphs/text_glyph_pictures_24.inc, the text glyphs of --text for a
24-pin head, from the X11 misc-fixed font 10x20 (public domain: "Public domain
font. Share and enjoy."; Debian package xfonts-base), and draws a page of
words in each cell to look at.

Run by hand after changing a choice, never by the build:
    /usr/bin/python3 tools/make_text_glyphs_24.py > src/glyphs/text_glyph_pictures_24.inc
    /usr/bin/python3 tools/make_text_glyphs_24.py --pictures DIR   # DIR/words-24-CELL.png
    /usr/bin/python3 tools/make_text_glyphs_24.py --ocr FILE...    # the fonts compared, below

The table holds one 10 x 20 picture of every character that has a 9-pin text
glyph (make_text_glyphs.py: the same code points, the same codes without
one); text_glyphs_24.cpp sets it into each cell of dots 1/180 inch apart when
the program is compiled, as CELLS below says:
  size 1   12 x 20  as drawn, a blank dot column at its left;
  size 2   15 x 20  as drawn, two blank columns at its left;
  size 3   24 x 40  twice as large with its diagonals smoothed (Scale2x:
                    a dot of a doubled pixel takes the colour of the two
                    neighbours that meet at its corner when they agree and
                    the other two do not);
  sideways 25 x 78  three times as large with its diagonals smoothed
                    (Scale3x), its pixel columns then 2 and 3 dots wide in
                    turn (a column 2 dots wide leaves out its middle third):
                    24 x 60 dots, the letter as it reads when the sheet is
                    turned back, nine blank rows above it. A pixel is 2.5 x
                    3 dots, as wide and as tall on paper as a pixel of the
                    9-pin sideways letter (1/72 x 1/60 inch), and every
                    stroke two pixels wide is 5 dots wide wherever it
                    stands (the letters stand in columns 1 to 8: 2, 3, 2,
                    3, ... dots; columns 0 and 9 are 2 dots each).
Every cell keeps its last column blank, so that letters never touch.

Why 10x20: of the freely licensed bitmap fonts Debian ships it is one that has
every code page 437 character (the screen's symbols for the control bytes
included), and its strokes are two pixels wide, as a letter-quality font's
are at 180 dots per inch. OCR (tesseract --psm 6, --ocr) of 120 lines of
code page 437 text (it_ittech.txt, dumpexe_manual.txt and wwiv_bredit.txt of
the users' files) drawn as 0.2 mm dots read these shares of the words (837
of them):
  size 1   10x20 0.949, 9x18 0.935, Terminus bold 10x20 0.928;
  size 3   10x20 smoothed 0.951, Terminus bold 16x32 0.915, bold 14x28
           0.914, 10x20 doubled without smoothing 0.910;
  sideways 10x20 smoothed three times as large, 2.5 x 3 dots a pixel
           0.949 (its columns 1 to 8 3, 2, 3, ... dots wide instead:
           0.946), the same unsmoothed 0.901; smoothed twice as
           large, its rows one and two dots tall in turn (2 x 3 dots a
           pixel: 0.8 of the 9-pin sideways letter's width) 0.934, without
           smoothing 0.909, Terminus bold 12x24 (2 x 3) 0.869, bold 10x20
           0.866, 9x18 (2 x 4) 0.842, Terminus 12x24 0.775.
misc-fixed's 12x24 lacks 54 of the characters, Spleen 48. The comparison
needs tesseract-ocr and the Terminus fonts (xfonts-terminus) besides.
"""
import collections
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_text_glyphs  # noqa: E402
import pcf_font  # noqa: E402

FONT_DIR = '/usr/share/fonts/X11/misc'
FONT = '10x20'

# cell: (width, height, left, top, drawing): the font's picture set into the
# cell at column `left`, row `top`, drawn as text_glyphs_24.cpp draws it:
# 'as drawn', 'smoothed double' (Scale2x) or 'smoothed triple sideways'
# (Scale3x, its pixel columns 2 and 3 dots wide in turn). The comparison
# below also draws 'smoothed double taller' (Scale2x, its rows one and two
# dots tall in turn: the sideways letter 0.8 as wide) and 'triple sideways'
# (each pixel 2 or 3 x 3 dots, unsmoothed).
CELLS = [
    ('small', 12, 20, 1, 0, 'as drawn'),
    ('medium', 15, 20, 2, 0, 'as drawn'),
    ('large', 24, 40, 2, 0, 'smoothed double'),
    ('sideways', 25, 78, 0, 9, 'smoothed triple sideways'),
]

SAMPLE = [
    'Dear reader, this page shows the letters of --text at one cell:',
    'THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789',
    'the quick brown fox jumps over the lazy dog (and back) again.',
    'Invoice 2024-117: 12 x 3.50 = 42.00; total due 1,234.56 [paid].',
    'Caf\x82 \x81ber Stra\xe1e, \x90t\x82, A\xa4o: \x84\x94\x81 \x8e\x99\x9a \x87\x80 \xe0\xe1\xe3 \xe4\xe6 \xf1\xf6\xfb\xfd',
    'Symbols: \x01 \x02 \x03 \x04 \x05 \x06 \x0e \x0f \x10 \x11 \x18 \x19 \x1a \x1b \x1e \x1f \x7f',
]


def font_picture(font, point, code):
    g = font.glyphs.get(point)
    if g is None:
        raise SystemExit('%s lacks U+%04X (code 0x%02X)' % (FONT, point, code))
    return g


def upscaled(rows, factor, block_of):
    """The picture `factor` times as large, each pixel's factor x factor dots
    (row by row) as block_of(at, y, x) gives them, at(y, x) telling whether
    a pixel is set (blank outside the picture)."""
    height, width = len(rows), len(rows[0])

    def at(y, x):
        return 0 <= y < height and 0 <= x < width and rows[y][x] == '#'

    out = [['.'] * (factor * width) for _ in range(factor * height)]
    for y in range(height):
        for x in range(width):
            for k, dot in enumerate(block_of(at, y, x)):
                out[factor * y + k // factor][factor * x + k % factor] = '#' if dot else '.'
    return [''.join(r) for r in out]


def scale2x(rows):
    """Twice as large, a dot of a doubled pixel p taking the colour of its
    corner's two neighbours (of a above, b right, c left, e below) when they
    agree and the other two do not."""

    def corners(at, y, x):
        p, a, b, c, e = at(y, x), at(y - 1, x), at(y, x + 1), at(y, x - 1), at(y + 1, x)
        return [a if c == a and c != e and a != b else p, b if a == b and a != c and b != e else p,
                c if e == c and e != b and c != a else p, e if b == e and b != a and e != c else p]

    return upscaled(rows, 2, corners)


def scale3x(rows):
    """Three times as large (AdvMAME3x): of the pixel e with a b c above,
    d and f beside and g h i below, a corner dot takes the colour of the two
    neighbours that meet there when they agree and the other two do not, a
    side dot the same where the diagonal passes by."""

    def block(at, y, x):
        a, b, c = at(y - 1, x - 1), at(y - 1, x), at(y - 1, x + 1)
        d, e, f = at(y, x - 1), at(y, x), at(y, x + 1)
        g, h, i = at(y + 1, x - 1), at(y + 1, x), at(y + 1, x + 1)
        top_left = d == b and b != f and d != h
        top_right = b == f and b != d and f != h
        bottom_left = d == h and d != b and h != f
        bottom_right = h == f and d != h and b != f
        return [d if top_left else e, b if (top_left and e != c) or (top_right and e != a) else e,
                f if top_right else e,
                d if (top_left and e != g) or (bottom_left and e != a) else e, e,
                f if (top_right and e != i) or (bottom_right and e != c) else e,
                d if bottom_left else e, h if (bottom_left and e != i) or (bottom_right and e != g) else e,
                f if bottom_right else e]

    return upscaled(rows, 3, block)


# The sideways cell's widths of the picture's columns, in dots.
SIDEWAYS_COLUMN_WIDTHS = [2, 2, 3, 2, 3, 2, 3, 2, 3, 2]


def narrowed(thrice):
    """Of each pixel column's three dot columns, a column 2 dots wide keeps
    the outer two."""
    keep = [3 * x + third for x, w in enumerate(SIDEWAYS_COLUMN_WIDTHS) for third in range(3)
            if w == 3 or third != 1]
    return [''.join(row[k] for k in keep) for row in thrice]


def drawn_as(rows, drawing):
    if drawing == 'as drawn':
        return rows
    if drawing == 'smoothed triple sideways':
        return narrowed(scale3x(rows))
    if drawing == 'triple sideways':
        return narrowed(scaled(rows, 3, 3))
    twice = scale2x(rows)
    if drawing == 'smoothed double':
        return twice
    return [row for r, row in enumerate(twice) for _ in range(1 + r % 2)]


def in_cell(rows, width, height, left, top, drawing='as drawn'):
    """The picture, drawn as the cell draws it, set into a blank cell."""
    rows = drawn_as(rows, drawing)
    if left + len(rows[0]) > width or top + len(rows) > height:
        raise SystemExit('a picture does not fit in the %d x %d cell' % (width, height))
    return ['.' * width for _ in range(top)] + ['.' * left + row + '.' * (width - left - len(row)) for row in rows] + \
        ['.' * width for _ in range(height - top - len(rows))]


def make_tables():
    """The font's picture of every character with a text glyph (None for the
    others), and the cells made from it."""
    points = make_text_glyphs.code_points()
    font = pcf_font.read_pcf('%s/%s.pcf.gz' % (FONT_DIR, FONT))
    pictures = [None if code in make_text_glyphs.NO_TEXT else font_picture(font, points[code], code)
                for code in range(256)]
    cells = {name: [None if rows is None else in_cell(rows, width, height, left, top, drawing)
                    for rows in pictures]
             for name, width, height, left, top, drawing in CELLS}
    check_letters_apart(cells)
    return points, pictures, cells


def check_letters_apart(cells):
    """Cells touch one another: no glyph may fill its cell's last column, or
    its letter merges with the next one."""
    touching = ['%s 0x%02X' % (name, code) for name, *_ in CELLS for code in range(256)
                if cells[name][code] is not None and any(row[-1] == '#' for row in cells[name][code])]
    if touching:
        raise SystemExit('glyphs that fill their last column: ' + ', '.join(touching))


def emit(points, pictures):
    out = []
    w = out.append
    w('// The text glyphs of --text for a 24-pin head: one picture of every code page')
    w('// 437 character, row by row from the top, a set bit a dot; bit 9 is the')
    w('// leftmost dot column. text_glyphs_24.cpp sets each picture into the cells')
    w('// of dots 1/180 inch apart: at sizes 1 and 2 as drawn, at size 3 twice as')
    w('// large with its diagonals smoothed (Scale2x), sideways three times as large')
    w('// smoothed (Scale3x), its pixel columns 2 and 3 dots wide in turn. Generated by')
    w('// tools/make_text_glyphs_24.py from the X11 misc-fixed font 10x20 (public')
    w('// domain: "Public domain font. Share and enjoy."; Debian xfonts-base).')
    w('// Do not edit; change the generator and run:')
    w('//   /usr/bin/python3 tools/make_text_glyphs_24.py > src/glyphs/text_glyph_pictures_24.inc')
    w('// Included once, by text_glyphs_24.cpp.')
    w('')
    w('constexpr uint16_t text_rows_24[256][20] = {')
    for code in range(256):
        w('    // 0x%02X %s' % (code, make_text_glyphs.describe(code, points[code])))
        if pictures[code] is None:
            w('    {},')
            continue
        assert len(pictures[code]) == 20 and all(len(r) == 10 for r in pictures[code]), code
        out.extend(make_text_glyphs.entry_lines(pictures[code], 3))
    w('};')
    return '\n'.join(out) + '\n'


# ---- Pictures of a page of words ---------------------------------------------

PICTURE_DPI = 540  # three pixels a dot: a dot's disc is drawn at its size
DOT_DIAMETER = 0.2 / 25.4 * PICTURE_DPI  # a 24-pin head's pin: 0.2 mm


def write_png(path, rows):
    width, height = len(rows[0]), len(rows)
    raw = b''.join(b'\0' + bytes(r) for r in rows)

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 0, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def draw_lines(lines, cells, width, height, path):
    """The lines, one cell a character (cells: code -> picture), as round
    dots on paper."""
    columns = max(len(line) for line in lines) + 2
    step = PICTURE_DPI // 180
    margin = 2 * step
    pixels_across = columns * width * step + 2 * margin
    pixels_down = len(lines) * height * step + 2 * margin
    paper = [bytearray([255]) * pixels_across for _ in range(pixels_down)]
    radius = DOT_DIAMETER / 2
    disc = [(dx, dy) for dy in range(-3, 4) for dx in range(-3, 4) if (dx * dx + dy * dy) <= radius * radius]
    for line_number, line in enumerate(lines):
        for k, char in enumerate(line):
            cell = cells.get(ord(char))
            if cell is None:
                continue
            for y, row in enumerate(cell):
                for x, dot in enumerate(row):
                    if dot != '#':
                        continue
                    cx = margin + ((k + 1) * width + x) * step + step // 2
                    cy = margin + (line_number * height + y) * step + step // 2
                    for dx, dy in disc:
                        paper[cy + dy][cx + dx] = 0
    write_png(path, paper)


# ---- OCR of the candidate fonts ---------------------------------------------

# (cell, font, left, top, drawing, across, down): drawn as the cell draws it,
# then each dot across x down dots; the chosen ones first.
CANDIDATES = [
    ('small', '10x20', 1, 0, 'as drawn', 1, 1), ('small', '9x18', 1, 1, 'as drawn', 1, 1),
    ('small', 'ter-u20b_unicode', 1, 0, 'as drawn', 1, 1),
    ('large', '10x20', 2, 0, 'smoothed double', 1, 1), ('large', '10x20', 2, 0, 'as drawn', 2, 2),
    ('large', 'ter-u32b_unicode', 4, 4, 'as drawn', 1, 1), ('large', 'ter-u28b_unicode', 5, 6, 'as drawn', 1, 1),
    ('sideways', '10x20', 0, 9, 'smoothed triple sideways', 1, 1), ('sideways', '10x20', 0, 9, 'triple sideways', 1, 1),
    ('sideways', '10x20', 2, 9, 'smoothed double taller', 1, 1), ('sideways', '10x20', 2, 9, 'as drawn', 2, 3),
    ('sideways', 'ter-u24b_unicode', 0, 3, 'as drawn', 2, 3), ('sideways', 'ter-u24n_unicode', 0, 3, 'as drawn', 2, 3),
    ('sideways', 'ter-u20b_unicode', 2, 9, 'as drawn', 2, 3), ('sideways', '9x18', 3, 3, 'as drawn', 2, 4),
]


def scaled(rows, across, down):
    return [''.join(dot * across for dot in row) for row in rows for _ in range(down)]


def words_of(text):
    return re.findall(r'[A-Za-z0-9]{2,}', text)


def compare_fonts(files):
    """Draws lines 10 to 200 of each file that hold three words or more (120
    lines at most) in each candidate's cell and prints the share of their
    words that tesseract reads back. Needs tesseract-ocr and the fonts."""
    lines = []
    for name in files:
        for raw in open(name, 'rb').read().split(b'\n')[10:200]:
            line = ''.join(chr(b) if 32 <= b < 127 else ' ' for b in raw.rstrip(b'\r'))[:78]
            if len(words_of(line)) >= 3:
                lines.append(line)
    lines = lines[:120]
    truth = collections.Counter(w for line in lines for w in words_of(line))
    sizes = {name: (width, height) for name, width, height, *_ in CELLS}
    fonts = {}
    with tempfile.TemporaryDirectory() as folder:
        for cell, font, left, top, drawing, across, down in CANDIDATES:
            if font not in fonts:
                fonts[font] = pcf_font.read_pcf('%s/%s.pcf.gz' % (FONT_DIR, font))
            width, height = sizes[cell]
            cells = {ord(c): in_cell(scaled(drawn_as(fonts[font].glyphs[ord(c)], drawing), across, down), width,
                                     height, left, top)
                     for line in lines for c in line if c != ' '}
            path = os.path.join(folder, 'page.png')
            draw_lines(lines, cells, width, height, path)
            read = subprocess.run(['tesseract', path, '-', '--psm', '6'], capture_output=True, text=True).stdout
            got = collections.Counter(words_of(read))
            share = sum(min(n, got[w]) for w, n in truth.items()) / sum(truth.values())
            print('%-9s %-17s %-23s %d x %d: %.3f of %d words' % (cell, font, drawing, across, down, share,
                                                                  sum(truth.values())))


def main():
    points, pictures, cells = make_tables()
    if len(sys.argv) == 3 and sys.argv[1] == '--pictures':
        for name, width, height, *_ in CELLS:
            by_code = {code: cell for code, cell in enumerate(cells[name]) if cell is not None}
            draw_lines(SAMPLE, by_code, width, height, os.path.join(sys.argv[2], 'words-24-%s.png' % name))
        return
    if len(sys.argv) > 2 and sys.argv[1] == '--ocr':
        compare_fonts(sys.argv[2:])
        return
    if len(sys.argv) != 1:
        raise SystemExit('usage: make_text_glyphs_24.py [--pictures DIR | --ocr FILE...]')
    sys.stdout.write(emit(points, pictures))


if __name__ == '__main__':
    main()
