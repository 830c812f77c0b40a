"""PNG writing for the generators of the project's data: images drawn pixel by pixel, written with
zlib and nothing else, a colour blend, and the pictures that more than one generator draws."""
import struct
import zlib


def write_png(path, width, height, channels, pixel):
    """pixel(x, y) -> tuple of `channels` bytes; row 0 is the top row."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    colour_type = {3: 2, 4: 6}[channels]
    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, colour_type, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(bytes(raw), 9))
    png += chunk(b'IEND', b'')
    with open(path, 'wb') as out:
        out.write(png)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def back_pixel(size):
    """A white arrow pointing left on a round dark button; transparent outside."""
    def pixel(x, y):
        u = (x + 0.5) / size - 0.5
        v = (y + 0.5) / size - 0.5
        if u * u + v * v > 0.23:
            return (0, 0, 0, 0)
        head = u < -0.05 and abs(v) < (u + 0.33) * 1.1
        shaft = -0.06 <= u < 0.28 and abs(v) < 0.07
        if head or shaft:
            return (255, 255, 255, 255)
        return (40, 50, 70, 220)
    return pixel
