"""What the packaging checkers share: collecting failed checks, reporting them, reading PNG headers."""
import struct

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def report(subject):
    """Prints each failed check and a summary line about the subject; returns the exit status."""
    for failure in failures:
        print(f"FAIL: {failure}")
    print(f"{subject}: {'all checks hold' if not failures else 'checks failed'}")
    return 1 if failures else 0


def png_header(stream):
    """(width, height, bit depth, colour type) from a PNG stream's IHDR, or None if it is no PNG."""
    if not stream.startswith(PNG_SIGNATURE) or stream[12:16] != b"IHDR":
        return None
    return struct.unpack_from(">IIBB", stream, 16)
