#!@TORVEX_PYTHON@
"""Keys on the setup screen of the emulated machine at 1024x768. How soon a key shows: the median, over ten Up and
Down keys on the first page, of the time from sending the key to the end of the first screenshot that shows the
focus moved (an upper bound of when it showed). How many of 30 Down keys sent 100 ms apart count: those that the
clock dialog's hour took, read back from the machine's real-time clock after Ok (counts from 24 to 47 can be told
apart). Prints a line for each: name, figure, limit."""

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

from test_setup_keys import count_down_keys_in_the_clock, key_latency, open_setup, settle  # noqa: E402

LIMIT_MS = 100
KEYS = ("down", "up") * 5
DOWN_KEYS = 30


def main() -> None:
    with tempfile.TemporaryDirectory() as folder:
        machine = open_setup(Path(folder) / "machine", 1024, 768)
        try:
            latencies = []
            for key in KEYS:
                latencies.append(key_latency(machine, key))
                settle(machine, 0.2)
            print(f"setup_key_shown_ms_1024x768 {statistics.median(latencies) * 1000:.0f} {LIMIT_MS}")
            counted = count_down_keys_in_the_clock(machine, DOWN_KEYS, 0.1)
            # 30 keys take the hour back by 6 round the day; a lost or a doubled key shows as another distance.
            print(f"setup_down_keys_counted_of_30 {counted + 24} {DOWN_KEYS}")
        except (TimeoutError, RuntimeError):
            print(f"setup_keys_1024x768 unmeasured {LIMIT_MS}")
        finally:
            machine.stop()


if __name__ == "__main__":
    main()
