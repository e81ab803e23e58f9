"""Pictures read back: screenshots (PPM) and the probe's frame dumps as
Pictures with y up, as the game draws; the loading screen, the map view of
the fixture, the ship, the notice panels in the game's font, and the first
pixel where two pictures differ."""
import os
import re

from harness.checks import check


BLACK, WHITE, BLUE = (0, 0, 0), (255, 255, 255), (0, 0, 255)


GREEN = (0, 255, 0)


class Picture:
    """A screenshot read with y up from the bottom-left corner, as the game
    draws: at(x, y) is one pixel, row(y) the bytes of the frame's 640 pixels."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def at(self, x, y):
        i = ((self.height - 1 - y) * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def row(self, y):
        i = (self.height - 1 - y) * self.width * 3
        return self.data[i:i + 640 * 3]

    def whole_row(self, y):
        i = (self.height - 1 - y) * self.width * 3
        return self.data[i:i + self.width * 3]


def read_ppm(blob):
    fields, pos = [], 0
    while len(fields) < 4:  # magic, width, height, maximum
        while blob[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not blob[pos:pos + 1].isspace():
            pos += 1
        fields.append(blob[start:pos])
    check(fields[0] == b"P6" and fields[3] == b"255", "unexpected screenshot format")
    width, height = int(fields[1]), int(fields[2])
    data = blob[pos + 1:pos + 1 + width * height * 3]
    return Picture(width, height, data) if len(data) == width * height * 3 else None


def runs_of(row, colour):
    """(start, length) of each run of one colour in a row's bytes."""
    pixel, out, x = bytes(colour), [], 0
    while True:
        i = row.find(pixel, x * 3)
        while i >= 0 and i % 3:
            i = row.find(pixel, i + 1)
        if i < 0:
            return out
        start = x = i // 3
        while row[x * 3:x * 3 + 3] == pixel:
            x += 1
        out.append((start, x - start))


ZERO_ROW = bytes(640 * 3)


def text_box(y, length):
    """Rows and columns a text line drawn at (100, y) can ink."""
    return range(y - 12, y), range(100, 100 + 8 * length)


def is_loading_screen(pic):
    """Black with blue ink only in the banner line at 465 and the loading line
    at 435, each spanning its text, in the 640 x 480 frame at bottom-left."""
    boxes = [text_box(465, len("Vantor 1.0")), text_box(435, len("Loading Map ... (96MB)"))]
    spans = [[640, -1], [640, -1]]
    for y in range(480):
        row = pic.row(y)
        if row == ZERO_ROW:
            continue
        box = next((k for k, (rows, _) in enumerate(boxes) if y in rows), None)
        if box is None:
            return False
        if any(pic.at(x, y) not in (BLACK, BLUE) for x in range(640)):
            return False
        ink = runs_of(row, BLUE)
        cols = boxes[box][1]
        for start, n in ink:
            if start < cols[0] or start + n - 1 > cols[-1]:
                return False
            spans[box][0] = min(spans[box][0], start)
            spans[box][1] = max(spans[box][1], start + n - 1)
    return all(span[0] < 108 and span[1] >= cols[-1] - 8 for span, (_, cols) in zip(spans, boxes))


MAP_REGION_W, MAP_REGION_H = 96, 370  # left of the text and below it, away from ship and bases


def find_camera(pic, fixture, max_sx=300, max_sy=800):
    """The one camera (sx, sy) under which the bottom-left region of the
    picture shows exactly the fixture (rock white, open black, y up), or None
    when none or several fit. The fixture is row stripes XOR column stripes,
    so column 0 of the picture fixes sy and row 0 fixes sx."""
    rows, cols = fixture

    def white(x, y):
        colour = pic.at(x, y)
        return 1 if colour == WHITE else 0 if colour == BLACK else None

    column = [white(0, y) for y in range(MAP_REGION_H)]
    row = [white(x, 0) for x in range(MAP_REGION_W)]
    if None in column or None in row:
        return None
    found = []
    for sy in range(max_sy + 1):
        flip = column[0] ^ rows[sy]  # the column stripe under screen column 0
        if any(column[y] ^ rows[y + sy] != flip for y in range(MAP_REGION_H)):
            continue
        for sx in range(max_sx + 1):
            if cols[sx] != flip or any(row[x] ^ cols[x + sx] != rows[sy] for x in range(MAP_REGION_W)):
                continue
            if all(white(x, y) == rows[y + sy] ^ cols[x + sx]
                   for y in range(MAP_REGION_H) for x in range(MAP_REGION_W)):
                found.append((sx, sy))
    return found[0] if len(found) == 1 else None


def find_ship(pic):
    """Centre of the player's ship from its health bar: a run of exactly 21
    green pixels 16 rows below the centre, the bar's left end 10 columns left
    of it. None when no such run is in the frame."""
    for y in range(480):
        for start, n in runs_of(pic.row(y), GREEN):
            if n == 21:
                return start + 10, y + 16
    return None


