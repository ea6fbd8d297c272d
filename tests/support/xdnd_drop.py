#!/usr/bin/python3
"""Drops a file on the X window at a screen point, as a file manager does: the XDND protocol
(version 5) spoken as the drag's source, offering the file as text/uri-list.

Usage: xdnd_drop.py X Y FILE      (exits 1 when no window there takes drops, or it refuses)
"""
import pathlib
import sys
import time

from Xlib import X, display, protocol

VERSION = 5


def main():
    x, y, file = int(sys.argv[1]), int(sys.argv[2]), pathlib.Path(sys.argv[3]).resolve()
    screen_display = display.Display()
    atom = screen_display.intern_atom
    root = screen_display.screen().root
    source = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    uri_list = atom("text/uri-list")
    selection = atom("XdndSelection")
    source.set_selection_owner(selection, X.CurrentTime)

    # The deepest window under the point that says it takes drops.
    target, window = None, root
    while window:
        if window.get_full_property(atom("XdndAware"), X.AnyPropertyType):
            target = window
        window = window.translate_coords(root, x, y).child
    if target is None:
        sys.exit("no window at %d,%d takes drops" % (x, y))

    def send(name, data):
        data = (data + [0] * 5)[:5]
        event = protocol.event.ClientMessage(window=target, client_type=atom(name),
                                             data=(32, [source.id] + data[1:]))
        target.send_event(event)
        screen_display.flush()

    send("XdndEnter", [0, VERSION << 24, uri_list])
    send("XdndPosition", [0, 0, (x << 16) | y, X.CurrentTime, atom("XdndActionCopy")])
    deadline = time.monotonic() + 30
    dropped = False
    while time.monotonic() < deadline:
        if not screen_display.pending_events():
            time.sleep(0.02)
            continue
        event = screen_display.next_event()
        if event.type == X.ClientMessage and event.client_type == atom("XdndStatus"):
            if not event.data[1][1] & 1:
                sys.exit("the window refuses the drop")
            if not dropped:
                send("XdndDrop", [0, 0, X.CurrentTime])
                dropped = True
        elif event.type == X.SelectionRequest:
            # The file's URI, given to whoever asks for the selection.
            uri = file.as_uri().encode() + b"\r\n"
            event.requestor.change_property(event.property, event.target, 8, uri)
            reply = protocol.event.SelectionNotify(time=event.time, requestor=event.requestor,
                                                   selection=event.selection,
                                                   target=event.target, property=event.property)
            event.requestor.send_event(reply)
            screen_display.flush()
        elif event.type == X.ClientMessage and event.client_type == atom("XdndFinished"):
            return
    sys.exit("the drop did not finish")


main()
