"""Loopback FTP server for the upload tests.

ftp_server.py MODE ROOT [CERT KEY]
MODE: plain, tls (explicit TLS required), active (refuses passive transfers, so only
      active ones go through), slow (uploads read at 16 KB/s),
      full (refuses every upload as a full disk does), silent (accepts connections and
      never answers).
"user"/"pass" may write, "lesen"/"pass" may only read, "ablage"/"pass" may store but not
delete, "wap" with the program's default password may write. Prints the port, then serves
until killed; ends by itself after ten minutes so a crashed test leaves nothing behind.
"""
import socket
import sys
import threading
import os
import time

mode, root = sys.argv[1], sys.argv[2]
threading.Timer(600, lambda: os._exit(0)).start()

if mode == "silent":
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    held = []
    while True:
        held.append(listener.accept()[0])

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import (FTPHandler, TLS_DTPHandler, TLS_FTPHandler,
                                ThrottledDTPHandler)
from pyftpdlib.servers import FTPServer

authorizer = DummyAuthorizer()
authorizer.add_user("user", "pass", root, perm="elradfmwMT")
authorizer.add_user("lesen", "pass", root, perm="elr")
authorizer.add_user("ablage", "pass", root, perm="elrw")
authorizer.add_user("wap", "vorbatil", root, perm="elradfmwMT")

base = TLS_FTPHandler if mode == "tls" else FTPHandler


class Handler(base):
    pass


Handler.authorizer = authorizer
Handler.auth_failed_timeout = 0.05
Handler.passive_ports = None
if mode == "tls":
    class SecureData(TLS_DTPHandler):
        # curl secures the data connection before it sends STOR; pyftpdlib 1.5 takes a
        # data channel that is readable before its command for a lost one and closes it.
        def readable(self):
            if self._ssl_accepting or self._ssl_want_read:
                return True
            if not self.receive and not self._initialized:
                return False
            return super().readable()
    Handler.dtp_handler = SecureData
    Handler.certfile = sys.argv[3]
    Handler.keyfile = sys.argv[4]
    Handler.tls_control_required = True
    Handler.tls_data_required = True
if mode == "active":
    def no_passive(self, line):
        self.respond("502 Passive transfers are switched off here.")
    Handler.ftp_PASV = Handler.ftp_EPSV = no_passive
if mode == "full":
    def refuse(self, line, mode="w"):
        self.respond("552 Insufficient storage space.")
    Handler.ftp_STOR = refuse
if mode == "slow":
    class Slow(ThrottledDTPHandler):
        read_limit = 16 * 1024
    Handler.dtp_handler = Slow

import logging
logging.basicConfig(level=logging.WARNING)
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
