#!/usr/bin/python3
"""Makes src/glyphs/drawing_glyph_pictures_24.inc, the shade, box-drawing and
block characters, the underscore and code 232 drawn for the 24-pin head,
whose dots lie 1/180 inch apart both ways.

Run by hand after changing a design, never by the build:
    /usr/bin/python3 tools/make_drawing_glyphs_24.py > src/glyphs/drawing_glyph_pictures_24.inc

Every character is drawn in each cell of the print, at the size on paper
that the 9-pin head gives it:
  size 1   12 x 20  (4 columns of 1/60 inch, a band of 8/72 inch)
  size 2   15 x 20
  size 3   24 x 40  (two bands)
  sideways 78 x 25  (a turned line: 26 columns of 1/60 inch, 10/72 inch)
Lines are as heavy as the 9-pin print's at the same size: 2 dots at sizes
1 and 2 (1/72 inch), 4 at size 3, and on the sideways cell 5 dot rows and
6 dot columns, where the 9-pin lines are two dots of the big head. A line
lies at the same rows or columns in every character of a cell, so lines
join across cells and bands; each arm of a character runs from its edge to
the lines it meets, double lines turning their corners without crossing.
The shades are not drawn per cell: each is a tile of 4 x 4 dots laid on
the page where the cell lies, so that a shaded area is one even texture
across cells and bands of any size. A dot of the 24-pin head is wider than
the dots' pitch, so the dark shade takes half of the places (a
checkerboard: about four fifths of the paper inked), the medium shade a
quarter and the light shade an eighth.
"""
import sys

# The arms of every line character: up, right, down, left; 1 single, 2 double.
ARMS = {
    179: (1, 0, 1, 0), 180: (1, 0, 1, 1), 181: (1, 0, 1, 2), 182: (2, 0, 2, 1),
    183: (0, 0, 2, 1), 184: (0, 0, 1, 2), 185: (2, 0, 2, 2), 186: (2, 0, 2, 0),
    187: (0, 0, 2, 2), 188: (2, 0, 0, 2), 189: (2, 0, 0, 1), 190: (1, 0, 0, 2),
    191: (0, 0, 1, 1), 192: (1, 1, 0, 0), 193: (1, 1, 0, 1), 194: (0, 1, 1, 1),
    195: (1, 1, 1, 0), 196: (0, 1, 0, 1), 197: (1, 1, 1, 1), 198: (1, 2, 1, 0),
    199: (2, 1, 2, 0), 200: (2, 2, 0, 0), 201: (0, 2, 2, 0), 202: (2, 2, 0, 2),
    203: (0, 2, 2, 2), 204: (2, 2, 2, 0), 205: (0, 2, 0, 2), 206: (2, 2, 2, 2),
    207: (1, 2, 0, 2), 208: (2, 1, 0, 1), 209: (0, 2, 1, 2), 210: (0, 1, 2, 1),
    211: (2, 1, 0, 0), 212: (1, 2, 0, 0), 213: (0, 2, 1, 0), 214: (0, 1, 2, 0),
    215: (2, 1, 2, 1), 216: (1, 2, 1, 2), 217: (1, 0, 0, 1), 218: (0, 1, 1, 0),
}

CODES = [95] + list(range(179, 224)) + [232]

NAMES = {
    95: 'underscore', 176: 'light shade', 177: 'medium shade', 178: 'dark shade',
    219: 'full block', 220: 'lower half block', 221: 'left half block',
    222: 'right half block', 223: 'upper half block', 232: 'line along the left edge',
}


class Cell:
    """A cell's size and where its lines lie: `rows` and `cols` give the first
    dot of the single line and of the two lines of a double one."""

    def __init__(self, name, width, height, line_rows, line_cols, single_row, double_rows, single_col,
                 double_cols):
        self.name, self.width, self.height = name, width, height
        self.line_rows, self.line_cols = line_rows, line_cols
        self.single_row, self.double_rows = single_row, double_rows
        self.single_col, self.double_cols = single_col, double_cols


