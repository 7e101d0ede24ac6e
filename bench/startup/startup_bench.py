#!/usr/bin/env python3
"""The measuring half of run_startup_bench (which sets up Xvfb, the home folder and the
seeded database, then runs this): first frame with the start's timeline, resident and
private (anonymous) memory idle, after an hour-long focus session at test time scale and
hidden to the tray; the bare-window baseline measured the same way in the same run."""
import json
import os
import signal
import socket
import subprocess
import sys
import time

build, runs, work = sys.argv[1], int(sys.argv[2]), sys.argv[3]
sessions_too = "--first-frame-only" not in sys.argv[4:]
bench_bin = os.path.join(build, "bench-bin")
TIME_SCALE = 60  # the seeded hour-long session lasts a minute


def memory_kb(pid):
    """Resident and private anonymous memory (kB) from smaps_rollup."""
    fields = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[0].endswith(":"):
                fields[parts[0][:-1]] = int(parts[1])
    return fields["Rss"], fields["Anonymous"]


class Control:
    """The app's test control socket: one JSON command per line."""

    def __init__(self, path, deadline):
        while True:
            try:
                self.sock = socket.socket(socket.AF_UNIX)
                self.sock.connect(path)
                break
            except OSError:
                if time.time() > deadline:
                    raise
                time.sleep(0.005)
        self.file = self.sock.makefile("rw")

    def __call__(self, cmd, **args):
        args["cmd"] = cmd
        self.file.write(json.dumps(args) + "\n")
        self.file.flush()
        return json.loads(self.file.readline())

    def wait(self, check, timeout, step=0.005):
        deadline = time.time() + timeout
        while time.time() < deadline:
            state = self("state")
            if check(state):
                return state
            time.sleep(step)
        raise RuntimeError("timed out; last state: " + json.dumps(state))


def timeline_first_frame_ms(path, deadline):
    """The first frame's wall-clock time from the app's own timeline, or None when the
    build marks no steps (then the control socket is asked)."""
    while time.time() < deadline:
        if os.path.exists(path):
            with open(path) as f:
                for line in f:
                    us, step = line.rstrip("\n").split(" ", 1)
                    if step == "first frame":
                        return int(us) / 1000
        elif time.time() > deadline - 55:  # no timeline after 5 s: a build without one
            return None
        time.sleep(0.005)
    raise RuntimeError("no first frame")


