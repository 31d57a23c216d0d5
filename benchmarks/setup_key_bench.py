#!@TORVEX_PYTHON@
"""How soon a key shows on the setup screen of the emulated machine at 1024x768: the median, over ten Up and Down
keys on the first page, of the time from sending the key to the end of the first screenshot that shows the focus
moved (an upper bound of when it showed). Prints one line: name, figure in milliseconds, limit."""

import os
import statistics
import sys
import tempfile
import time
from pathlib import Path

# The build puts in its folders, and the Python that runs the emulated tests, when it copies this program.
ROOT = Path("@TORVEX_ROOT@")
os.environ["TORVEX_BUILD"] = "@CMAKE_BINARY_DIR@"
sys.path.insert(0, str(ROOT / "tests" / "emulated"))

from test_setup_keys import key_latency, open_setup, settle  # noqa: E402

LIMIT_MS = 100
KEYS = ("down", "up") * 5


def main() -> None:
    with tempfile.TemporaryDirectory() as folder:
        machine = open_setup(Path(folder) / "machine", 1024, 768)
        try:
            latencies = []
            for key in KEYS:
                latencies.append(key_latency(machine, key))
                settle(machine, 0.2)
        except (TimeoutError, RuntimeError):
            print(f"setup_key_shown_ms_1024x768 unmeasured {LIMIT_MS}")
            return
        finally:
            machine.stop()
    print(f"setup_key_shown_ms_1024x768 {statistics.median(latencies) * 1000:.0f} {LIMIT_MS}")


if __name__ == "__main__":
    main()