CELLS = [
    Cell('small', 12, 20, 2, 2, 9, (6, 12), 5, (2, 8)),
    Cell('medium', 15, 20, 2, 2, 9, (6, 12), 6, (3, 9)),
    Cell('large', 24, 40, 4, 4, 18, (13, 23), 10, (5, 15)),
    Cell('sideways', 78, 25, 5, 6, 10, (5, 15), 36, (30, 42)),
]

# The shade tiles, 4 dots across and 4 down: '#' a dot.
SHADES = {
    176: ['#...', '....', '..#.', '....'],
    177: ['#...', '..#.', '#...', '..#.'],
    178: ['#.#.', '.#.#', '#.#.', '.#.#'],
}


def draw(code, c):
    """The character's dots in cell c, as a set of (x, y)."""
    w, h = c.width, c.height
    dots = set()

    def fill(x0, x1, y0, y1):  # inclusive
        for y in range(max(0, y0), min(h - 1, y1) + 1):
            for x in range(max(0, x0), min(w - 1, x1) + 1):
                dots.add((x, y))

    if code == 219:
        fill(0, w - 1, 0, h - 1)
    elif code == 220:
        fill(0, w - 1, h // 2, h - 1)
    elif code == 223:
        fill(0, w - 1, 0, h // 2 - 1)
    elif code == 221:
        fill(0, (w + 1) // 2 - 1, 0, h - 1)
    elif code == 222:
        fill((w + 1) // 2, w - 1, 0, h - 1)
    elif code == 95:
        fill(0, w - 1, h - c.line_rows, h - 1)
    elif code == 232:
        fill(0, c.line_cols - 1, 0, h - 1)
    else:
        draw_lines(ARMS[code], c, fill)
    return dots


def draw_lines(arms, c, fill):
    up, right, down, left = arms
    w, h, tr, tc = c.width, c.height, c.line_rows, c.line_cols
    vertical = max(up, down)
    horizontal = max(left, right)
    sr, (d1, d2) = c.single_row, c.double_rows
    sc, (e1, e2) = c.single_col, c.double_cols

    # Where the strokes down end and begin, by the horizontal lines they meet.
    def up_end(side):  # the last row of an up stroke on `side` (0 left line, 1 right line)
        if horizontal == 2:
            if vertical == 1:
                return d2 + tr - 1
            near_arm = left if side == 0 else right
            return d1 + tr - 1 if near_arm else d2 + tr - 1
        return sr + tr - 1

    def down_start(side):
        if horizontal == 2:
            if vertical == 1:
                return d1
            near_arm = left if side == 0 else right
            return d2 if near_arm else d1
        return sr

    if vertical == 1:
        if up:
            fill(sc, sc + tc - 1, 0, up_end(0))
        if down:
            fill(sc, sc + tc - 1, down_start(0), h - 1)
    elif vertical == 2:
        for side, x in ((0, e1), (1, e2)):
            if up:
                fill(x, x + tc - 1, 0, up_end(side))
            if down:
                fill(x, x + tc - 1, down_start(side), h - 1)

    # Which rows the line down on `side` covers, to tell where a stroke across stops.
    def covers(side, y0, y1):
        spans = []
        if up:
            spans.append((0, up_end(side)))
        if down:
            spans.append((down_start(side), h - 1))
        return any(a <= y0 and y1 <= b for a, b in spans)

    strokes = [sr] if horizontal == 1 else [d1, d2] if horizontal == 2 else []
    for y in strokes:
        for arm, side in ((left, 0), (right, 1)):
            if not arm:
                continue
            if vertical == 0:
                reach = (sc, sc + tc - 1)  # to the middle, where the other arm begins
            elif vertical == 1:
                reach = (sc, sc + tc - 1)
            elif horizontal == 1:
                # A single stroke stops at the near line where the double line
                # runs on both sides of it, and else crosses to the far one.
                near = e1 if side == 0 else e2
                far = e2 if side == 0 else e1
                reach = (near, near + tc - 1) if up and down else (far, far + tc - 1)
            else:
                near = e1 if side == 0 else e2
                far = e2 if side == 0 else e1
                reach = (near, near + tc - 1) if covers(side, y, y + tr - 1) else (far, far + tc - 1)
            if side == 0:
                fill(0, reach[1], y, y + tr - 1)
            else:
                fill(reach[0], w - 1, y, y + tr - 1)


def name_of(code):
    if code in NAMES:
        return NAMES[code]
    return bytes([code]).decode('cp437')


def emit_table(c, out, by_columns):
    """The cell's table: row by row (an upright cell), or column by column as
    the head prints them (the sideways cell, whose rows are wider than a
    table entry)."""
    lines_of, along = (c.width, c.height) if by_columns else (c.height, c.width)
    if by_columns:
        out.append('// %s: %d dot columns of %d dot rows, as the head prints them: each line one column,'
                   % (c.name.capitalize(), c.width, c.height))
        out.append('// from the left; its picture the top dot row first, bit %d. The sheet turned back a quarter'
                   % (c.height - 1))
        out.append('// as it is read shows the character upright, mirrored here.')
        out.append('constexpr uint32_t drawing_%s_columns_24[drawing_codes_24][%d] = {' % (c.name, c.width))
    else:
        out.append('// %s: %d dot columns, %d dot rows; row by row from the top, bit %d the leftmost dot.'
                   % (c.name.capitalize(), c.width, c.height, c.width - 1))
        out.append('constexpr uint32_t drawing_%s_rows_24[drawing_codes_24][%d] = {' % (c.name, c.height))
    for code in CODES:
        dots = draw(code, c)
        out.append('    // 0x%02X %s%s' % (code, name_of(code), " (a turned line's character)" if by_columns else ''))
        lines = []
        for i in range(lines_of):
            value = 0
            picture = ''
            for j in range(along):
                on = ((i, j) if by_columns else (j, i)) in dots
                value = value << 1 | on
                picture += '#' if on else '.'
            lines.append('0x%0*X, /* %s */' % (7 if by_columns else 6, value, picture))
        emit_entry(lines, out)
    out.append('};')
    out.append('')


def emit_entry(lines, out):
    """One entry of a table, its lines each a value and its picture."""
    lines[-1] = lines[-1].replace(', /*', '}, /*')
    out.append('    {' + lines[0])
    for line in lines[1:]:
        out.append('     ' + line)


def main():
    out = [
        '// The drawing characters of the 24-pin head: the underscore, the box-drawing',
        '// and block characters (0xB3 to 0xDF) and code 232, one picture per cell, and',
        '// the shades (0xB0 to 0xB2) as tiles; a set bit a dot. Generated by',
        '// tools/make_drawing_glyphs_24.py (its header says how the lines are laid',
        '// out). Do not edit; change the generator and run:',
        '//   /usr/bin/python3 tools/make_drawing_glyphs_24.py > src/glyphs/drawing_glyph_pictures_24.inc',
        '// Included once, by glyphs_24.cpp.',
        '',
        '// The codes drawn, in the order of the tables.',
        'constexpr int drawing_codes_24 = %d;' % len(CODES),
        'constexpr uint8_t drawing_code_list_24[drawing_codes_24] = {',
    ]
    for i in range(0, len(CODES), 12):
        out.append('    ' + ', '.join('0x%02X' % c for c in CODES[i:i + 12]) + ',')
    out.append('};')
    out.append('')
    out.append('// The shades ░ ▒ ▓ (0xB0 to 0xB2), tiles of 4 x 4 dots laid on the page at the dots')
    out.append('// the cell covers; row by row from the top, bit 3 the leftmost dot.')
    out.append('constexpr uint8_t shade_tiles_24[3][4] = {')
    for code in (176, 177, 178):
        tile = SHADES[code]
        out.append('    // 0x%02X %s' % (code, NAMES[code]))
        emit_entry(['0x%X, /* %s */' % (int(row.replace('#', '1').replace('.', '0'), 2), row) for row in tile], out)
    out.append('};')
    out.append('')
    for c in CELLS:
        emit_table(c, out, c.name == 'sideways')
    sys.stdout.write('\n'.join(out))


if __name__ == '__main__':
    main()
