# SPDX-License-Identifier: MIT
"""Runs a command as the foreground job of the terminal it is started on, as
an interactive shell with job control does: the command gets a process group
of its own and the terminal; when it is stopped, the terminal comes back here
and `.stopped` is written; SIGUSR1 puts it in the foreground again and
continues it (the shell's `fg`). Writes the command's pid to `.pid` and exits
with the status a shell would give.

    python3 job_control.py PROGRAM [ARG...]
"""
import os
import signal
import sys


def main():
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)  # taking the terminal back from the background
    tty = sys.stdin.fileno()
    child = os.fork()
    if child == 0:
        os.setpgid(0, 0)
        os.tcsetpgrp(tty, os.getpgrp())
        signal.signal(signal.SIGTTOU, signal.SIG_DFL)
        os.execvp(sys.argv[1], sys.argv[1:])
    try:
        os.setpgid(child, child)  # as the child does itself: whichever comes first
    except PermissionError:
        pass  # the child has already done it and started the command
    os.tcsetpgrp(tty, child)
    with open(".pid", "w") as f:
        f.write(str(child))

    def resume(*_):
        if os.path.exists(".stopped"):
            os.remove(".stopped")
        os.tcsetpgrp(tty, child)
        os.killpg(child, signal.SIGCONT)

    signal.signal(signal.SIGUSR1, resume)
    while True:
        try:
            _, status = os.waitpid(child, os.WUNTRACED)
        except InterruptedError:
            continue
        if os.WIFSTOPPED(status):
            os.tcsetpgrp(tty, os.getpgrp())
            with open(".stopped", "w") as f:
                f.write(str(os.WSTOPSIG(status)))
            continue
        os.tcsetpgrp(tty, os.getpgrp())
        sys.exit(os.WEXITSTATUS(status) if os.WIFEXITED(status) else 128 + os.WTERMSIG(status))


main()
