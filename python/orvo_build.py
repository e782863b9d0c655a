"""Builds the orvo package with setuptools: the extension module through the
project's CMake build (the metrics and session libraries it links are built
with it), the pure-Python package as it is. Used by setup.py at the
repository's root and in python/."""

import os
import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext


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
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        subprocess.run(["cmake", "--build", str(build), "--target", "_orvo", "-j", jobs], check=True)


def setup_orvo(root: pathlib.Path, package_dir: str) -> None:
    """root: the repository (its CMakeLists.txt); package_dir: the folder
    that holds the package ``orvo``, relative to the calling setup.py."""
    setup(
        packages=["orvo", "orvo.compat", "orvo.compat.trackeval"],
        package_dir={"": package_dir},
        package_data={"orvo": ["py.typed", "*.pyi"]},
        ext_modules=[CMakeExtension("orvo._orvo", root)],
        cmdclass={"build_ext": CMakeBuild},
        # Beside the project's own build folders, not in build/ (the C++ build's).
        options={"build": {"build_base": "build-python"}},
        zip_safe=False,
    )
