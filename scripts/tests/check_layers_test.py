#!/usr/bin/python3
"""The layer check over a small application tree built with CMake and ninja, each source compiled
alone, in unity batches of mixed folders and in batches grouped by folder as app/ is: the tree
alone passes; then each case adds one file with one include (a few an include directory or a
symbolic link), the tree is built again, and each file is refused or accepted. Each route to an
upward link, or to a link of the converter's worker into the application, is added to a tree of
its own, configured with batches on and off, and refused. A target outside app/ whose moc files
are not made yet is passed over unless a header it gives AUTOMOC is of app/."""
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
include({repo}/cmake/link_probes.cmake)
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
add_executable(app_model_tests main.cpp)
target_link_libraries(app_model_tests PRIVATE app_usecases)
file(GLOB_RECURSE rest CONFIGURE_DEPENDS app/*.cpp app/*.cc app/*.cxx app/*.c)
if(placed)
  list(REMOVE_ITEM rest ${{placed}})
endif()
add_library(fixture_rest OBJECT stub.cpp ${{rest}})
target_include_directories(fixture_rest PRIVATE app)
if(FIXTURE_GROUPS)
  include({repo}/cmake/unity_groups.cmake)
  zt_unity_group_by_folder(${{CMAKE_SOURCE_DIR}}/app app_base app_drivers app_gateways app_usecases app_ui app_start
    fixture_rest)
endif()
"""
# Sources compiled alone, in batches of whatever folders, in batches of one folder.
TREES = {
    "alone": ["-DCMAKE_UNITY_BUILD=OFF"],
    "batches": ["-DCMAKE_UNITY_BUILD=ON"],
    "folder batches": ["-DCMAKE_UNITY_BUILD=ON", "-DFIXTURE_GROUPS=ON"],
}

# The file added, its text, and what the refusal says (None: accepted). A header is compiled
# through a source beside it, which is the file the check names.
DIRECTION = "against the layers' direction"
WORKER = "the worker's side, which the application does not carry"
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
# An include directory that reaches the UI, for the case that includes through it.
INCLUDE_DIRECTORY = "target_include_directories(app_drivers PRIVATE app/UI)"
# Each route that puts a library or objects of a higher layer on a lower target's link line,
# and the start of its refusal.
LINK_ROUTES = [
    ("target_link_libraries(app_drivers PUBLIC app_ui)", "app_drivers links app_ui", DIRECTION),
    ("target_link_libraries(app_portable_base PRIVATE $<BUILD_INTERFACE:app_base>)", "app_portable_base links app_base",
     "a portable library links only portable ones"),
    ("add_library(zt::start ALIAS app_start)\ntarget_link_libraries(app_model_tests PRIVATE zt::start)",
     "app_model_tests links app_start", DIRECTION),
    ("target_sources(app_model_tests PRIVATE $<TARGET_OBJECTS:app_ui>)", "app_model_tests links objects of app_ui",
     DIRECTION),
    ("target_link_libraries(app_model_tests PRIVATE app_$<1:ui>)", "app_model_tests links app_ui", DIRECTION),
    ("set_property(TARGET app_usecases APPEND PROPERTY INTERFACE_LINK_LIBRARIES_DIRECT app_ui)",
     "app_usecases links app_ui", DIRECTION),
    ("add_library(wrapper INTERFACE IMPORTED)\nset_property(TARGET wrapper PROPERTY INTERFACE_LINK_LIBRARIES app_ui)\n"
     "target_link_libraries(app_gateways PUBLIC wrapper)", "app_gateways links app_ui", DIRECTION),
    ("target_link_options(app_model_tests PRIVATE $<TARGET_FILE:app_ui>)", "app_model_tests links app_ui", DIRECTION),
    ("target_link_options(app_portable_drivers INTERFACE -Wl,--whole-archive,$<TARGET_FILE:app_drivers>,--no-whole-archive)",
     "app_portable_drivers links app_drivers", "a portable library links only portable ones"),
    ("target_link_libraries(app_model_tests PRIVATE -L${CMAKE_BINARY_DIR} -lapp_ui)", "app_model_tests links app_ui",
     DIRECTION),
    ("cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL target_link_libraries app_drivers PUBLIC app_ui)",
     "app_drivers links app_ui", DIRECTION),
    # The converter's worker: its side, its system call filter, its XML parser and its script
    # engine, in any of the application's libraries or the application itself; its tests may link
    # them.
    ("add_library(twx_conv_child STATIC stub.cpp)\ntarget_link_libraries(app_gateways PUBLIC twx_conv_child)",
     "app_gateways links twx_conv_child", WORKER),
    ("target_link_libraries(app_ui PRIVATE -lseccomp)", "app_ui links seccomp", WORKER),
    ("add_library(app SHARED stub.cpp)\ntarget_link_libraries(app PRIVATE app_start /usr/lib/libQt6Qml.so.6)",
     "app links Qt6Qml", WORKER),
    ("add_library(twx_conv_common STATIC stub.cpp)\n"
     "target_link_libraries(twx_conv_common PUBLIC /usr/lib/libpugixml.so.1)\n"
     "target_link_libraries(app_drivers PUBLIC twx_conv_common)", "app_drivers links pugixml", WORKER),
    ("add_library(twx_conv_converter STATIC stub.cpp)\n"
     "target_link_libraries(app_model_tests PRIVATE twx_conv_converter /usr/lib/libQt6Qml.so.6)", None, None),
]
# fmt: on
HEADERS = (".h", ".hh", ".hxx", ".ipp", ".tcc")
# A target outside app/ with a header to make a moc file of, which the layers' targets do not need.
MOC_TARGET = """find_package(Qt6 REQUIRED COMPONENTS Core)
add_library(outside_moc STATIC outside/outside.cpp {header})
set_target_properties(outside_moc PROPERTIES AUTOMOC ON)
target_link_libraries(outside_moc PRIVATE Qt6::Core)
"""
QOBJECT = "#pragma once\n#include <QObject>\nclass Made : public QObject {\n    Q_OBJECT\n};\n"


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def checked(build):
    errors = io.StringIO()
    with contextlib.redirect_stderr(errors):
        status = check_layers.main(build)
    return status, errors.getvalue().splitlines()


def configure(source, build, options):
    return subprocess.run(["cmake", "-S", source, "-B", build, "-G", "Ninja", *options], capture_output=True, text=True)


class CheckLayersTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not shutil.which("ninja"):
            raise unittest.SkipTest("no ninja")
        cls.root = tempfile.mkdtemp(prefix="check_layers_")
        cls.app = os.path.join(cls.root, "app")
        write(os.path.join(cls.root, "CMakeLists.txt"), CMAKE.format(repo=REPO))
        write(os.path.join(cls.root, "stub.cpp"), "int stub();\n")
        write(os.path.join(cls.root, "main.cpp"), "int main() { return 0; }\n")
        # Each header's text its own: GCC takes two '#pragma once' files of the same text and
        # time for one, and opens the second not at all.
        for path in TREE:
            write(os.path.join(cls.app, path), f"#pragma once\n// {path}\n")
        cls.builds = {tree: os.path.join(cls.root, "build", tree.replace(" ", "_")) for tree in TREES}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def built(self, build):
        result = subprocess.run(["ninja", "-C", build], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_the_tree_alone_passes_then_each_case_is_ranked_alone_and_in_batches(self):
        # One test: the second build of each tree needs the first's.
        for tree, options in TREES.items():
            configured = configure(self.root, self.builds[tree], options)
            self.assertEqual(configured.returncode, 0, configured.stderr)
            self.built(self.builds[tree])
            self.assertEqual(checked(self.builds[tree]), (0, []), tree)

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
            cmake.write(INCLUDE_DIRECTORY + "\n")

        for tree in TREES:
            self.built(self.builds[tree])
            status, errors = checked(self.builds[tree])
            self.assertEqual(status, 1, tree)
            for path, text, refusal in sources:
                with self.subTest(tree=tree, file=path, text=text):
                    own = [e for e in errors if e.startswith(f"app/{path}:")]
                    if refusal is None:
                        self.assertEqual(own, [])
                    else:
                        self.assertTrue(any(refusal in e for e in own), "\n".join(own or errors))

    def test_each_route_to_an_upward_link_is_refused_on_what_the_linker_is_given(self):
        # Only the link statements are read: each tree is configured, not built.
        for number, (route, link, why) in enumerate([("", None, None)] + LINK_ROUTES):
            source = os.path.join(self.root, "links", str(number))
            write(os.path.join(source, "CMakeLists.txt"), CMAKE.format(repo=REPO) + route + "\n")
            os.makedirs(os.path.join(source, "app"), exist_ok=True)
            for name in ("stub.cpp", "main.cpp"):
                shutil.copy(os.path.join(self.root, name), source)
            for tree, options in TREES.items():
                with self.subTest(route=route, tree=tree):
                    build = os.path.join(source, "build", tree.replace(" ", "_"))
                    configured = configure(source, build, options)
                    self.assertEqual(configured.returncode, 0, configured.stderr)
                    errors = set()
                    check_layers.check_links(build, check_layers.Build(build, ""), errors)
                    if link is None:
                        self.assertEqual(errors, set())
                    else:
                        self.assertTrue(any(e.startswith(f"{link} (") and e.endswith(why) for e in errors),
                                        "\n".join(sorted(errors)))

    def test_an_unbuilt_target_elsewhere_is_passed_over_only_when_no_header_it_gives_moc_is_of_app(self):
        # Only the layers' targets built, as app_layers builds them: the moc files of the target
        # outside app/ are not made, so what it holds is told by the headers it gives AUTOMOC.
        for header, refused in (("outside/outside.h", False), ("app/UI/View/made.h", True)):
            with self.subTest(header=header):
                source = os.path.join(self.root, "moc", header.split("/")[0])
                write(os.path.join(source, "CMakeLists.txt"), CMAKE.format(repo=REPO) + MOC_TARGET.format(header=header))
                for name in ("stub.cpp", "main.cpp"):
                    shutil.copy(os.path.join(self.root, name), source)
                write(os.path.join(source, "app/Entity/entity.h"), "#pragma once\n")
                write(os.path.join(source, "app/Entity/entity.cpp"), '#include "entity.h"\n')
                write(os.path.join(source, "outside/outside.cpp"), "int outside() { return 0; }\n")
                write(os.path.join(source, header), QOBJECT)
                build = os.path.join(source, "build")
                configured = configure(source, build, TREES["folder batches"])
                self.assertEqual(configured.returncode, 0, configured.stderr)

                layers = subprocess.run(["ninja", "-C", build, "app_start", "app_model_tests", "fixture_rest"],
                                        capture_output=True, text=True)
                self.assertEqual(layers.returncode, 0, layers.stdout + layers.stderr)
                status, errors = checked(build)
                if refused:
                    self.assertEqual((status, len(errors)), (1, 1), "\n".join(errors))
                    self.assertTrue(errors[0].startswith("CMakeFiles/outside_moc.dir/") and "cannot be told" in errors[0],
                                    errors[0])
                else:
                    self.assertEqual((status, errors), (0, []))

                # Built whole, either passes: the header of app/ is ranked as the moc's source.
                self.built(build)
                self.assertEqual(checked(build), (0, []))


if __name__ == "__main__":
    unittest.main()
