"""The caller's end of the program's line, for the end-to-end tests and the benchmarks: the
program started in a pseudo-terminal as a shell starts it, what it sends read (at once, or at
the pace of a slow line) and handed on as it comes, its end noted, and waits for what the
caller looks for.
"""
import fcntl
import os
import select
import signal
import struct
import termios
import time


class TimedOut(Exception):
    """A wait ran out, or the program ended first; the exception says what was waited for."""


def start_in_pty(argv, folder, env=None, rows=25, columns=80, controlling=True):
    """Starts the program in a new pseudo-terminal of that size as its standard input, output and
    error, in a session of its own, in `folder`; returns (pid, master, slave). Unless
    `controlling`, the terminal is not the program's controlling one (as for a door handed a
    line): its hang-up then sends no SIGHUP and shows only as the end of the input."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
    pid = os.fork()
    if pid == 0:
        try:
            os.setsid()
            if controlling:
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1, 2):
                os.dup2(slave, fd)
            os.closerange(3, 256)
            # Python ignores these for itself; the program must find them as a shell leaves them.
            for sig in (signal.SIGPIPE, signal.SIGXFSZ):
                signal.signal(sig, signal.SIG_DFL)
            os.chdir(folder)
            if env is None:
                os.execvp(argv[0], argv)
            os.execvpe(argv[0], argv, env)
        finally:
            os._exit(127)
    return pid, master, slave


class Line:
    """One end of a line to the program (a pseudo-terminal's master side or a socket), and the
    program's process. Every byte read is kept in `raw` and handed to `received`."""

    def __init__(self, fd, pid, received):
        self.fd, self.pid, self.received = fd, pid, received
        self.raw = bytearray()
        self.open = True  # until the line is hung up or ends
        self.status = None  # the wait status, once the program has ended
        self.usage = None  # its resource usage then
        self.ended_at = self.last_byte_at = None  # time.monotonic()
        self.rate = None  # (bytes a second, most bytes at once) of a slow line
        self.budget, self.budget_at = 0.0, time.monotonic()

    @property
    def exit_code(self):
        """As subprocess gives it: the exit status, or minus the signal that ended the program;
        None while it runs."""
        return None if self.status is None else os.waitstatus_to_exitcode(self.status)

    def slow(self, per_second, burst):
        """From now on the line takes `per_second` bytes a second, at most `burst` at once."""
        self.rate = (per_second, burst)
        self.budget, self.budget_at = 0.0, time.monotonic()

    def poll(self):
        if self.status is None:
            pid, status, usage = os.wait4(self.pid, os.WNOHANG)
            if pid:
                self.status, self.usage, self.ended_at = status, usage, time.monotonic()

    def pump(self, timeout):
        """Reads what the program sent, waiting up to `timeout` seconds for it, and notes the
        program's end; True if anything came."""
        came = False
        if self.open:
            want = 65536
            if self.rate:
                now = time.monotonic()
                per_second, burst = self.rate
                self.budget = min(burst, self.budget + (now - self.budget_at) * per_second)
                self.budget_at = now
                want = int(self.budget)
            if want < 1:
                time.sleep(min(timeout, (1 - self.budget) / self.rate[0]))
            elif select.select([self.fd], [], [], timeout)[0]:
                try:
                    chunk = os.read(self.fd, want)
                except OSError:  # a pseudo-terminal whose other side is closed everywhere
                    chunk = b""
                if chunk:
                    self.budget -= len(chunk)
                    self.raw.extend(chunk)
                    self.last_byte_at = time.monotonic()
                    self.received(chunk)
                    came = True
                else:
                    self.open = False
        else:
            time.sleep(timeout)
        self.poll()
        return came

    def pump_for(self, seconds):
        end = time.monotonic() + seconds
        while (left := end - time.monotonic()) > 0:
            self.pump(min(left, 0.05))

    def readable(self, timeout=0):
        return self.open and bool(select.select([self.fd], [], [], timeout)[0])

    def wait_until(self, seconds, test, what):
        """Reads on until the test holds; raises TimedOut after `seconds`, or once the program has
        ended and all it sent is read."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if test():
                return
            if self.status is not None and not self.readable():
                break
            self.pump(0.05)
        if not test():
            raise TimedOut(what)

    def wait_for_end(self, seconds):
        """Reads on until the program has ended, and returns its wait status (None if it had not
        ended by then)."""
        end = time.monotonic() + seconds
        while self.status is None and time.monotonic() < end:
            self.pump(0.02)
        return self.status

    def hang_up(self):
        os.close(self.fd)
        self.open = False

    def wait(self):
        """Waits for the program's end as long as it takes."""
        if self.status is None:
            _, self.status, self.usage = os.wait4(self.pid, 0)
            self.ended_at = time.monotonic()

    def kill(self):
        """Ends the program at once, if it is still running."""
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            self.wait()
