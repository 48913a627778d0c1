"""Asks GNOME's thumbnail factory, as GNOME Files does, for the thumbnail of
each file named, and prints one line for each: "WIDTHxHEIGHT RGBHASH" or
"none". Usage: /usr/bin/python3 thumbnail_factory.py FILE..."""

import hashlib
import sys

import gi

gi.require_version("GnomeDesktop", "3.0")
from gi.repository import Gio, GnomeDesktop  # noqa: E402

factory = GnomeDesktop.DesktopThumbnailFactory.new(GnomeDesktop.DesktopThumbnailSize.NORMAL)
for path in sys.argv[1:]:
    uri = Gio.File.new_for_path(path).get_uri()
    try:
        pixbuf = factory.generate_thumbnail(uri, "image/x-zx-spectrum-screen", None)
    except gi.repository.GLib.Error:
        pixbuf = None
    if pixbuf is None:
        print("none")
        continue
    rows = pixbuf.get_pixels()
    stride, channels = pixbuf.get_rowstride(), pixbuf.get_n_channels()
    rgb = bytearray()
    for y in range(pixbuf.get_height()):
        for x in range(pixbuf.get_width()):
            at = y * stride + x * channels
            rgb += rows[at:at + 3]
    print(f"{pixbuf.get_width()}x{pixbuf.get_height()} {hashlib.sha256(rgb).hexdigest()}")
