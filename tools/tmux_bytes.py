#!/usr/bin/env python3
"""What tmux sends its terminal for OXFONTS' main screen, measured the way the renderer's own
figures are: a whole frame drawn anew (and, apart, all a client gets on attaching), then the bytes for one character typed into a
font name and for a Backspace (the keys r, b, N, Backspace, as in main_screen_benchmark.cpp).

Usage: tmux_bytes.py OXFONTS LIBRARY RUNS   prints JSON: the medians and every run's figures

A tmux server runs OXFONTS on LIBRARY in an 80x25 window without a status line; a client
attaches in a pseudo-terminal of 80x25 whose output is counted. Each step's bytes are those
that arrive until the client has been quiet for a while."""
import fcntl, json, os, pty, select, shutil, statistics, struct, subprocess, sys, tempfile, termios, time

QUIET = 0.4      # seconds without output that end a step
STEP_LIMIT = 10  # seconds a step may take at most


def read_until_quiet(fd):
    got = b""
    start = time.monotonic()
    while time.monotonic() - start < STEP_LIMIT:
        ready, _, _ = select.select([fd], [], [], QUIET)
        if not ready:
            if got:
                return got
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return got
        if not chunk:
            return got
        got += chunk
    return got


def one_run(oxfonts, library):
    socket = f"ox-bytes-{os.getpid()}"
    folder = tempfile.mkdtemp()
    shutil.copy(library, os.path.join(folder, "OXFONTS.OXF"))
    tm = ["tmux", "-L", socket, "-f", "/dev/null"]
    env = dict(os.environ, TERM="xterm-256color")
    try:
        subprocess.run(tm + ["new-session", "-d", "-s", "m", "-x", "80", "-y", "25",
                             f"cd '{folder}' && exec '{oxfonts}' --quiet"], check=True, env=env)
        subprocess.run(tm + ["set", "-g", "status", "off"], check=True)
        for _ in range(100):
            pane = subprocess.run(tm + ["capture-pane", "-p", "-t", "m"], capture_output=True,
                                  text=True).stdout
            if "Command:" in pane:
                break
            time.sleep(0.1)
        else:
            sys.exit("tmux_bytes.py: OXFONTS' main screen never showed")
        pid, fd = pty.fork()
        if pid == 0:
            os.execvpe("tmux", tm + ["attach", "-t", "m"], env)
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        # The attach itself also sets the terminal up (modes, title, keys); a full redraw of the
        # screen (refresh-client) is the frame alone, as the renderer's figure is.
        figures = {"attach": len(read_until_quiet(fd))}
        subprocess.run(tm + ["refresh-client"], check=True)
        figures["first_frame"] = len(read_until_quiet(fd))
        for key, name in (("r", None), ("b", None), ("N", "typed_char"), ("BSpace", "backspace")):
            subprocess.run(tm + ["send-keys", "-t", "m", key], check=True)
            got = read_until_quiet(fd)
            if name:
                figures[name] = len(got)
        subprocess.run(tm + ["kill-server"])
        os.waitpid(pid, 0)
        os.close(fd)
        return figures
    finally:
        subprocess.run(tm + ["kill-server"], stderr=subprocess.DEVNULL)
        shutil.rmtree(folder, ignore_errors=True)


def main():
    oxfonts, library, runs = os.path.abspath(sys.argv[1]), sys.argv[2], int(sys.argv[3])
    all_runs = [one_run(oxfonts, library) for _ in range(runs)]
    medians = {k: statistics.median(r[k] for r in all_runs) for k in all_runs[0]}
    version = subprocess.run(["tmux", "-V"], capture_output=True, text=True).stdout.strip()
    print(json.dumps({"tmux": version, "runs": all_runs, "median": medians}))


main()
