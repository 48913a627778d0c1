"""Prints "WIDTHxHEIGHT SHA256-OF-RGB" for each image file named, as GdkPixbuf
reads it (alpha left out), or "none" for a file it cannot read; with
--factory, asks GNOME's thumbnail factory for each file's thumbnail instead,
as GNOME Files does. Usage: /usr/bin/python3 pixbuf_rgb.py [--factory] FILE..."""

import hashlib
import sys

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, Gio, GLib  # noqa: E402


def describe(pixbuf):
    rows, stride, channels = pixbuf.get_pixels(), pixbuf.get_rowstride(), pixbuf.get_n_channels()
    rgb = bytearray()
    for y in range(pixbuf.get_height()):
        for x in range(pixbuf.get_width()):
            at = y * stride + x * channels
            rgb += rows[at:at + 3]
    return f"{pixbuf.get_width()}x{pixbuf.get_height()} {hashlib.sha256(rgb).hexdigest()}"


def factory_thumbnail(path):
    gi.require_version("GnomeDesktop", "3.0")
    from gi.repository import GnomeDesktop
    factory = GnomeDesktop.DesktopThumbnailFactory.new(GnomeDesktop.DesktopThumbnailSize.NORMAL)
    uri = Gio.File.new_for_path(path).get_uri()
    return factory.generate_thumbnail(uri, "image/x-zx-spectrum-screen", None)


factory = sys.argv[1:2] == ["--factory"]
for path in sys.argv[2 if factory else 1:]:
    try:
        pixbuf = factory_thumbnail(path) if factory else GdkPixbuf.Pixbuf.new_from_file(path)
    except GLib.Error:
        pixbuf = None
    print(describe(pixbuf) if pixbuf else "none")
