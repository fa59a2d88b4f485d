"""Screenshots of an X display's whole screen as PNG files, read through
libX11 in the driver's own process.

A journey takes about a hundred of them; starting ImageMagick's `import` for
each, which also compresses harder, cost more than the rest of the driver.
The pixels are the same: the root window's, as the X server has them.
"""

import ctypes
import ctypes.util
import functools
import struct
import zlib

_Z_PIXMAP = 2
_ALL_PLANES = ctypes.c_ulong(-1).value


class _XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, as far as the colour masks.
    _fields_ = [
        ("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
        ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
        ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
        ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
        ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
    ]


@functools.lru_cache(maxsize=None)
def _xlib():
    name = ctypes.util.find_library("X11")
    if name is None:
        return None
    lib = ctypes.CDLL(name)
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    lib.XDefaultScreen.argtypes = [ctypes.c_void_p]
    lib.XDefaultRootWindow.restype = ctypes.c_ulong
    lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    lib.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.XGetImage.restype = ctypes.POINTER(_XImage)
    lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    lib.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
    return lib


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def shot(display, path):
    """Writes the whole screen of the X display `display` to `path` as an
    RGB PNG. Raises OSError where the display cannot be read so (no libX11,
    or pixels that are not 32-bit little-endian true colour): the caller
    then takes the shot another way."""
    lib = _xlib()
    connection = lib.XOpenDisplay(display.encode()) if lib else None
    if not connection:
        raise OSError(f"cannot open the X display {display}")
    try:
        screen = lib.XDefaultScreen(connection)
        width = lib.XDisplayWidth(connection, screen)
        height = lib.XDisplayHeight(connection, screen)
        image = lib.XGetImage(connection, lib.XDefaultRootWindow(connection), 0, 0, width, height,
                              _ALL_PLANES, _Z_PIXMAP)
        if not image:
            raise OSError("the X server gave no image of the screen")
        try:
            found = image.contents
            if (found.bits_per_pixel != 32 or found.byte_order != 0
                    or (found.red_mask, found.green_mask, found.blue_mask)
                    != (0xFF0000, 0x00FF00, 0x0000FF)):
                raise OSError("the screen's pixels are not 32-bit BGRX")
            stride = found.bytes_per_line
            pixels = ctypes.string_at(found.data, stride * height)
        finally:
            lib.XDestroyImage(image)
    finally:
        lib.XCloseDisplay(connection)
    # BGRX to RGB, a colour at a time, then each row behind its PNG filter
    # byte (none).
    if stride != width * 4:
        pixels = b"".join(pixels[y * stride:y * stride + width * 4] for y in range(height))
    row = width * 3
    rgb = bytearray(row * height)
    rgb[0::3] = pixels[2::4]
    rgb[1::3] = pixels[1::4]
    rgb[2::3] = pixels[0::4]
    raw = b"".join(b"\0" + rgb[y * row:(y + 1) * row] for y in range(height))
    png = (b"\x89PNG\r\n\x1a\n"
           + _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
           + _chunk(b"IDAT", zlib.compress(raw, 1))
           + _chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(png)
    return path
