#!/usr/bin/python3
"""A stand-in for the desktop's real-time service, org.freedesktop.RealtimeKit1, on the bus that
DBUS_SYSTEM_BUS_ADDRESS names. It checks what the service checks (the thread is one of the
caller's, the level is within its limits, a real-time caller limits its real-time CPU time) and
records each grant instead of applying it, so that no test process changes its priority.

    realtime_kit_standin.py MIN_NICE MAX_REALTIME_PRIORITY RTTIME_USEC_MAX [--apply]

With --apply (run as root, for measurements such as bench_deck_latency as an ordinary user) it
also applies each grant as the service does.

org.orvane.test.RealtimeKitStandIn.Calls() returns the grants as (kind, thread, level).
"""
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.RealtimeKit1"
PATH = "/org/freedesktop/RealtimeKit1"
TEST = "org.orvane.test.RealtimeKitStandIn"


class Denied(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.DBus.Error.AccessDenied"


def rttime_hard_limit(pid):
    with open(f"/proc/{pid}/limits") as f:
        for line in f:
            if line.startswith("Max realtime timeout"):
                hard = line.split()[4]
                return None if hard == "unlimited" else int(hard)
    return None


class Kit(dbus.service.Object):
    def __init__(self, bus, min_nice, max_rt, rttime_max, apply):
        super().__init__(bus, PATH)
        self.bus = bus
        self.apply = apply
        self.limits = {
            "MinNiceLevel": dbus.Int32(min_nice),
            "MaxRealtimePriority": dbus.Int32(max_rt),
            "RTTimeUSecMax": dbus.Int64(rttime_max),
        }
        self.calls = []

    def caller(self, sender, thread):
        daemon = dbus.Interface(self.bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus"),
                                "org.freedesktop.DBus")
        pid = int(daemon.GetConnectionUnixProcessID(sender))
        if not os.path.exists(f"/proc/{pid}/task/{int(thread)}"):
            raise Denied("not a thread of the caller")
        return pid

    @dbus.service.method(NAME, in_signature="ti", sender_keyword="sender")
    def MakeThreadHighPriority(self, thread, priority, sender=None):
        self.caller(sender, thread)
        if int(priority) < int(self.limits["MinNiceLevel"]):
            raise Denied("below the lowest nice level")
        if self.apply:
            os.sched_setscheduler(int(thread), os.SCHED_OTHER | os.SCHED_RESET_ON_FORK,
                                  os.sched_param(0))
            os.setpriority(os.PRIO_PROCESS, int(thread), int(priority))
        self.calls.append(("high", int(thread), int(priority)))

    @dbus.service.method(NAME, in_signature="tu", sender_keyword="sender")
    def MakeThreadRealtime(self, thread, priority, sender=None):
        pid = self.caller(sender, thread)
        if int(priority) > int(self.limits["MaxRealtimePriority"]):
            raise Denied("above the highest real-time priority")
        hard = rttime_hard_limit(pid)
        if hard is None or hard > int(self.limits["RTTimeUSecMax"]):
            raise Denied("the process does not limit its real-time CPU time")
        if self.apply:
            os.sched_setscheduler(int(thread), os.SCHED_RR | os.SCHED_RESET_ON_FORK,
                                  os.sched_param(int(priority)))
        self.calls.append(("realtime", int(thread), int(priority)))

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss", out_signature="v")
    def Get(self, interface, prop):
        if interface != NAME or prop not in self.limits:
            raise dbus.DBusException("no such property", name="org.freedesktop.DBus.Error.InvalidArgs")
        return self.limits[prop]

    @dbus.service.method(TEST, out_signature="a(sti)")
    def Calls(self):
        return dbus.Array(self.calls, signature="(sti)")


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SystemBus()
    kit = Kit(bus, int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), "--apply" in sys.argv[4:])
    name = dbus.service.BusName(NAME, bus)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
