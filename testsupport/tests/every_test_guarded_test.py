#!/usr/bin/python3
"""ctest preloads the loopback guard into every test of a tree: the tree's tests as ctest lists
them, each with the environment it is started with, and a test started without the guard fails
this one. The tree is the build folder given, the linux preset's by default."""
import json
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.join(HERE, "..", "..", "build", "linux")


def guarded(test):
    """Whether ctest starts `test` with the guard preloaded."""
    values = [value for prop in test.get("properties", []) if prop["name"] in ("ENVIRONMENT", "ENVIRONMENT_MODIFICATION")
              for value in prop["value"]]
    return any(value.startswith("LD_PRELOAD=") and value.endswith("/libzt_loopback_guard.so") for value in values)


class EveryTestGuardedTest(unittest.TestCase):
    def test_ctest_starts_every_test_with_the_guard_preloaded(self):
        listed = subprocess.run(["ctest", "--test-dir", BUILD, "--show-only=json-v1"], capture_output=True, text=True)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        tests = json.loads(listed.stdout)["tests"]
        self.assertTrue(tests, f"{BUILD}: no tests listed")
        # A GoogleTest program not built yet stands as one failing test of that name, not guarded.
        unguarded = [test["name"] for test in tests if not guarded(test) and not test["name"].endswith("_NOT_BUILT")]
        self.assertEqual(unguarded, [])


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        BUILD = sys.argv.pop(1)
    unittest.main()
