import pytest

import board


@pytest.fixture
def machine_folder(tmp_path):
    """The state of a machine of the test's own: NVRAM and disks, made fresh at its first start."""
    return tmp_path / "machine"


@pytest.fixture
def screenshots():
    """Where the tests leave what the screen showed, for people to look at."""
    folder = board.BUILD / "screenshots"
    folder.mkdir(parents=True, exist_ok=True)
    return folder