def start_app(extra_env=None, control_needed=True):
    """Starts the program; its first frame is read from the timeline file it writes, so
    that the measuring does not run on its UI thread (the control socket's state walks
    the whole item tree). The control socket is opened when asked for, or for a build
    that writes no timeline."""
    socket_path = os.path.join(work, "control")
    timeline = os.path.join(work, "timeline")
    for path in (socket_path, timeline):
        if os.path.exists(path):
            os.remove(path)
    env = dict(os.environ, TAMRIVEL_TEST_CONTROL=socket_path, TAMRIVEL_START_TIMELINE=timeline, **(extra_env or {}))
    start_ms = time.time() * 1000
    proc = subprocess.Popen([os.path.join(build, "tamrivel")], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    deadline = time.time() + 60
    frame_ms = None if control_needed else timeline_first_frame_ms(timeline, deadline)
    control = None
    if frame_ms is None:
        control = Control(socket_path, deadline)
        frame_ms = timeline_first_frame_ms(timeline, deadline) if control_needed else None
        if frame_ms is None:
            frame_ms = control.wait(lambda s: s.get("firstFrameEpochMs"), 60)["firstFrameEpochMs"]
    return proc, control, start_ms, frame_ms - start_ms, timeline


def read_timeline(path, start_ms):
    steps = []
    if not os.path.exists(path):  # a build that marks no steps
        return steps
    with open(path) as f:
        for line in f:
            us, step = line.rstrip("\n").split(" ", 1)
            steps.append((step, int(us) / 1000 - start_ms))
    return steps


def stop(proc):
    proc.send_signal(signal.SIGTERM)
    proc.wait(timeout=60)


def first_frame_run():
    proc, control, start_ms, frame, timeline = start_app(control_needed=False)
    time.sleep(10)
    rss, anon = memory_kb(proc.pid)
    stop(proc)
    return frame, rss, anon, read_timeline(timeline, start_ms)


def baseline_run():
    out = os.path.join(work, "baseline.out")
    start_ms = int(time.time() * 1000)
    with open(out, "w") as f:
        proc = subprocess.Popen([os.path.join(bench_bin, "startup_baseline"), str(start_ms)], stdout=f,
                                stderr=subprocess.DEVNULL)
    deadline = time.time() + 60
    while not os.path.getsize(out) and time.time() < deadline:
        time.sleep(0.01)
    time.sleep(10)
    rss, anon = memory_kb(proc.pid)
    proc.kill()
    proc.wait()
    frame, kdf = (int(v) for v in open(out).read().split())
    return frame, kdf, rss, anon


def click_until(control, name, check):
    control.wait(lambda s: control("click", name=name) and check(s), 30, step=0.5)


def session_run():
    """Idle, an hour-long focus session at test time scale, its break closed, then the
    window hidden to the tray and shown again."""
    tray = subprocess.Popen([os.path.join(bench_bin, "startup_desktop"), "tray"], stdout=subprocess.PIPE, text=True)
    tray.stdout.readline()
    try:
        proc, control, _, _, _ = start_app({"TAMRIVEL_TEST_TIME_SCALE": str(TIME_SCALE)})
        state = control.wait(lambda s: s.get("shell") and s.get("trayActive"), 30)
        time.sleep(10)
        idle = memory_kb(proc.pid)
        click_until(control, "startButton", lambda s: s.get("topPage") == "focusSessionPage")
        began = time.time()
        control.wait(lambda s: control("find", name="focusSession", property="completed").get("value"),
                     60 * 60 / TIME_SCALE * 3, step=0.5)
        session_s = time.time() - began
        time.sleep(2)
        ended = memory_kb(proc.pid)
        click_until(control, "startBreakButton", lambda s: s.get("topPage") == "breakSessionPage")
        click_until(control, "breakCloseButton", lambda s: not s.get("topPage"))
        time.sleep(5)
        after = memory_kb(proc.pid)
        subprocess.run([os.path.join(bench_bin, "startup_desktop"), "close", state["winId"]], check=True)
        control.wait(lambda s: not s.get("windowVisible"), 10, step=0.1)
        time.sleep(5)
        hidden = memory_kb(proc.pid)
        control("trayClick", key="show")
        control.wait(lambda s: s.get("windowVisible"), 10, step=0.1)
        time.sleep(3)
        shown = memory_kb(proc.pid)
        stop(proc)
        return idle, ended, after, hidden, shown, session_s
    finally:
        tray.kill()
        tray.wait()


def mb(kb):
    return kb / 1024


load = os.getloadavg()
print(f"load average at start: {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}")
print(f"{'run':<4} {'app_frame_ms':>12} {'rss_MB':>7} {'anon_MB':>7} | {'base_frame_ms':>13} {'kdf_ms':>6} "
      f"{'rss_MB':>7} {'anon_MB':>7}")
apps, bases, timelines = [], [], []
for i in range(1, runs + 1):
    frame, rss, anon, steps = first_frame_run()
    bframe, kdf, brss, banon = baseline_run()
    apps.append((frame, rss, anon))
    bases.append((bframe + kdf, brss, banon))
    timelines.append(steps)
    print(f"{i:<4} {frame:>12.0f} {mb(rss):>7.1f} {mb(anon):>7.1f} | {bframe:>13} {kdf:>6} {mb(brss):>7.1f} "
          f"{mb(banon):>7.1f}")


def mean(values):
    values = list(values)
    return sum(values) / len(values)


print("\nstart timeline (ms since launch, mean of the runs; + the step's own time):")
previous = 0.0
for index, (step, _) in enumerate(timelines[0]):
    at = mean(t[index][1] for t in timelines if len(t) > index and t[index][0] == step)
    print(f"  {at:8.1f}  +{at - previous:7.1f}  {step}")
    previous = at

app_frame, base_frame = mean(a[0] for a in apps), mean(b[0] for b in bases)
print(f"\nmean: app first frame {app_frame:.0f} ms vs baseline (window + key derivation) {base_frame:.0f} ms, "
      f"ratio {app_frame / base_frame:.2f}")
app_anon, base_anon = mean(a[2] for a in apps), mean(b[2] for b in bases)
print(f"mean after 10 s idle: app RSS {mb(mean(a[1] for a in apps)):.1f} MB, private {mb(app_anon):.1f} MB vs "
      f"baseline window RSS {mb(mean(b[1] for b in bases)):.1f} MB, private {mb(base_anon):.1f} MB "
      f"(private +{mb(app_anon - base_anon):.1f} MB)")

if not sessions_too:
    sys.exit(0)
print(f"\nfocus session of 60 minutes at time scale {TIME_SCALE}, with a tray:")
print(f"{'run':<4} {'idle rss/anon MB':>17} {'session end':>14} {'back on tabs':>14} {'hidden':>14} "
      f"{'shown again':>14} {'session_s':>9}")
sessions = []
for i in range(1, runs + 1):
    idle, ended, after, hidden, shown, seconds = session_run()
    sessions.append((idle, ended, after, hidden, shown))
    cells = " ".join(f"{mb(r):>6.1f}/{mb(a):<6.1f}" for r, a in (idle, ended, after, hidden, shown))
    print(f"{i:<4} {cells} {seconds:>9.1f}")
for label, index in (("idle", 0), ("at the session's end (focus screen)", 1), ("after the session, back on the tabs", 2),
                     ("hidden to the tray", 3), ("shown again", 4)):
    rss = mean(s[index][0] for s in sessions)
    anon = mean(s[index][1] for s in sessions)
    print(f"mean {label}: RSS {mb(rss):.1f} MB, private {mb(anon):.1f} MB "
          f"(private vs baseline window +{mb(anon - base_anon):.1f} MB)")
load = os.getloadavg()
print(f"load average at end: {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}")
