#!/usr/bin/env python3
"""Draws the add-in's button icons: resources/icons/<id>.ico, each with a
16 x 16 and a 32 x 32 image of 16 colours. An icon is a coloured tile whose
colour follows from its id, with the id's three digits as white bars, so
that two buttons can be told apart in the host. Run it again after adding
an id; the files are checked in, so neither build needs Python."""
import os
import struct

IDS = sorted({
    240, 241, 268, 269, 270, 275, 276, 277, 278, 279, 280, 289, 290, 291, 292,
    293, 294, 295, 296, 297, 298, 300, 301, 302, 303, 304, 305, 306, 307, 308,
    309, 310, 312, 313, 314, 315, 319, 320, 321, 322, 323, 324, 325, 326, 330,
    331, 332, 333, 334, 335, 336, 337, 338, 339, 341, 346, 350, 351, 352, 353,
    354, 355, 356, 357, 358,
})

PALETTE = [
    (0, 0, 0), (255, 255, 255), (0, 84, 147), (0, 128, 96), (160, 64, 0),
    (128, 0, 128), (0, 112, 160), (96, 96, 96), (176, 32, 48), (32, 96, 32),
    (112, 72, 0), (64, 64, 160), (0, 136, 136), (144, 48, 96), (72, 104, 40),
    (48, 48, 48),
]
TRANSPARENT, WHITE = 0, 1


def pixels(icon_id, size):
    tile = 2 + icon_id % 14
    grid = [[tile] * size for _ in range(size)]
    for corner in ((0, 0), (0, size - 1), (size - 1, 0), (size - 1, size - 1)):
        grid[corner[1]][corner[0]] = TRANSPARENT
    digits = [int(d) for d in str(icon_id)]
    unit = size // 8
    for index, digit in enumerate(digits):
        left = unit * (1 + 2 * index)
        height = max(1, (size - 2 * unit) * (digit + 1) // 10)
        for y in range(size - unit - height, size - unit):
            for x in range(left, left + unit):
                grid[y][x] = WHITE
    return grid


def image(icon_id, size):
    grid = pixels(icon_id, size)
    xor_row = (size * 4 // 8 + 3) & ~3
    and_row = (size // 8 + 3) & ~3
    xor = bytearray()
    mask = bytearray()
    for row in reversed(grid):  # bottom-up
        packed = bytearray(xor_row)
        bits = bytearray(and_row)
        for x, colour in enumerate(row):
            packed[x // 2] |= colour << (4 if x % 2 == 0 else 0)
            if colour == TRANSPARENT:
                bits[x // 8] |= 0x80 >> (x % 8)
        xor += packed
        mask += bits
    header = struct.pack('<IiiHHIIiiII', 40, size, 2 * size, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + bytes(xor) + bytes(mask)


def icon(icon_id):
    images = [image(icon_id, size) for size in (16, 32)]
    offset = 6 + 16 * len(images)
    directory = struct.pack('<HHH', 0, 1, len(images))
    for size, data in zip((16, 32), images):
        directory += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    return directory + b''.join(images)


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'icons')
    os.makedirs(folder, exist_ok=True)
    for icon_id in IDS:
        with open(os.path.join(folder, f'{icon_id}.ico'), 'wb') as out:
            out.write(icon(icon_id))


if __name__ == '__main__':
    main()
