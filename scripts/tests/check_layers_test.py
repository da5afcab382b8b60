#!/usr/bin/python3
"""The layer check over a small application tree built with CMake and ninja: the tree alone
passes; then each case adds one file with one include (and a few add a link, an include
directory or a symbolic link), the tree is built again, and each file is refused or accepted."""
import contextlib
import importlib.machinery
import importlib.util
import io
import os
import shutil
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))

# The script has no extension: loaded by path, run in this process.
_loader = importlib.machinery.SourceFileLoader("check_layers", os.path.join(HERE, "..", "check_layers"))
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

# Each layer's library globs its folders' sources, as app/CMakeLists.txt does; the tests, the
# fakes, the tools and unranked folders go into one more library. The portable libraries and
# the Model's tests link as the real ones do.
CMAKE = """cmake_minimum_required(VERSION 3.25)
project(layers_fixture C CXX)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
include({repo}/cmake/link_graph.cmake)
set(placed "")
function(layer name)
  set(globs "")
  foreach(folder ${{ARGN}})
    foreach(extension cpp cc cxx c)
      list(APPEND globs app/${{folder}}/*.${{extension}})
    endforeach()
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${{globs}})
  list(FILTER sources EXCLUDE REGEX "/tests/")
  add_library(${{name}} STATIC stub.cpp ${{sources}})
  target_include_directories(${{name}} PUBLIC app)
  set(placed ${{placed}} ${{sources}} PARENT_SCOPE)
endfunction()
add_library(app_portable_base STATIC stub.cpp)
add_library(app_portable_drivers STATIC stub.cpp)
target_link_libraries(app_portable_drivers PUBLIC app_portable_base)
layer(app_base Entity Utility l10n)
target_link_libraries(app_base PUBLIC app_portable_base)
add_library(app_interfaces INTERFACE)
target_link_libraries(app_interfaces INTERFACE app_base)
layer(app_drivers Model/Driver)
target_link_libraries(app_drivers PUBLIC app_interfaces app_portable_drivers)
layer(app_gateways Model/Gateway)
target_link_libraries(app_gateways PUBLIC app_drivers)
layer(app_usecases Model/UseCase)
target_link_libraries(app_usecases PUBLIC app_gateways)
layer(app_ui UI)
target_link_libraries(app_ui PUBLIC app_usecases)
layer(app_start main)
target_link_libraries(app_start PUBLIC app_ui)
add_library(app_model_tests STATIC stub.cpp)
target_link_libraries(app_model_tests PUBLIC app_usecases)
file(GLOB_RECURSE rest CONFIGURE_DEPENDS app/*.cpp app/*.cc app/*.cxx app/*.c)
if(placed)
  list(REMOVE_ITEM rest ${{placed}})
endif()
add_library(fixture_rest OBJECT stub.cpp ${{rest}})
target_include_directories(fixture_rest PRIVATE app)
"""

