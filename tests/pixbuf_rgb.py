"""Prints "WIDTHxHEIGHT SHA256-OF-RGB" for each image file named, as GdkPixbuf
reads it (alpha left out), or "none" for a file it cannot read; with
--factory, asks GNOME's thumbnail factory for each file's thumbnail instead,
as GNOME Files does (--factory=Cinnamon, --factory=Mate: the factories of
Nemo and Caja, forks of it): for the type GIO gives the file, when the
factory has a thumbnailer for that type; with --difference, prints
"WIDTHxHEIGHT LARGEST" for two files of one size, LARGEST being the largest
difference of one channel of one pixel between them ("sizes differ" or
"none" otherwise).
Usage: /usr/bin/python3 pixbuf_rgb.py [--factory[=Cinnamon|=Mate]] FILE...
       /usr/bin/python3 pixbuf_rgb.py --difference FILE FILE"""

import hashlib
import sys

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, Gio, GLib  # noqa: E402


def rgb_of(pixbuf):
    rows, stride, channels = pixbuf.get_pixels(), pixbuf.get_rowstride(), pixbuf.get_n_channels()
    rgb = bytearray()
    for y in range(pixbuf.get_height()):
        for x in range(pixbuf.get_width()):
            at = y * stride + x * channels
            rgb += rows[at:at + 3]
    return rgb


def describe(pixbuf):
    return f"{pixbuf.get_width()}x{pixbuf.get_height()} {hashlib.sha256(rgb_of(pixbuf)).hexdigest()}"


def difference(first, second):
    if not first or not second:
        return "none"
    if (first.get_width(), first.get_height()) != (second.get_width(), second.get_height()):
        return "sizes differ"
    largest = max(abs(a - b) for a, b in zip(rgb_of(first), rgb_of(second)))
    return f"{first.get_width()}x{first.get_height()} {largest}"


FACTORIES = {"Gnome": ("GnomeDesktop", "3.0"), "Cinnamon": ("CinnamonDesktop", "3.0"),
             "Mate": ("MateDesktop", "2.0")}


def factory_thumbnail(path, kind):
    name, version = FACTORIES[kind]
    gi.require_version(name, version)
    desktop = __import__("gi.repository." + name, fromlist=[name])
    factory = desktop.DesktopThumbnailFactory.new(desktop.DesktopThumbnailSize.NORMAL)
    file = Gio.File.new_for_path(path)
    info = file.query_info("standard::content-type,time::modified", Gio.FileQueryInfoFlags.NONE, None)
    uri, mime = file.get_uri(), info.get_content_type()
    if not factory.can_thumbnail(uri, mime, info.get_modification_date_time().to_unix()):
        return None
    try:
        return factory.generate_thumbnail(uri, mime, None)
    except TypeError:  # Cinnamon's takes no cancellable
        return factory.generate_thumbnail(uri, mime)


def read(path, factory=None):
    try:
        return factory_thumbnail(path, factory) if factory else GdkPixbuf.Pixbuf.new_from_file(path)
    except GLib.Error:
        return None


if sys.argv[1:2] == ["--difference"]:
    print(difference(read(sys.argv[2]), read(sys.argv[3])))
else:
    factory = None
    if sys.argv[1].startswith("--factory"):
        factory = sys.argv[1].partition("=")[2] or "Gnome"
    for path in sys.argv[2 if factory else 1:]:
        pixbuf = read(path, factory)
        print(describe(pixbuf) if pixbuf else "none")
