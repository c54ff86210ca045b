"""Reads an X11 PCF bitmap font (optionally gzipped) into character cells.

Used by make_text_glyphs.py; nothing in the build imports it.
Format: the PCF tables of the X server's font library (table of contents,
metrics, bitmaps, encodings, accelerators), each with its own byte order.
"""
import gzip
import struct

PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_ACCELERATORS = 1 << 1
PCF_BDF_ACCELERATORS = 1 << 8
PCF_COMPRESSED_METRICS = 0x100


class Font:
    """cell_width, ascent, descent; glyphs: code point -> rows of the cell,
    each row a string of '#' and '.' cell_width long, ascent + descent rows."""

    def __init__(self, cell_width, ascent, descent, glyphs):
        self.cell_width = cell_width
        self.ascent = ascent
        self.descent = descent
        self.glyphs = glyphs


def _order(fmt):
    return '>' if fmt & 4 else '<'


def read_pcf(path):
    data = gzip.open(path).read() if path.endswith('.gz') else open(path, 'rb').read()
    if data[:4] != b'\x01fcp':
        raise ValueError(path + ': not a PCF font')
    (count,) = struct.unpack_from('<i', data, 4)
    tables = {}
    for t in range(count):
        kind, fmt, size, offset = struct.unpack_from('<iiii', data, 8 + 16 * t)
        tables[kind] = (fmt, offset)

    def table(kind):
        fmt, offset = tables[kind]
        (fmt,) = struct.unpack_from('<i', data, offset)
        return fmt, offset + 4, _order(fmt)

    # Font ascent and descent: the cell every glyph stands in.
    fmt, pos, bo = table(PCF_BDF_ACCELERATORS if PCF_BDF_ACCELERATORS in tables else PCF_ACCELERATORS)
    ascent, descent = struct.unpack_from(bo + 'ii', data, pos + 8)

    fmt, pos, bo = table(PCF_METRICS)
    metrics = []
    if fmt & PCF_COMPRESSED_METRICS:
        (n,) = struct.unpack_from(bo + 'h', data, pos)
        pos += 2
        for i in range(n):
            lsb, rsb, width, asc, desc = (b - 0x80 for b in data[pos + 5 * i:pos + 5 * i + 5])
            metrics.append((lsb, rsb, width, asc, desc))
    else:
        (n,) = struct.unpack_from(bo + 'i', data, pos)
        pos += 4
        for i in range(n):
            lsb, rsb, width, asc, desc, _ = struct.unpack_from(bo + 'hhhhhH', data, pos + 12 * i)
            metrics.append((lsb, rsb, width, asc, desc))

    fmt, pos, bo = table(PCF_BITMAPS)
    (n,) = struct.unpack_from(bo + 'i', data, pos)
    offsets = struct.unpack_from(bo + '%di' % n, data, pos + 4)
    bitmaps = pos + 4 + 4 * n + 16
    pad = 1 << (fmt & 3)
    msbit = bool(fmt & 8)
    if (fmt >> 4) & 3:
        raise ValueError(path + ': scan units other than bytes are not read')

    fmt, pos, bo = table(PCF_BDF_ENCODINGS)
    min2, max2, min1, max1, _default = struct.unpack_from(bo + 'hhhhh', data, pos)
    span = max2 - min2 + 1
    index_count = span * (max1 - min1 + 1)
    indices = struct.unpack_from(bo + '%dH' % index_count, data, pos + 10)

    cell_width = max(m[2] for m in metrics)
    glyphs = {}
    for k, glyph in enumerate(indices):
        if glyph == 0xFFFF:
            continue
        code = (min1 + k // span) * 256 + min2 + k % span
        lsb, rsb, width, asc, desc = metrics[glyph]
        row_bytes = ((rsb - lsb + 7) // 8 + pad - 1) // pad * pad
        cell = [['.'] * cell_width for _ in range(ascent + descent)]
        for y in range(asc + desc):
            top = ascent - asc + y
            for x in range(rsb - lsb):
                byte = data[bitmaps + offsets[glyph] + y * row_bytes + x // 8]
                bit = (byte >> (7 - x % 8)) & 1 if msbit else (byte >> (x % 8)) & 1
                cx = lsb + x
                if bit and 0 <= top < ascent + descent and 0 <= cx < cell_width:
                    cell[top][cx] = '#'
        glyphs[code] = [''.join(r) for r in cell]
    return Font(cell_width, ascent, descent, glyphs)
