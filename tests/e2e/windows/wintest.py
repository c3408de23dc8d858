#!/usr/bin/env python3
"""Runs one window case under Wine and Xvfb: `wintest.py CASE --build BUILD --source SOURCE`.

The cases live in cases/, one module per window, each a function case_<name>(desktop, args); the
desktop, the probes and the helpers they share are in winlib.py.
"""
import sys

import winlib

if __name__ == "__main__":
    sys.exit(winlib.main())
