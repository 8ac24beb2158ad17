#!/usr/bin/python3
"""Drives the mock login manager of the session tests (python3-dbusmock's logind template on
the private bus in DBUS_SYSTEM_BUS_ADDRESS). Run with Debian's /usr/bin/python3.

  logind_mock.py ready              exit 0 once the login manager is on the bus
  logind_mock.py setup [USEC]       session c1 (seat0, the user) and another of the same user
                                    (c2, not active), GetSessionByPID (c1), and
                                    InhibitDelayMaxUSec when USEC is given
  logind_mock.py inhibitors         one line "WHAT WHO MODE" for each inhibitor held
  logind_mock.py sleep true|false   PrepareForSleep; prints the wall-clock ns of the emit
  logind_mock.py lock|unlock [ID]   the Lock or Unlock signal of session ID (default c1)
  logind_mock.py hint               the session's LockedHint: true or false
  logind_mock.py calls METHOD       how often METHOD of session c1 was called
"""
import os
import sys
import time

import dbus

SERVICE = 'org.freedesktop.login1'
MANAGER_PATH = '/org/freedesktop/login1'
MANAGER = 'org.freedesktop.login1.Manager'
SESSION_PATH = '/org/freedesktop/login1/session/c1'
OTHER_SESSION = 'c2'
SESSION = 'org.freedesktop.login1.Session'
MOCK = 'org.freedesktop.DBus.Mock'


def main(command, *args):
    bus = dbus.bus.BusConnection(os.environ['DBUS_SYSTEM_BUS_ADDRESS'])
    if command == 'ready':
        return 0 if bus.name_has_owner(SERVICE) else 1
    manager = bus.get_object(SERVICE, MANAGER_PATH)
    session = bus.get_object(SERVICE, SESSION_PATH)
    if command == 'setup':
        manager.AddSession('c1', 'seat0', dbus.UInt32(os.getuid()), 'user', True, dbus_interface=MOCK)
        manager.AddSession(OTHER_SESSION, 'seat0', dbus.UInt32(os.getuid()), 'user', False,
                           dbus_interface=MOCK)
        manager.AddMethod(MANAGER, 'GetSessionByPID', 'u', 'o', f'ret = "{SESSION_PATH}"',
                          dbus_interface=MOCK)
        if args:
            manager.AddProperty(MANAGER, 'InhibitDelayMaxUSec', dbus.UInt64(int(args[0])),
                                dbus_interface=MOCK)
    elif command == 'inhibitors':
        for what, who, _why, mode, _uid, _pid in manager.ListInhibitors(dbus_interface=MANAGER):
            print(what, who, mode)
    elif command == 'sleep':
        print(time.time_ns(), flush=True)
        manager.EmitSignal(MANAGER, 'PrepareForSleep', 'b', [args[0] == 'true'],
                           dbus_interface=MOCK)
    elif command in ('lock', 'unlock'):
        target = bus.get_object(SERVICE, f'/org/freedesktop/login1/session/{args[0]}') if args else session
        target.EmitSignal(SESSION, command.capitalize(), '', [], dbus_interface=MOCK)
    elif command == 'calls':
        print(len(session.GetMethodCalls(args[0], dbus_interface=MOCK)))
    elif command == 'hint':
        hint = session.Get(SESSION, 'LockedHint', dbus_interface=dbus.PROPERTIES_IFACE)
        print('true' if hint else 'false')
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == '__main__':
    sys.exit(main(*sys.argv[1:]))
