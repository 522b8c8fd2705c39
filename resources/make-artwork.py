#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Draws Drellik's two pictures: the window icon and the banner logo.

The pictures are the project's own: a display bezel whose screen shows a
sync pulse train, the thing the program lets the operator shape. They are
drawn large and scaled down, so the edges are smooth, and written in the
exact formats the main dialog expects: a 32 x 32 icon with 256 colours and
a 100 x 84 bitmap with 24-bit colour. The desktop's icon theme gets the
same icon as PNG files in packaging/icons/: the window icon itself and a
256 x 256 rendering of its drawing.

Run from anywhere; the files are written beside this script and there:
    /usr/bin/python3 resources/make-artwork.py
"""

import os
import struct

from PIL import Image, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
DESKTOP_ICONS = os.path.join(HERE, os.pardir, "packaging", "icons", "hicolor")
SCALE = 8  # drawing resolution over the final one

BEZEL_TOP = (196, 205, 219)
BEZEL_BOTTOM = (92, 102, 120)
SCREEN_TOP = (14, 40, 92)
SCREEN_BOTTOM = (6, 14, 40)
PULSE = (64, 224, 255)
PULSE_GLOW = (30, 150, 255)
ACCENT = (255, 160, 40)


def vertical_gradient(size, top, bottom):
    width, height = size
    strip = Image.new("RGB", (1, height))
    for y in range(height):
        t = y / max(1, height - 1)
        strip.putpixel((0, y), tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)))
    return strip.resize((width, height))


def paste_rounded(canvas, box, radius, top, bottom):
    """Fills a rounded rectangle of canvas with a vertical gradient."""
    x0, y0, x1, y1 = box
    fill = vertical_gradient((x1 - x0, y1 - y0), top, bottom)
    mask = Image.new("L", fill.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, fill.size[0] - 1, fill.size[1] - 1), radius, fill=255)
    canvas.paste(fill, (x0, y0), mask)
    alpha = canvas.getchannel("A")
    alpha.paste(255, (x0, y0, x1, y1), mask)
    canvas.putalpha(alpha)


def pulse_points(box, periods):
    """A sync pulse train across box: long low stretches, short high pulses."""
    x0, y0, x1, y1 = box
    low, high = y1, y0
    step = (x1 - x0) / periods
    points = [(x0, low)]
    for k in range(periods):
        start = x0 + k * step + step * 0.55
        end = start + step * 0.25
        points += [(start, low), (start, high), (end, high), (end, low)]
    points.append((x1, low))
    return points


def draw_display(size, bezel, screen, stand, line_width, periods, with_accent, output_size=None):
    """The display picture, drawn at SCALE times size on a transparent
    ground and scaled to output_size (default: size)."""
    width, height = size[0] * SCALE, size[1] * SCALE
    s = lambda box: tuple(round(v * SCALE) for v in box)
    canvas = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    draw = ImageDraw.Draw(canvas)

    # Stand first, so the bezel covers its top.
    sx0, sy0, sx1, sy1, foot = stand
    draw.polygon([(sx0 * SCALE, sy0 * SCALE), (sx1 * SCALE, sy0 * SCALE),
                  ((sx1 + 1) * SCALE, sy1 * SCALE), ((sx0 - 1) * SCALE, sy1 * SCALE)], fill=BEZEL_BOTTOM + (255,))
    draw.rounded_rectangle(s(foot), SCALE * 1.5, fill=BEZEL_TOP + (255,))

    paste_rounded(canvas, s(bezel), SCALE * 3, BEZEL_TOP, BEZEL_BOTTOM)
    paste_rounded(canvas, s(screen), SCALE * 1.5, SCREEN_TOP, SCREEN_BOTTOM)

    # The pulse train with a soft glow, kept inside the screen.
    sx0, sy0, sx1, sy1 = s(screen)
    margin_x, margin_y = (sx1 - sx0) * 0.08, (sy1 - sy0) * 0.28
    train = pulse_points((sx0 + margin_x, sy0 + margin_y, sx1 - margin_x, sy1 - margin_y), periods)
    glow = Image.new("RGBA", canvas.size, (0, 0, 0, 0))
    ImageDraw.Draw(glow).line(train, fill=PULSE_GLOW + (200,), width=round(line_width * SCALE * 2.6), joint="curve")
    glow = glow.filter(ImageFilter.GaussianBlur(SCALE * line_width * 0.9))
    screen_mask = Image.new("L", canvas.size, 0)
    ImageDraw.Draw(screen_mask).rounded_rectangle(s(screen), SCALE * 1.5, fill=255)
    glow.putalpha(Image.composite(glow.getchannel("A"), Image.new("L", canvas.size, 0), screen_mask))
    canvas.alpha_composite(glow)
    ImageDraw.Draw(canvas).line(train, fill=PULSE + (255,), width=round(line_width * SCALE), joint="curve")

    if with_accent:
        # A power light on the bezel's chin.
        bx0, by0, bx1, by1 = bezel
        cx, cy, r = bx1 - 6, by1 - (by1 - screen[3]) / 2, 1.3
        ImageDraw.Draw(canvas).ellipse(s((cx - r, cy - r, cx + r, cy + r)), fill=ACCENT + (255,))

    return canvas.resize(output_size or size, Image.LANCZOS)


def make_logo(path):
    picture = draw_display((100, 84), bezel=(6, 8, 94, 64), screen=(11, 13, 89, 56),
                           stand=(42, 63, 58, 74, (30, 73, 70, 78)), line_width=2.2, periods=3, with_accent=True)
    logo = Image.new("RGB", picture.size, (0, 0, 0))
    logo.paste(picture, (0, 0), picture)
    logo.save(path, format="BMP")  # RGB saves as a 24-bit bitmap
    return logo


def draw_icon(output_size=None):
    return draw_display((32, 32), bezel=(1, 3, 31, 25), screen=(3, 5, 29, 21),
                        stand=(13, 24, 19, 28, (8, 27.5, 24, 30)), line_width=1.6, periods=2, with_accent=False,
                        output_size=output_size)


def make_icon(path):
    picture = draw_icon()
    opaque = picture.getchannel("A").point(lambda a: 255 if a >= 128 else 0)
    flat = Image.new("RGB", picture.size, (0, 0, 0))
    flat.paste(picture, (0, 0), opaque)
    indexed = flat.quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    write_ico(path, indexed, opaque)
    return indexed.convert("RGB"), opaque


def write_ico(path, indexed, opaque):
    """One 8-bit image with its AND mask, the classic icon layout."""
    width, height = indexed.size
    palette = indexed.getpalette()[:256 * 3]
    palette += [0] * (256 * 3 - len(palette))
    colour_table = b"".join(bytes((palette[3 * i + 2], palette[3 * i + 1], palette[3 * i], 0)) for i in range(256))

    pixels = indexed.load()
    mask = opaque.load()
    xor_rows, and_rows = [], []
    and_stride = ((width + 31) // 32) * 4
    for y in reversed(range(height)):  # bottom-up, as bitmaps are stored
        xor_rows.append(bytes(pixels[x, y] if mask[x, y] else 0 for x in range(width)))
        bits = bytearray(and_stride)
        for x in range(width):
            if not mask[x, y]:
                bits[x // 8] |= 0x80 >> (x % 8)
        and_rows.append(bytes(bits))
    image_bits = b"".join(xor_rows) + b"".join(and_rows)

    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 8, 0, len(image_bits), 0, 0, 256, 0)
    image = header + colour_table + image_bits
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width, height, 0, 0, 1, 8, len(image), 6 + 16)
    with open(path, "wb") as out:
        out.write(directory + entry + image)


def make_desktop_icons(icon, opaque):
    """The 32 x 32 theme icon is the window icon as it is in the .ico file;
    the large one is the same drawing before it is scaled down."""
    small = icon.convert("RGBA")
    small.putalpha(opaque)
    large = draw_icon(output_size=(256, 256))
    for picture in (small, large):
        directory = os.path.join(DESKTOP_ICONS, "%dx%d" % picture.size, "apps")
        os.makedirs(directory, exist_ok=True)
        picture.save(os.path.join(directory, "drellik.png"), format="PNG", optimize=True)


def main():
    logo = make_logo(os.path.join(HERE, "MainLogo.bmp"))
    icon, opaque = make_icon(os.path.join(HERE, "WindowIcon.ico"))
    make_desktop_icons(icon, opaque)

    # A preview on the banner's black, for looking at the result.
    preview_dir = os.environ.get("DRELLIK_ARTWORK_PREVIEW")
    if preview_dir:
        sheet = Image.new("RGB", (100 * 4 + 32 * 4 + 30, 84 * 4 + 20), (0, 0, 0))
        sheet.paste(logo.resize((400, 336), Image.NEAREST), (10, 10))
        shown = Image.new("RGB", icon.size, (0, 0, 0))
        shown.paste(icon, (0, 0), opaque)
        sheet.paste(shown.resize((128, 128), Image.NEAREST), (420, 10))
        sheet.save(os.path.join(preview_dir, "artwork-preview.png"))


if __name__ == "__main__":
    main()
