#!/usr/bin/python3
"""Reads pictures through glycin, as GNOME's image viewer (Loupe) does, and
says what each gave, a line each: "WIDTHxHEIGHT" of the first frame, whose
8-bit R, G, B rows it writes to OUT/NAME.rgb, or "error: MESSAGE" where
glycin refused the file. glycin runs the loader its configuration names for
the file's type, in its own sandbox.

Usage: glycin_read.py OUT FILE...
"""
import os
import sys

import gi

gi.require_version("Gly", "1")
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib, Gly  # noqa: E402


def read(path, out):
    try:
        image = Gly.Loader.new(Gio.File.new_for_path(path)).load()
        frame = image.next_frame()
    except GLib.Error as error:
        return "error: " + " ".join(error.message.split())
    if frame.get_memory_format() != Gly.MemoryFormat.R8G8B8:
        return f"memory format {frame.get_memory_format()}"
    width, height, stride = frame.get_width(), frame.get_height(), frame.get_stride()
    data = frame.get_buf_bytes().get_data()
    with open(os.path.join(out, os.path.basename(path) + ".rgb"), "wb") as rgb:
        for y in range(height):
            rgb.write(data[y * stride:y * stride + 3 * width])
    return f"{width}x{height}"


for path in sys.argv[2:]:
    print(read(path, sys.argv[1]), flush=True)
