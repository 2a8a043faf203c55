#!/usr/bin/python3
"""A full-screen GTK 3 window showing one picture at its own size, for the desktop tests.
Prints "mapped" once the window is on the screen; ends when killed.
usage: picture_window.py PICTURE"""
import sys

import gi

gi.require_version('Gtk', '3.0')
from gi.repository import Gtk  # noqa: E402

window = Gtk.Window(title='picture-window')
window.set_decorated(False)
window.add(Gtk.Image.new_from_file(sys.argv[1]))
window.connect('map-event', lambda *_: print('mapped', flush=True))
window.connect('destroy', Gtk.main_quit)
window.fullscreen()
window.show_all()
Gtk.main()
