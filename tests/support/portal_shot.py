#!/usr/bin/python3
"""Asks the desktop portal on the session bus for a screenshot without a dialog, as a program
outside a sandbox does, and moves the picture to OUT. Prints the portal's answer
("response N"); exits 0 with a picture, 1 without one, 2 when no answer came in time.
usage: portal_shot.py OUT [SECONDS]"""
import shutil
import sys
import urllib.parse
import uuid

from gi.repository import Gio, GLib

out = sys.argv[1]
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
token = 'test' + uuid.uuid4().hex
# The portal names the request after the token; listening first, the answer cannot be missed.
path = '/org/freedesktop/portal/desktop/request/%s/%s' % (
    bus.get_unique_name()[1:].replace('.', '_'), token)
loop = GLib.MainLoop()
answer = {}


def on_response(_bus, _sender, _path, _interface, _signal, parameters):
    answer['code'], answer['results'] = parameters.unpack()
    loop.quit()


bus.signal_subscribe(None, 'org.freedesktop.portal.Request', 'Response', path, None,
                     Gio.DBusSignalFlags.NONE, on_response)
bus.call_sync('org.freedesktop.portal.Desktop', '/org/freedesktop/portal/desktop',
              'org.freedesktop.portal.Screenshot', 'Screenshot',
              GLib.Variant('(sa{sv})', ('', {'handle_token': GLib.Variant('s', token),
                                             'interactive': GLib.Variant('b', False)})),
              None, Gio.DBusCallFlags.NONE, int(seconds * 1000), None)
GLib.timeout_add(int(seconds * 1000), loop.quit)
loop.run()
if 'code' not in answer:
    print('no response')
    sys.exit(2)
print('response', answer['code'])
uri = answer['results'].get('uri', '')
if answer['code'] != 0 or not uri:
    sys.exit(1)
shutil.move(urllib.parse.unquote(urllib.parse.urlparse(uri).path), out)
