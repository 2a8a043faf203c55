#!/usr/bin/python3
"""A file system whose files look regular but whose reads never answer, as on a hung
network mount. Usage: hang_fs.py MOUNTPOINT. Every name in the root is such a file;
reads wait until the file system is unmounted or this process ends."""

import errno
import stat
import sys
import threading
import time

from fusepy import FUSE, FuseOSError, Operations


class Hanging(Operations):
    def __init__(self):
        self.released = threading.Event()
        self.now = time.time()

    def getattr(self, path, fh=None):
        base = dict(st_uid=0, st_gid=0, st_atime=self.now, st_mtime=self.now,
                    st_ctime=self.now, st_nlink=1)
        if path == "/":
            return dict(base, st_mode=stat.S_IFDIR | 0o755, st_nlink=2)
        return dict(base, st_mode=stat.S_IFREG | 0o644, st_size=4096)

    def readdir(self, path, fh):
        return [".", ".."]

    def open(self, path, flags):
        if flags & 3 != 0:  # O_WRONLY, O_RDWR
            raise FuseOSError(errno.EROFS)
        return 0

    def read(self, path, size, offset, fh):
        self.released.wait()
        raise FuseOSError(errno.EIO)


if __name__ == "__main__":
    FUSE(Hanging(), sys.argv[1], foreground=True, nothreads=False, allow_other=True,
         default_permissions=False)
