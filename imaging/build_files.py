"""What the imaging programs share about their output files."""


def write_if_changed(path, contents):
    """Leaves an unchanged file alone, so that what includes it is not compiled again."""
    if not path.exists() or path.read_bytes() != contents:
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(contents)
