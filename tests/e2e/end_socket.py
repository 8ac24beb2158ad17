#!/usr/bin/env python3
"""end_socket.py PID FD: ends the connection that process PID holds on descriptor FD, for every
process holding a copy of it, as an X server reset ends a client's connection: a copy is taken
with pidfd_getfd and shut down both ways. A fault the tests inject; no real desktop ends a
connection that owns nothing that way on demand."""
import ctypes
import os
import socket
import sys

SYS_PIDFD_GETFD = 438  # x86_64 and every architecture with the common syscall table

pid, fd = int(sys.argv[1]), int(sys.argv[2])
libc = ctypes.CDLL(None, use_errno=True)
pidfd = os.pidfd_open(pid)
copy = libc.syscall(SYS_PIDFD_GETFD, pidfd, fd, 0)
if copy < 0:
    sys.exit(f"end_socket: cannot copy descriptor {fd} of {pid}: "
             f"{os.strerror(ctypes.get_errno())}")
socket.socket(fileno=copy).shutdown(socket.SHUT_RDWR)