# The file added, its text, and what the refusal says (None: accepted). A header is compiled
# through a source beside it, which is the file the check names.
DIRECTION = "against the layers' direction"
# fmt: off
CASES = [
    # Upward, however the path is spelled.
    ("Model/Driver/added.h", '#include "UI/State/state.h"', DIRECTION),
    ("Model/Driver/added.h", "#include <UI/State/state.h>", DIRECTION),
    ("Model/Driver/added.h", '#include "../../UI/State/state.h"', DIRECTION),
    ("Model/Driver/added.h", '#include "Model/../UI/State/state.h"', DIRECTION),
    ("Model/Driver/added.h", '  #  include"UI/State/state.h"', DIRECTION),
    ("Model/Driver/added.h", '#define HEADER "UI/State/state.h"\n#include HEADER', DIRECTION),
    ("Model/DriverInterface/added.h", '#include "Model/Driver/driver.h"', DIRECTION),
    ("UI/View/added.h", '#include "../../Model/UseCase/usecase.h"', "concrete Model class"),
    ("UI/View/added.h", '#include "Model/Driver/driver.h"', "concrete Model class"),
    # What reading the include lines missed: other extensions, a digraph, a byte-order mark, a
    # symbolic link to a file or a folder, an include directory added in CMake.
    ("Model/Driver/added.ipp", '#include "UI/State/state.h"', DIRECTION),
    ("Model/Driver/added.hh", '#include "UI/State/state.h"', DIRECTION),
    ("Model/Driver/added.hxx", '#include "UI/State/state.h"', DIRECTION),
    ("Model/Driver/added.tcc", '#include "UI/State/state.h"', DIRECTION),
    ("Model/Driver/added.cxx", '#include "UI/State/state.h"', DIRECTION),
    ("Model/Driver/added.cc", '#include "UI/State/state.h"', DIRECTION),
    ("Model/Driver/added.c", '#include "UI/State/state.h"', DIRECTION),
    ("Model/Driver/added.cpp", '%:include "UI/State/state.h"', DIRECTION),
    ("Model/Driver/added.cpp", '\ufeff#include "UI/State/state.h"', DIRECTION),
    ("Model/Driver/added.cpp", '#include "state_link.h"', DIRECTION),
    ("Model/Driver/added.cpp", '#include "ui_link/State/state.h"', DIRECTION),
    ("Model/Driver/added.cpp", "#include <State/state.h>", DIRECTION),
    # What the compiler skips.
    ("Model/Driver/added.cpp", '/*\n#include "UI/State/state.h"\n*/', None),
    ("Model/Driver/added.cpp", '#if 0\n#include "UI/State/state.h"\n#endif', None),
    ("Model/Driver/added.cpp", '// #include "UI/State/state.h"', None),
    # Downward, beside, and outside app/.
    ("Model/Driver/added.h", '#include "driver.h"', None),
    ("Model/UseCase/added.h", '#include "../Driver/driver.h"', None),
    ("UI/View/added.h", '#include "Model/DriverInterface/driver_if.h"', None),
    ("UI/View/added.h", "#include <UI/State/state.h>", None),
    ("Entity/added.h", "#include <vector>", None),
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
# The links added, and the refusals they bring.
LINKS = "\n".join([
    "target_link_libraries(app_drivers PUBLIC app_ui)",
    "target_link_libraries(app_portable_base PRIVATE $<BUILD_INTERFACE:app_base>)",
    "add_library(zt::start ALIAS app_start)",
    "target_link_libraries(app_model_tests PRIVATE zt::start)",
    "target_include_directories(app_drivers PRIVATE app/UI)",
])
LINK_REFUSALS = [
    "app_drivers links app_ui: against the layers' direction",
    "app_usecases links app_ui (through app_gateways): against the layers' direction",
    "app_portable_base links app_base: a portable library links only portable ones",
    "app_model_tests links app_start: against the layers' direction",
]
# fmt: on
HEADERS = (".h", ".hh", ".hxx", ".ipp", ".tcc")


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def checked(build):
    errors = io.StringIO()
    with contextlib.redirect_stderr(errors):
        status = check_layers.main(build)
    return status, errors.getvalue().splitlines()


class CheckLayersTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not shutil.which("ninja"):
            raise unittest.SkipTest("no ninja")
        cls.root = tempfile.mkdtemp(prefix="check_layers_")
        cls.app = os.path.join(cls.root, "app")
        cls.build = os.path.join(cls.root, "build")
        write(os.path.join(cls.root, "CMakeLists.txt"), CMAKE.format(repo=REPO))
        write(os.path.join(cls.root, "stub.cpp"), "int stub();\n")
        for path in TREE:
            write(os.path.join(cls.app, path), "#pragma once\n")
        cls.configure = subprocess.run(
            ["cmake", "-S", cls.root, "-B", cls.build, "-G", "Ninja"], capture_output=True, text=True
        )

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def built(self):
        self.assertEqual(self.configure.returncode, 0, self.configure.stderr)
        result = subprocess.run(["ninja", "-C", self.build], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_the_tree_alone_passes_then_each_case_is_ranked(self):
        # One test: the second build needs the first's tree.
        self.built()
        self.assertEqual(checked(self.build), (0, []))

        sources = []
        for number, (added, text, refusal) in enumerate(CASES):
            stem, extension = os.path.splitext(added)
            path = f"{stem}_{number}{extension}"
            write(os.path.join(self.app, path), text + "\n")
            if extension in HEADERS:
                header = os.path.basename(path)
                path = f"{stem}_{number}_use.cpp"
                write(os.path.join(self.app, path), f'#include "{header}"\n')
            sources.append((path, text, refusal))
        os.symlink("../../UI/State/state.h", os.path.join(self.app, "Model/Driver/state_link.h"))
        os.symlink("../../UI", os.path.join(self.app, "Model/Driver/ui_link"))
        with open(os.path.join(self.root, "CMakeLists.txt"), "a") as cmake:
            cmake.write(LINKS + "\n")
        self.built()

        status, errors = checked(self.build)
        self.assertEqual(status, 1)
        for path, text, refusal in sources:
            with self.subTest(file=path, text=text):
                own = [e for e in errors if e.startswith(f"app/{path}:")]
                if refusal is None:
                    self.assertEqual(own, [])
                else:
                    self.assertTrue(any(refusal in e for e in own), "\n".join(own or errors))
        for refusal in LINK_REFUSALS:
            self.assertIn(refusal, errors)


if __name__ == "__main__":
    unittest.main()
