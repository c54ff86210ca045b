#!/usr/bin/python3
"""Makes src/glyphs/text_glyph_pictures_24.inc, the text glyphs of --text for a
24-pin head, from Terminus Font (SIL Open Font License 1.1; Debian package
xfonts-terminus), and draws a page of words in each cell to look at.

Run by hand after changing a choice, never by the build:
    /usr/bin/python3 tools/make_text_glyphs_24.py > src/glyphs/text_glyph_pictures_24.inc
    /usr/bin/python3 tools/make_text_glyphs_24.py --pictures DIR   # DIR/words-24-CELL.png

The dots are 1/180 inch apart both ways. Every character that has a 9-pin text
glyph (make_text_glyphs.py: the same code points, the same codes without one)
gets one picture per cell:
  size 1   12 x 20  Terminus bold 10 x 20 (ter-u20b), one blank dot column
                    left of it and one right: strokes two dots wide, as a
                    letter-quality font's are, the line's 20 rows used as the
                    font's own line (capitals 13 rows, descenders 3, accents
                    above), so rows of text stand as far apart as the font's
                    lines do on a screen;
  size 2   15 x 20  the same letters, three blank columns left and two right:
                    no font draws 13 x 20 letters, and a wider one (ter-u22b,
                    ter-u24b) is taller than the band;
  size 3   24 x 40  Terminus bold 16 x 32 (ter-u32b), four blank dot rows
                    above and below and four columns at the left: strokes
                    three dots wide, capitals 20 dots (1/9 inch) high;
  sideways 25 x 78  Terminus 12 x 24 (ter-u24n) with each of its pixels two
                    dots across and three down, three blank rows above and
                    below and the last column blank: the letter as it reads
                    when the sheet is turned back, which the turned line
                    makes three times taller than wide, as the 9-pin sideways
                    letters are; its one-pixel strokes become two dots across
                    and three down, the weight of the upright sizes'.
The 12 x 24 sideways pictures are kept as the font draws them; the program
widens them into the cell when it is compiled (text_glyphs_24.cpp).

Why Terminus: of the freely licensed bitmap fonts that Debian ships it is the
one family with every code page 437 character (the screen's symbols for the
control bytes included) at every one of these sizes, with bold weights whose
two- and three-dot strokes print as solid lines on a 24-pin head, where
misc-fixed's 12 x 24 lacks 54 of the characters and has no face larger, and
Spleen lacks 48.
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_text_glyphs  # noqa: E402
import pcf_font  # noqa: E402

FONT_DIR = '/usr/share/fonts/X11/misc'
COPYRIGHT_FILE = '/usr/share/doc/xfonts-terminus/copyright'

# cell: (width, height, font, left, top, across, down): the font's picture
# set into the cell at column `left`, row `top`, each pixel `across` dots
# wide and `down` dots tall.
CELLS = [
    ('small', 12, 20, 'ter-u20b_unicode', 1, 0, 1, 1),
    ('medium', 15, 20, 'ter-u20b_unicode', 3, 0, 1, 1),
    ('large', 24, 40, 'ter-u32b_unicode', 4, 4, 1, 1),
    ('sideways', 25, 78, 'ter-u24n_unicode', 0, 3, 2, 3),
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
        raise SystemExit('%s lacks U+%04X (code 0x%02X)' % (font, point, code))
    return g


def in_cell(rows, width, height, left, top, across, down):
    """The picture, each pixel across x down dots, set into a blank cell."""
    cell = [['.'] * width for _ in range(height)]
    for y, row in enumerate(rows):
        for x, dot in enumerate(row):
            if dot != '#':
                continue
            for dy in range(down):
                for dx in range(across):
                    cy, cx = top + y * down + dy, left + x * across + dx
                    if not (0 <= cy < height and 0 <= cx < width):
                        raise SystemExit('a dot falls outside the %d x %d cell' % (width, height))
                    cell[cy][cx] = '#'
    return [''.join(r) for r in cell]


def make_tables():
    points = make_text_glyphs.code_points()
    fonts = {}
    tables = {}
    for name, width, height, font, left, top, across, down in CELLS:
        if font not in fonts:
            fonts[font] = pcf_font.read_pcf('%s/%s.pcf.gz' % (FONT_DIR, font))
        f = fonts[font]
        tables[name] = []
        for code in range(256):
            if code in make_text_glyphs.NO_TEXT:
                tables[name].append(None)
                continue
            rows = font_picture(f, points[code], code)
            cell = in_cell(rows, width, height, left, top, across, down)
            # The sideways table keeps the font's own picture; the cell is
            # made from it when the program is compiled.
            tables[name].append((rows, cell) if across * down > 1 else (cell, cell))
    check_letters_apart(points, tables)
    return points, tables


def check_letters_apart(points, tables):
    """Cells touch one another: no picture may fill its cell's last column, or
    its letter merges with the next one."""
    touching = ['%s 0x%02X' % (name, code) for name, *_ in CELLS for code in range(256)
                if tables[name][code] is not None and any(row[-1] == '#' for row in tables[name][code][1])]
    if touching:
        raise SystemExit('glyphs that fill their last column: ' + ', '.join(touching))


def licence_lines():
    """The font's copyright notice and its licence, which every copy of a
    modified version of the font carries."""
    text = open(COPYRIGHT_FILE, encoding='utf-8').read().splitlines()
    start = next(i for i, line in enumerate(text) if line.startswith('Terminus Font is licensed'))
    return [line.rstrip() for line in text[start:]]


def emit(points, tables):
    out = []
    w = out.append
    w('// The text glyphs of --text for a 24-pin head: one picture of every code page')
    w('// 437 character per cell, row by row from the top, a set bit a dot; bit')
    w('// (width - 1) is the leftmost dot column, the dots 1/180 inch apart both ways.')
    w('// Generated by tools/make_text_glyphs_24.py from Terminus Font, bold 10 x 20')
    w('// (ter-u20b: sizes 1 and 2), bold 16 x 32 (ter-u32b: size 3) and 12 x 24')
    w('// (ter-u24n: sizes 4 and 5, kept as the font draws it and widened into the')
    w('// 25 x 78 cell by text_glyphs_24.cpp), Debian package xfonts-terminus. These')
    w('// pictures are a modified version of that font, under its licence, which')
    w('// follows. Do not edit; change the generator and run:')
    w('//   /usr/bin/python3 tools/make_text_glyphs_24.py > src/glyphs/text_glyph_pictures_24.inc')
    w('// Included once, by text_glyphs_24.cpp.')
    w('//')
    for line in licence_lines():
        w(('// ' + line).rstrip())
    specs = [
        ('small', 'Size 1: 12 dot columns, 20 dot rows.'),
        ('medium', 'Size 2: 15 dot columns, 20 dot rows.'),
        ('large', 'Size 3: 24 dot columns, 40 dot rows over two bands.'),
        ('sideways', 'Sizes 4 and 5: the letter as it reads when the sheet is turned back, as the\n'
         '// font draws it, 12 pixels by 24; in the 25 x 78 cell each pixel is two dots\n'
         '// across and three down, below three blank rows.'),
    ]
    for name, title in specs:
        sample = next(t for t in tables[name] if t is not None)[0]
        width, height = len(sample[0]), len(sample)
        # The cells' rows as the program hands them out; the font's own
        # sideways pictures in the least that holds them.
        ctype = 'uint16_t' if name == 'sideways' else 'uint32_t'
        w('')
        w('// ' + title)
        w('constexpr %s text_%s_rows_24[256][%d] = {' % (ctype, name, height))
        hexw = (width + 3) // 4
        for code in range(256):
            w('    // 0x%02X %s' % (code, make_text_glyphs.describe(code, points[code])))
            if tables[name][code] is None:
                w('    {},')
                continue
            rows = tables[name][code][0]
            assert len(rows) == height and all(len(r) == width for r in rows), (name, code)
            out.extend(make_text_glyphs.entry_lines(rows, hexw))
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


def draw_words(tables, name, width, height, path):
    """The sample lines, one cell a character, as round dots on paper."""
    columns = max(len(line) for line in SAMPLE) + 2
    step = PICTURE_DPI // 180
    margin = 2 * step
    pixels_across = columns * width * step + 2 * margin
    pixels_down = len(SAMPLE) * height * step + 2 * margin
    paper = [bytearray([255]) * pixels_across for _ in range(pixels_down)]
    radius = DOT_DIAMETER / 2
    disc = [(dx, dy) for dy in range(-3, 4) for dx in range(-3, 4)
            if (dx * dx + dy * dy) <= radius * radius]
    for line_number, line in enumerate(SAMPLE):
        for k, char in enumerate(line):
            entry = tables[name][ord(char)]
            if entry is None:
                continue
            for y, row in enumerate(entry[1]):
                for x, dot in enumerate(row):
                    if dot != '#':
                        continue
                    cx = margin + ((k + 1) * width + x) * step + step // 2
                    cy = margin + (line_number * height + y) * step + step // 2
                    for dx, dy in disc:
                        paper[cy + dy][cx + dx] = 0
    write_png(path, paper)


def main():
    points, tables = make_tables()
    if len(sys.argv) == 3 and sys.argv[1] == '--pictures':
        for name, width, height, *_ in CELLS:
            draw_words(tables, name, width, height, os.path.join(sys.argv[2], 'words-24-%s.png' % name))
        return
    if len(sys.argv) != 1:
        raise SystemExit('usage: make_text_glyphs_24.py [--pictures DIR]')
    sys.stdout.write(emit(points, tables))


if __name__ == '__main__':
    main()
