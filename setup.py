"""Builds the orvo package (``python3 -m pip install --no-build-isolation --no-index .``
at the repository's root): the extension module through the project's CMake
build (the metrics and session libraries it links are built with it), the
pure-Python package in python/ as it is. The version is the CMake project's."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


def project_version() -> str:
    """The VERSION of project() in the top CMakeLists.txt."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"^\s*project\s*\([^)]*?\bVERSION\s+([0-9][0-9.]*)", text, re.MULTILINE | re.IGNORECASE)
    if not match:
        raise RuntimeError(f"{ROOT / 'CMakeLists.txt'}: project() names no VERSION")
    return match.group(1)


class CMakeExtension(Extension):
    def __init__(self, name: str, source_dir: pathlib.Path):
        super().__init__(name, sources=[])
        self.source_dir = source_dir


class CMakeBuild(build_ext):
    """Configures the repository with only the extension on (no window, no
    tests, no benchmarks) and builds its target into the package."""

    def build_extension(self, ext: Extension) -> None:
        if not isinstance(ext, CMakeExtension):
            return super().build_extension(ext)
        output = pathlib.Path(self.get_ext_fullpath(ext.name)).resolve().parent
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        build.mkdir(parents=True, exist_ok=True)
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        configure = [
            "cmake", "-S", str(ext.source_dir), "-B", str(build), *generator,
            "-DCMAKE_BUILD_TYPE=Release",
            f"-DPython_EXECUTABLE={sys.executable}",
            f"-DORVO_PYTHON_OUTPUT_DIR={output}",
            "-DORVO_PYTHON=ON", "-DORVO_PYTHON_STAGE=OFF",
            "-DORVO_DESKTOP=OFF", "-DORVO_TESTS=OFF", "-DORVO_BENCH=OFF",
        ]
        # pybind11 of the build's own environment (an isolated build installs
        # it); without it CMake finds Debian's pybind11-dev by itself.
        try:
            import pybind11

            cmake_dir = pybind11.get_cmake_dir()
        except ImportError:
            cmake_dir = None
        if cmake_dir and os.path.isdir(cmake_dir):
            configure.append(f"-Dpybind11_DIR={cmake_dir}")
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        subprocess.run(["cmake", "--build", str(build), "--target", "_orvo", "-j", jobs], check=True)


setup(
    version=project_version(),
    packages=["orvo", "orvo.compat", "orvo.compat.trackeval", "orvo.compat.motmetrics"],
    package_dir={"": "python"},
    package_data={"orvo": ["py.typed", "*.pyi"]},
    ext_modules=[CMakeExtension("orvo._orvo", ROOT)],
    cmdclass={"build_ext": CMakeBuild},
    # Beside the project's own build folders, not in build/ (the C++ build's).
    options={"build": {"build_base": "build-python"}},
    zip_safe=False,
)
