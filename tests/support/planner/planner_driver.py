#!/usr/bin/python3
# The display of the headless machine: switches it on, homes it, then runs each program of the
# list in $CONTOUR_PLANNER_PROGRAMS (a path and the line of its last move on each line) from the
# origin and writes to $CONTOUR_PLANNER_TIMES one line per program: the seconds the planner was
# moving by the servo clock, or "error ..." when the controller refused it or it did not end in
# time ($CONTOUR_PLANNER_LIMIT seconds, a minute unless set) twice. It stops when the process
# that asked ($CONTOUR_PLANNER_ASKER) is gone, so that a test killed for its time leaves no
# machine running.
import os
import sys
import time

import hal
import linuxcnc

clock = hal.component("contour_planner_clock")
clock.newpin("hold", hal.HAL_BIT, hal.HAL_OUT)
clock.ready()
hal.connect("contour_planner_clock.hold", "hold")
status = linuxcnc.stat()
command = linuxcnc.command()
errors = linuxcnc.error_channel()


asker = int(os.environ["CONTOUR_PLANNER_ASKER"])


def wait_for(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            os.kill(asker, 0)
        except ProcessLookupError:
            command.abort()
            sys.exit(1)
        status.poll()
        if condition():
            return True
        time.sleep(0.005)
    return False


def at_rest():
    return (status.interp_state == linuxcnc.INTERP_IDLE and status.inpos and
            status.queue == 0 and status.current_vel == 0)


def run(path, last_line, limit):
    command.mode(linuxcnc.MODE_MDI)
    command.wait_complete()
    command.mdi("G0 G53 X0 Y0 Z0")
    command.wait_complete()
    # The interpreter is idle as soon as the move is queued: wait for the machine to be at
    # rest, or the program's run is turned down and the return counted in its place.
    if not wait_for(at_rest, 60):
        return "error: no return to the origin"
    command.mode(linuxcnc.MODE_AUTO)
    command.wait_complete()
    command.program_open(path)
    command.wait_complete()
    while errors.poll():
        pass
    # Held, the planner takes each move the task queues and moves none: once the queue stops
    # growing (the whole program, or all up to a dwell, which waits for the machine), release
    # it. Fed a move at a time, the planner would stop whenever the task fell behind it. Half a
    # second without a new move rides out the task's pauses on a busy computer.
    clock["hold"] = True
    for attempt in range(5):
        command.auto(linuxcnc.AUTO_RUN, 0)
        if wait_for(lambda: status.queue > 0, 2):
            break
        message = errors.poll()
        if message:
            clock["hold"] = False
            return "error: " + " ".join(message[1].split())
    else:
        clock["hold"] = False
        return "error: the program did not start"
    queued = -1
    while queued != status.queue:
        queued = status.queue
        wait_for(lambda: False, 0.5)
    before = hal.get_value("busy_time.out")
    clock["hold"] = False
    # The machine may rest a moment within a program too (after a dwell the task queues the
    # next moves): it has ended when its motion has reached the program's last move and it
    # stays at rest there, the queue empty and the clock still; or when the controller refuses
    # the program on the way.
    refused = []

    def at_end():
        message = errors.poll()
        if message:
            refused.append(" ".join(message[1].split()))
        return refused or (at_rest() and status.motion_line == last_line)

    end = time.monotonic() + limit
    ended = False
    while not ended and wait_for(at_end, end - time.monotonic()):
        if refused:
            return "error: " + refused[0]
        still = hal.get_value("busy_time.out")
        time.sleep(0.3)
        status.poll()
        ended = (at_rest() and status.motion_line == last_line and
                 hal.get_value("busy_time.out") == still)
    message = errors.poll()
    if message:
        return "error: " + " ".join(message[1].split())
    if not ended:
        command.abort()
        return "error: did not end within %g s" % limit
    return repr(hal.get_value("busy_time.out") - before)


command.state(linuxcnc.STATE_ESTOP_RESET)
command.state(linuxcnc.STATE_ON)
wait_for(lambda: status.task_state == linuxcnc.STATE_ON, 30)
command.home(-1)
homed = wait_for(lambda: all(status.homed[:3]), 30)
limit = float(os.environ.get("CONTOUR_PLANNER_LIMIT", "60"))
with open(os.environ["CONTOUR_PLANNER_PROGRAMS"]) as listing:
    programs = [line.rstrip("\n").split("\t") for line in listing if line.strip()]
with open(os.environ["CONTOUR_PLANNER_TIMES"], "w") as times:
    for program, last_line in programs:
        result = run(program, int(last_line), limit) if homed else "error: not homed"
        # A starved computer can lose a command between the task and motion, and the program
        # then never ends: it runs once more.
        if result.startswith("error: did not end"):
            result = run(program, int(last_line), limit)
        times.write(result + "\n")
        times.flush()
command.state(linuxcnc.STATE_OFF)
