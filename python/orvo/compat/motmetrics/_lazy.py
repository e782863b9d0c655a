"""Pandas objects made on first use.

Loading pandas takes longer than evaluating a whole benchmark, so the tables
that the MOTChallenge flow hands from call to call (loaded files, summaries)
stay in the compiled library until someone looks at them as pandas objects;
then they become one, and everything asked of them goes to it.
"""

from __future__ import annotations



class LazyFrame:
    """Stands for the pandas object that ``make`` returns; is one to isinstance."""

    __slots__ = ("_make", "_obj")

    def __init__(self, make: object):
        object.__setattr__(self, "_make", make)
        object.__setattr__(self, "_obj", None)

    def _frame(self) -> object:
        obj = object.__getattribute__(self, "_obj")
        if obj is None:
            obj = object.__getattribute__(self, "_make")()
            object.__setattr__(self, "_obj", obj)
        return obj

    @property
    def _materialized(self) -> bool:
        return object.__getattribute__(self, "_obj") is not None

    @property  # type: ignore[misc]
    def __class__(self):  # isinstance(x, pd.DataFrame) holds
        return type(self._frame())

    def __getattr__(self, name: str) -> object:
        return getattr(self._frame(), name)

    def __setattr__(self, name: str, value: object) -> None:
        setattr(self._frame(), name, value)

    def __delattr__(self, name: str) -> None:
        delattr(self._frame(), name)

    def __dir__(self):
        return dir(self._frame())

    def __reduce__(self):
        return (_identity, (self._frame(),))

    def __copy__(self):
        return self._frame().copy(deep=False)

    def __deepcopy__(self, memo):
        return self._frame().copy(deep=True)


def _identity(obj: object) -> object:
    return obj


def _forward(name: str):
    def method(self, *args, **kwargs):
        return getattr(self._frame(), name)(*args, **kwargs)

    method.__name__ = name
    return method


for _name in ("__getitem__", "__setitem__", "__delitem__", "__len__", "__iter__", "__contains__", "__repr__",
              "__str__", "__format__", "_repr_html_", "__bool__", "__array__", "__eq__", "__ne__", "__lt__",
              "__le__", "__gt__", "__ge__", "__add__", "__radd__", "__sub__", "__rsub__", "__mul__", "__rmul__",
              "__truediv__", "__rtruediv__", "__floordiv__", "__rfloordiv__", "__mod__", "__rmod__", "__pow__",
              "__rpow__", "__and__", "__rand__", "__or__", "__ror__", "__xor__", "__rxor__", "__neg__", "__pos__",
              "__abs__", "__invert__", "__iadd__", "__isub__", "__imul__", "__itruediv__", "__round__"):
    setattr(LazyFrame, _name, _forward(_name))
LazyFrame.__hash__ = None  # type: ignore[assignment]
