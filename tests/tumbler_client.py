"""Asks the Xfce thumbnail service (tumblerd, on the session bus) for
thumbnails, as Thunar does, and prints for each request one line:
"FLAVOR URI ready" or "FLAVOR URI error". Starts tumblerd itself, and stops
it once every thumbnail it called ready is in the cache. MIMETYPE "gio"
asks for each file with the type GIO gives it, as Thunar does.
Usage: /usr/bin/python3 tumbler_client.py TUMBLERD MIMETYPE FLAVOR,... FILE..."""

import hashlib
import os
import subprocess
import sys

from gi.repository import Gio, GLib

tumblerd, mime, flavors, files = sys.argv[1], sys.argv[2], sys.argv[3].split(","), sys.argv[4:]
NAME, PATH = "org.freedesktop.thumbnails.Thumbnailer1", "/org/freedesktop/thumbnails/Thumbnailer1"

service = subprocess.Popen([tumblerd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
loop = GLib.MainLoop()
answers, pending = {}, set()


def on_signal(_connection, _sender, _path, _interface, signal, parameters, _data):
    handle = parameters[0]
    if signal == "Ready":
        for uri in parameters[1]:
            answers.setdefault(handle, {})[uri] = "ready"
    elif signal == "Error":
        for uri in parameters[1]:
            answers.setdefault(handle, {})[uri] = "error"
    elif signal == "Finished":
        pending.discard(handle)
        if not pending:
            loop.quit()


bus.signal_subscribe(NAME, NAME, None, PATH, None, Gio.DBusSignalFlags.NONE, on_signal, None)
proxy = None
for _ in range(400):  # until tumblerd owns its name (20 s)
    try:
        proxy = Gio.DBusProxy.new_sync(bus, Gio.DBusProxyFlags.DO_NOT_AUTO_START, None, NAME,
                                       PATH, NAME, None)
        if proxy.get_name_owner():
            break
    except GLib.Error:
        pass
    GLib.usleep(50000)

if not proxy or not proxy.get_name_owner():
    service.terminate()
    sys.exit("tumblerd did not take its name on the session bus in 20 s")
uris = [Gio.File.new_for_path(f).get_uri() for f in files]
if mime == "gio":
    mimes = [Gio.File.new_for_path(f).query_info("standard::content-type", Gio.FileQueryInfoFlags.NONE,
                                                 None).get_content_type() for f in files]
else:
    mimes = [mime] * len(uris)
requests = {}
# One flavor at a time, as a file manager showing one view asks: tumbler
# 4.18 answers Ready for every flavor of a URI asked at once but writes
# only some of them.
for flavor in flavors:
    handle = proxy.call_sync("Queue", GLib.Variant("(asasssu)", (uris, mimes, flavor,
                                                                  "foreground", 0)),
                             Gio.DBusCallFlags.NONE, 10000, None)[0]
    requests[handle] = flavor
    pending.add(handle)
    timeout = GLib.timeout_add_seconds(60, loop.quit)
    loop.run()
    GLib.source_remove(timeout)
cache = os.path.join(os.environ["XDG_CACHE_HOME"], "thumbnails")
for handle, flavor in requests.items():
    for uri in uris:
        answer = answers.get(handle, {}).get(uri, "none")
        name = hashlib.md5(uri.encode()).hexdigest() + ".png"
        for _ in range(200):  # the service may write the file after it answers
            if answer != "ready" or os.path.exists(os.path.join(cache, flavor, name)):
                break
            GLib.usleep(50000)
        print(flavor, uri, answer)
service.terminate()
