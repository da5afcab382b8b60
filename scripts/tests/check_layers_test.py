#!/usr/bin/python3
"""The layer check over small application trees: each case adds one file with one include."""
import contextlib
import importlib.machinery
import importlib.util
import io
import os
import tempfile
import unittest

# The script has no extension: loaded by path, run in this process.
_loader = importlib.machinery.SourceFileLoader(
    "check_layers", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check_layers")
)
check_layers = importlib.util.module_from_spec(importlib.util.spec_from_loader("check_layers", _loader))
_loader.exec_module(check_layers)

# The files every tree has: one per kind of folder the includes below name.
TREE = [
    "Entity/entity.h",
    "Model/DriverInterface/driver_if.h",
    "Model/Driver/driver.h",
    "Model/Driver/tests/driver_helper.h",
    "Model/UseCase/usecase.h",
    "UI/State/state.h",
    "UI/View/view.h",
    "main/start_up.h",
    "testing/fake.h",
    "tools/tool.h",
]

# The file added, its include, and what the refusal says (None: accepted).
# fmt: off
CASES = [
    # Upward, however the path is spelled.
    ("Model/Driver/added.h", '#include "UI/State/state.h"', "against the layers' direction"),
    ("Model/Driver/added.h", "#include <UI/State/state.h>", "against the layers' direction"),
    ("Model/Driver/added.h", '#include "../../UI/State/state.h"', "against the layers' direction"),
    ("Model/Driver/added.h", '#include "Model/../UI/State/state.h"', "against the layers' direction"),
    ("Model/Driver/added.h", '  #  include"UI/State/state.h"', "against the layers' direction"),
    ("Model/DriverInterface/added.h", '#include "Model/Driver/driver.h"', "against the layers' direction"),
    ("UI/View/added.h", '#include "../../Model/UseCase/usecase.h"', "concrete Model class"),
    ("UI/View/added.h", '#include "Model/Driver/driver.h"', "concrete Model class"),
    ("Model/Driver/added.h", "#include HEADER", "computed include"),
    # Downward, beside, and outside app/.
    ("Model/Driver/added.h", '#include "driver.h"', None),
    ("Model/UseCase/added.h", '#include "../Driver/driver.h"', None),
    ("UI/View/added.h", '#include "Model/DriverInterface/driver_if.h"', None),
    ("UI/View/added.h", "#include <UI/State/state.h>", None),
    ("Entity/added.h", '#include "runtime/utf16_to_utf8.h"', None),
    ("Entity/added.h", "#include <QString>", None),
    # Folders the layers do not rank.
    ("Model/Repository/added.h", '#include "Entity/entity.h"', "folder the layers do not know"),
    ("Model/Repository/tests/added_test.cpp", '#include "Entity/entity.h"', "folder the layers do not know"),
    ("Model/added.h", '#include "Entity/entity.h"', "folder the layers do not know"),
    ("UI/added.h", '#include "Entity/entity.h"', "folder the layers do not know"),
    ("added.h", '#include "Entity/entity.h"', "folder the layers do not know"),
    # The composition root.
    ("UI/View/added.h", '#include "main/start_up.h"', "composition root"),
    ("Entity/added.h", '#include "../main/start_up.h"', "composition root"),
    ("UI/View/tests/added_test.cpp", '#include "main/start_up.h"', "composition root"),
    ("testing/added.h", '#include "main/start_up.h"', "composition root"),
    ("main/added.cpp", '#include "start_up.h"', None),
    ("main/tests/added_test.cpp", '#include "main/start_up.h"', None),
    ("tools/added.cpp", '#include "main/start_up.h"', None),
    # Test code.
    ("Model/UseCase/added.h", '#include "testing/fake.h"', "test code"),
    ("main/added.cpp", '#include "testing/fake.h"', "test code"),
    ("UI/View/added.cpp", '#include "tools/tool.h"', "test code"),
    ("Model/Driver/added.cpp", '#include "tests/driver_helper.h"', "test code"),
    ("Model/UseCase/tests/added_test.cpp", '#include "testing/fake.h"', None),
    ("Entity/tests/added_test.cpp", '#include "UI/View/view.h"', None),
    ("testing/added.h", '#include "UI/View/view.h"', None),
    ("tools/added.cpp", '#include "testing/fake.h"', None),
]
# fmt: on


def run_check(added, line):
    with tempfile.TemporaryDirectory() as app:
        for path, text in [(p, "#pragma once\n") for p in TREE] + [(added, line + "\n")]:
            os.makedirs(os.path.join(app, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(app, path), "w") as out:
                out.write(text)
        errors = io.StringIO()
        with contextlib.redirect_stderr(errors):
            status = check_layers.main(app)
        return status, errors.getvalue()


class CheckLayersTest(unittest.TestCase):
    def test_cases(self):
        for added, line, refusal in CASES:
            with self.subTest(file=added, include=line):
                status, errors = run_check(added, line)
                if refusal is None:
                    self.assertEqual(status, 0, errors)
                else:
                    self.assertEqual(status, 1, errors)
                    self.assertIn(refusal, errors)
                    self.assertIn(f"app/{added}", errors)

    def test_the_tree_alone_passes(self):
        self.assertEqual(run_check("Entity/added.h", ""), (0, ""))


if __name__ == "__main__":
    unittest.main()
