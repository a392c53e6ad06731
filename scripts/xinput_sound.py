"""The box a machine without a sound device shows once, first thing at
start-up, captioned "Sound": the X-input scripts of scripts/ci.d answer it
with Return (its OK button) and fail when it comes again. Each script gives
its own name and its own helpers for finding windows, sending X input,
waiting, failing and telling whether the program still runs."""

import sys
import threading
import time


class SoundBox:
    def __init__(self, script, windows, xdo, wait_for, fail, alive):
        self.script, self.windows, self.xdo = script, windows, xdo
        self.wait_for, self.fail, self.alive = wait_for, fail, alive
        self.again = []

    def answer(self):
        """Answers the start-up's box with Return, again if the key came
        before the box took input; then watches for the box to come again
        while the program runs (once() fails on it)."""
        box = self.wait_for(lambda: self.windows("Sound"), 30, "the box \"Sound\" was never shown at start-up")[0]
        for _ in range(5):
            self.xdo("windowfocus", "--sync", box)
            self.xdo("key", "Return")
            end = time.time() + 2
            while time.time() < end and box in self.windows("Sound"):
                time.sleep(0.1)
            if box not in self.windows("Sound"):
                break
        else:
            self.fail("the box \"Sound\" did not close on Return")

        def watch():
            while self.alive():
                for w in self.windows("Sound"):
                    if w not in self.again:
                        self.again.append(w)
                        print(f"{self.script}: the box \"Sound\" came again after the start-up", file=sys.stderr)
                time.sleep(0.2)
        threading.Thread(target=watch, daemon=True).start()

    def once(self):
        if self.again:
            self.fail("the box \"Sound\" came again after the start-up")
