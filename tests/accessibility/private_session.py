"""A desktop session of the test's own: Xvfb, a D-Bus session bus with the AT-SPI bus, openbox,
and on request a private speech-dispatcher with sd_kivo as its Bulgarian voice and Orca.

Everything lives in one temporary folder (HOME, the XDG folders, sockets, logs); nothing of the
user's is read or touched. The module's input is copied into module_in.log, so a test can see
what reached sd_kivo; the sound goes into an ALSA file capture.
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

AT_SPI_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
NEEDED = ["Xvfb", "openbox", "dbus-daemon", "xdotool", "setxkbmap", AT_SPI_BUS_LAUNCHER]


def missing_programs(extra=()):
    return [p for p in NEEDED + list(extra) if shutil.which(p) is None and not os.access(p, os.X_OK)]


def wait_for(check, seconds, step=0.05):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(step)
    return check()


class PrivateSession:
    def __init__(self, sd_kivo=None, voice_folder=None, orca=False, paced_sink=None):
        self.folder = tempfile.mkdtemp(prefix="kivo-a11y-")
        self.processes = []
        self.paced_sink = paced_sink
        self.paced_log = os.path.join(self.folder, "paced.log")
        self.env = self._base_environment()
        self.sd_kivo = sd_kivo
        self.voice_folder = os.path.abspath(voice_folder) if voice_folder else None
        self.orca = orca

    def _base_environment(self):
        home = os.path.join(self.folder, "home")
        run = os.path.join(self.folder, "run")
        for sub in (home, run):
            os.makedirs(sub, mode=0o700)
        env = {
            "PATH": "/usr/bin:/bin",
            "HOME": home,
            "XDG_RUNTIME_DIR": run,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_STATE_HOME": os.path.join(home, ".local", "state"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "LANG": "C.UTF-8",
            "ALSA_CONFIG_PATH": os.path.join(self.folder, "asound.conf"),
        }
        with open(env["ALSA_CONFIG_PATH"], "w") as conf:
            if self.paced_sink:
                # The editor's sound taken no faster than a card plays it (96 kHz stereo).
                conf.write('pcm.!default { type plug slave { pcm "paced" rate 96000 channels 2 '
                           'format S16_LE } }\n'
                           'pcm.paced { type file slave.pcm { type null } format raw '
                           'file "|exec \'%s\' 384000 \'%s\'" }\n'
                           % (self.paced_sink, self.paced_log))
            else:
                conf.write('pcm.!default { type file slave.pcm { type null } file "%s" '
                           'format raw }\n' % os.path.join(self.folder, "editor.raw"))
            conf.write('pcm.kivo_capture { type file slave.pcm { type null } file "%s" format raw }\n'
                       % os.path.join(self.folder, "speech.raw"))
        return env

    def log(self, name):
        return open(os.path.join(self.folder, name), "ab")

    def start(self, argv, name, env=None):
        with self.log(name + ".log") as out:
            process = subprocess.Popen(argv, env=env or self.env, stdout=out,
                                       stderr=subprocess.STDOUT, start_new_session=True)
        self.processes.append(process)
        return process

    def __enter__(self):
        try:
            self._start_desktop()
            if self.sd_kivo:
                self._start_speech()
            if self.orca:
                self._start_orca()
        except Exception:
            self.__exit__(None, None, None)
            raise
        return self

    def _start_desktop(self):
        read, write = os.pipe()
        with self.log("xvfb.log") as out:
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                                     "1024x768x24", "-nolisten", "tcp"], pass_fds=(write,),
                                    env=self.env, stdout=out, stderr=subprocess.STDOUT,
                                    start_new_session=True)
        self.processes.append(xvfb)
        os.close(write)
        with os.fdopen(read) as display:
            self.env["DISPLAY"] = ":" + display.readline().strip()
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                              "--print-pid=2"], env=self.env, capture_output=True, text=True,
                             check=True)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.strip()
        self.bus_pid = int(bus.stderr.strip())
        subprocess.run(["setxkbmap", "-layout", "bg,us"], env=self.env, check=True)
        self.start(["openbox"], "openbox")
        self.start([AT_SPI_BUS_LAUNCHER, "--launch-immediately"], "atspi")
        time.sleep(0.5)

    def _start_speech(self):
        conf = os.path.join(self.folder, "speechd")
        modules = os.path.join(self.folder, "modules")
        os.makedirs(os.path.join(conf, "modules"))
        os.makedirs(modules)
        self.module_log = os.path.join(self.folder, "module_in.log")
        tee = os.path.join(modules, "sd_kivo_tee")
        with open(tee, "w") as script:
            script.write('#!/bin/sh\nexec tee -a "%s" | "%s" "$@"\n' % (self.module_log, self.sd_kivo))
        os.chmod(tee, 0o755)
        with open(os.path.join(conf, "speechd.conf"), "w") as out:
            out.write('LogLevel 3\nLogDir "%s"\nAudioOutputMethod "alsa"\n'
                      'AudioALSADevice "kivo_capture"\nAddModule "kivo" "sd_kivo_tee" "kivo.conf"\n'
                      'DefaultModule kivo\nDefaultLanguage "bg"\nDisableAutoSpawn\n' % self.folder)
        with open(os.path.join(conf, "modules", "kivo.conf"), "w") as out:
            out.write('KivoVoiceFolder "%s"\n' % self.voice_folder)
        socket = os.path.join(self.env["XDG_RUNTIME_DIR"], "speechd.sock")
        self.env["SPEECHD_ADDRESS"] = "unix_socket:" + socket
        self.start(["/usr/bin/speech-dispatcher", "-s", "-t", "0", "-c", "unix_socket", "-S",
                    socket, "-C", conf, "-m", modules, "-P",
                    os.path.join(self.folder, "speechd.pid"), "-L", self.folder], "speechd")
        if not wait_for(lambda: os.path.exists(socket), 10):
            raise RuntimeError("speech-dispatcher did not start")

    def _start_orca(self):
        prefs = os.path.join(self.folder, "orca")
        os.makedirs(prefs)
        # Orca runs once for each user on the whole machine and refuses to start beside another
        # (another test run's): it is started again until that one has ended.
        deadline = time.monotonic() + 180
        while True:
            orca = self.start(["orca", "-u", prefs], "orca")
            # Orca takes a while to start on a loaded machine (a CI run builds and tests in
            # parallel).
            if wait_for(lambda: "Screen reader on" in self.spoken() or orca.poll() is not None,
                        60) and "Screen reader on" in self.spoken():
                return
            if orca.poll() is None or time.monotonic() > deadline:
                raise RuntimeError("Orca did not speak through sd_kivo")
            self.processes.remove(orca)
            time.sleep(2)

    def editor_sound_bytes(self):
        """How much of the editor's own sound the paced device has taken."""
        try:
            with open(self.paced_log) as log:
                lines = log.read().split()
            return int(lines[-1]) if lines else 0
        except (FileNotFoundError, ValueError):
            return 0

    def spoken(self):
        """What reached sd_kivo so far, its marks and other markup left out."""
        try:
            with open(self.module_log, encoding="utf-8", errors="replace") as log:
                return re.sub(r"<[^>]*>", "", log.read())
        except FileNotFoundError:
            return ""

    def keys(self, *keys, delay_ms=12):
        subprocess.run(["xdotool", "key", "--delay", str(delay_ms)] + list(keys), env=self.env,
                       check=True)

    def type_text(self, text):
        subprocess.run(["xdotool", "type", "--delay", "60", text], env=self.env, check=True)

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for process in reversed(self.processes):
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        if getattr(self, "bus_pid", None):
            try:
                os.kill(self.bus_pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        if os.environ.get("KIVO_KEEP_SESSION") is None:
            shutil.rmtree(self.folder, ignore_errors=True)
        return False