def green_pixels(pic, skip_row):
    return sum(n for y in range(480) if y != skip_row for _, n in runs_of(pic.row(y), GREEN))


def nose_sideways(pic, cx, cy):
    """True when the barrel of the ship centred at (cx, cy) ends beyond the
    left or right of its body (the body reaches 7 columns either side of the
    centre, the barrel 10): the nose within about 25 degrees of sideways."""
    return any(pic.at(x, y) == BLUE for y in range(max(cy - 5, 0), min(cy + 6, 480))
               for x in (cx - 10, cx - 9, cx + 9, cx + 10) if 0 <= x < 640)


def read_frame(path):
    """The probe's dump of the frame buffer as a 640 x 480 Picture."""
    with open(path, "rb") as f:
        data = f.read()
    check(len(data) == 640 * 480 * 3, "frame dump of %d bytes" % len(data))
    rows = [data[y * 1920:(y + 1) * 1920] for y in range(480)]
    return Picture(640, 480, b"".join(reversed(rows)))


def differences(pic, frame, place=(1, 0, 0)):
    """Pixels of the window that are not the frame at place (scale, x, y: each
    frame pixel a scale x scale block, the picture's bottom-left corner x
    columns right of and y rows above the window's) and black elsewhere:
    (count, first one as (x, y, window, frame))."""
    scale, px, py = place
    wide = {}
    wrong, first = 0, None
    for y in range(pic.height):
        fy = (y - py) // scale if y >= py else -1
        if 0 <= fy < 480:
            if fy not in wide:
                row = frame.row(fy)
                wide[fy] = b"".join(row[i:i + 3] * scale for i in range(0, 1920, 3))
            want = bytes(3 * px) + wide[fy]
        else:
            want = b""
        want = (want + bytes(3 * pic.width))[:3 * pic.width]
        got = pic.whole_row(y)
        if got != want:
            bad = [x for x in range(pic.width) if got[x * 3:x * 3 + 3] != want[x * 3:x * 3 + 3]]
            wrong += len(bad)
            first = first or (bad[0], y, pic.at(bad[0], y), tuple(want[bad[0] * 3:bad[0] * 3 + 3]))
    return wrong, first


def notice_box(pic, frame, text):
    """The pixels where the window differs from the frame, those of them
    outside the panel of the one-line notice text over the middle of the
    picture, and the notice read back from the picture."""
    left = (640 - (len(text) * 8 + 16)) // 2
    bad = [(x, y) for y in range(480) for x in range(640) if pic.at(x, y) != frame.at(x, y)]
    outside = [(x, y) for x, y in bad if not (left <= x < 640 - left and 228 <= y < 252)]
    return bad, outside, read_panel(pic, 1)[0]


def glyphs():
    """The game's font from its source: {12 rows of 8 bits: character}."""
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "raster", "glyphs.cpp")
    with open(source) as f:
        rows = re.findall(r"^\s*\{((?:0x[0-9A-Fa-f]{2},?\s*){12})\}", f.read(), re.M)
    check(len(rows) == 95, "the font has %d glyphs" % len(rows))
    return {tuple(int(v, 16) for v in re.findall(r"0x[0-9A-Fa-f]{2}", r)): chr(32 + i) for i, r in enumerate(rows)}


def read_panel(pic, count):
    """The count lines of a notice panel over the middle of the picture, read
    back cell by cell in the game's font (white ink), each line centred (its
    trailing blanks left out)."""
    font = glyphs()
    height = count * 15 + 9
    bottom = (480 - height) // 2
    lines = []
    for i in range(count):
        top = bottom + height - 4 - 15 * i

        def cell(x):
            bits = tuple(sum(0x80 >> j for j in range(8) if pic.at(x + j, top - r) == WHITE)
                         for r in range(1, 13))
            return font.get(bits)
        found = ""
        for length in range(1, 76):
            text = [cell(320 - 4 * length + 8 * k) for k in range(length)]
            if None not in text and text[0] != " ":
                found = "".join(text).rstrip()
        lines.append(found)
    return lines


# The loading screen's line of the full path a map was tried at, under the report.
PATH_ROWS = text_box(405, 67)[0]


def without_path_line(pic):
    """The picture with the path line's rows black: the one thing the Linux
    build draws otherwise (its own path)."""
    rows = bytearray(pic.data)
    for y in PATH_ROWS:
        i = (pic.height - 1 - y) * pic.width * 3
        rows[i:i + pic.width * 3] = bytes(pic.width * 3)
    return bytes(rows)


def path_line_spans(pic, length):
    """True when the path line's ink lies in the cells of a text of length
    characters at column 100 and reaches its last one."""
    rows, cols = text_box(405, length)
    inked = [x for y in rows for x in range(pic.width) if pic.at(x, y) != BLACK]
    return bool(inked) and min(inked) >= cols[0] and max(inked) < cols[-1] + 1 and max(inked) >= cols[-1] - 7
