#!/usr/bin/python3
"""An editor's plug-in in a few lines: a client of Orvane's automation interface.

It says hello with a special AVI file, holds its liveness lock, plays a range of frames at
the editor's rate, scrubs to a few frames and says goodbye. The device then shows the frames
of the DV file that the special AVI names, moved by the Shift of its linked project file.

    examples/automation_client.py SPECIAL_AVI [--play FIRST LAST] [--scrub FRAME ...] [--wait]

Needs python3-dbus (Debian). See docs/automation.md for the whole interface.
"""
import argparse
import fcntl
import os
import sys
import time

import dbus

BUS_NAME = "Orvane_Config.OrvaneTransport"
OBJECT_PATH = "/OrvaneTransport"
INTERFACE = "Orvane_Config.IOrvaneTransport"
S_OK = 0

# Times are reference times: 100 ns units. One frame of a PAL DV file (25 frames/s);
# an NTSC one (29.97 frames/s) would take 333667.
FRAME_TIME = 400000
FRAME_SECONDS = FRAME_TIME / 10_000_000


def lock_folder():
    runtime = os.environ.get("XDG_RUNTIME_DIR", "")
    if runtime.startswith("/"):
        return os.path.join(runtime, "orvane")
    return "/tmp/orvane-%d" % os.getuid()


def hold_liveness_lock(conn_id):
    """Locks OrvaneFilterConnectionN<ID>; the connection lives while the lock is held."""
    folder = lock_folder()
    os.makedirs(folder, mode=0o700, exist_ok=True)
    path = os.path.join(folder, "OrvaneFilterConnectionN%d" % conn_id)
    fd = os.open(path, os.O_RDWR | os.O_CREAT | os.O_CLOEXEC | os.O_NOFOLLOW, 0o600)
    fcntl.flock(fd, fcntl.LOCK_EX)  # waits out a check of the program that holds it an instant
    return fd  # closing it (or the process ending) drops the lock


def check(hr, what):
    if hr != S_OK:
        sys.exit("%s: result %d (1: the connection is not known, say hello again)" % (what, hr))


def play(orvane, conn_id, first, last):
    """Plays frames FIRST..LAST of the timeline: one segment, one sample per frame."""
    check(orvane.NewSegment(conn_id, first * FRAME_TIME, (last + 1) * FRAME_TIME, 1.0),
          "NewSegment")
    started = time.monotonic()
    for n in range(last - first + 1):
        t = n * FRAME_TIME  # sample times count from the segment's start
        check(orvane.Receive(conn_id, t, t + FRAME_TIME, ""), "Receive")
        time.sleep(max(0.0, started + (n + 1) * FRAME_SECONDS - time.monotonic()))


def scrub(orvane, conn_id, frame):
    """A jump of the editor's cursor: a new segment there and its first sample."""
    check(orvane.NewSegment(conn_id, frame * FRAME_TIME, (frame + 1) * FRAME_TIME, 1.0),
          "NewSegment")
    check(orvane.Receive(conn_id, 0, FRAME_TIME, ""), "Receive")


def main():
    args = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    args.add_argument("special_avi", help="the special AVI file the editor plays")
    args.add_argument("--play", nargs=2, type=int, default=[0, 49], metavar=("FIRST", "LAST"))
    args.add_argument("--scrub", nargs="*", type=int, default=[40, 12, 30], metavar="FRAME")
    args.add_argument("--wait", action="store_true", help="wait for Enter after each step")
    opts = args.parse_args()

    def step(text):
        print(text, flush=True)
        if opts.wait:
            sys.stdin.readline()

    # The bus starts the program if it is installed and not running yet.
    orvane = dbus.Interface(dbus.SessionBus().get_object(BUS_NAME, OBJECT_PATH), INTERFACE)

    # Hello: name, connection type, special AVI (absolute path), process id, X11 window id
    # of the editor's video window (0 for none). The ID is only valid for this bus connection.
    hr, conn_id = orvane.ID("Example editor", "Example", os.path.abspath(opts.special_avi),
                            dbus.UInt32(os.getpid()), dbus.UInt64(0))
    check(hr, "ID")
    lock = hold_liveness_lock(conn_id)  # at once: the first check comes 2 s after the hello
    step("hello: connection %d" % conn_id)

    first, last = opts.play
    play(orvane, conn_id, first, last)
    step("played frames %d to %d" % (first, last))
    for frame in opts.scrub:
        scrub(orvane, conn_id, frame)
        step("scrubbed to frame %d" % frame)

    check(orvane.ByeBye(conn_id), "ByeBye")
    os.close(lock)
    step("goodbye")


if __name__ == "__main__":
    try:
        main()
    except dbus.exceptions.DBusException as error:  # no program, a wrong call, a timeout
        sys.exit("%s: %s" % (error.get_dbus_name(), error.get_dbus_message()))
