"""The cooling-load estimate of a room, from Python: libbrisalven through ctypes.

    >>> import brisalven
    >>> sheet = brisalven.estimate({"doorWidth": "3", "sunArea.NE": "10", "shadingChoice.NE": "1"})
    >>> sheet["totalBtuPerHour"], sheet["tonnage"]
    (1500, 0.125)

Every function returns what ``brisalven --output=json`` writes, read by :mod:`json`; the raw
text, byte for byte the command's, is there too (:func:`estimate_json`, :func:`records`).
"""

import ctypes
import ctypes.util
import json
import os

__all__ = ["BrisalvenError", "estimate", "estimate_json", "rooms", "records"]

# The codes of brisalven.h.
OK = 0
STOPPED = 9
NO_MEMORY = 10

CSV, JSON, WORKSHEET = 0, 1, 2
_FORMATS = {"csv": CSV, "json": JSON, "worksheet": WORKSHEET}


class BrisalvenError(Exception):
    """A call that the library refused: ``code`` is the brisalven_code, ``message`` says why."""

    def __init__(self, code, message):
        super().__init__(message)
        self.code = code
        self.message = message


class _Answer(ctypes.Structure):
    _fields_ = [("key", ctypes.c_char_p), ("key_length", ctypes.c_size_t),
                ("text", ctypes.c_char_p), ("text_length", ctypes.c_size_t)]


_RECORD = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(ctypes.c_char),
                           ctypes.c_size_t)


def _load():
    """The library: BRISALVEN_LIBRARY when set, else the installed libbrisalven.so.1."""
    path = os.environ.get("BRISALVEN_LIBRARY") or ctypes.util.find_library("brisalven")
    lib = ctypes.CDLL(path or "libbrisalven.so.1")
    result = ctypes.c_void_p
    lib.brisalven_code_text.argtypes = [ctypes.c_int]
    lib.brisalven_code_text.restype = ctypes.c_char_p
    lib.brisalven_estimate.argtypes = [ctypes.POINTER(_Answer), ctypes.c_size_t,
                                       ctypes.POINTER(result)]
    lib.brisalven_estimate_lines.argtypes = [ctypes.c_char_p, ctypes.c_size_t,
                                             ctypes.POINTER(result)]
    lib.brisalven_rooms.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p,
                                    ctypes.c_int, _RECORD, ctypes.c_void_p,
                                    ctypes.POINTER(result)]
    for name in ("brisalven_estimate", "brisalven_estimate_lines", "brisalven_rooms"):
        getattr(lib, name).restype = ctypes.c_int
    lib.brisalven_result_json.argtypes = [result, ctypes.POINTER(ctypes.c_size_t)]
    lib.brisalven_result_json.restype = ctypes.POINTER(ctypes.c_char)
    lib.brisalven_result_status.argtypes = [result]
    lib.brisalven_result_status.restype = ctypes.c_int
    lib.brisalven_result_message.argtypes = [result]
    lib.brisalven_result_message.restype = ctypes.c_char_p
    lib.brisalven_result_free.argtypes = [result]
    lib.brisalven_result_free.restype = None
    return lib


_lib = _load()


def _taken(code, result):
    """The JSON text of a result (None for none), after raising its error; frees it."""
    try:
        if code != OK:
            if result:
                message = _lib.brisalven_result_message(result).decode()
            else:
                message = _lib.brisalven_code_text(code).decode()
            if code == NO_MEMORY:
                raise MemoryError(message)
            raise BrisalvenError(code, message)
        length = ctypes.c_size_t()
        text = _lib.brisalven_result_json(result, ctypes.byref(length))
        return ctypes.string_at(text, length.value) if text else None
    finally:
        _lib.brisalven_result_free(result)


def _utf8(text):
    return text.encode("utf-8", "surrogateescape") if isinstance(text, str) else bytes(text)


def estimate_json(answers):
    """The worksheet of one room as JSON text (bytes), as ``brisalven --output=json`` writes it.

    ``answers`` is a dict of answers by key, as the columns of a file of rooms name them
    (``{"doorWidth": "3", "sunArea.NE": 10}``; a key not given is Enter alone), or a list of
    the lines a pipe would type, one an answer, in the order asked. Raises BrisalvenError for
    an unknown key or an answer the number entry would ask again for.
    """
    result = ctypes.c_void_p()
    if isinstance(answers, dict):
        pairs = [(_utf8(key), _utf8(value if isinstance(value, (str, bytes)) else str(value)))
                 for key, value in answers.items()]
        given = (_Answer * len(pairs))(*[_Answer(k, len(k), v, len(v)) for k, v in pairs])
        code = _lib.brisalven_estimate(given, len(pairs), ctypes.byref(result))
    else:
        lines = b"".join(_utf8(line) + b"\n" for line in answers)
        code = _lib.brisalven_estimate_lines(lines, len(lines), ctypes.byref(result))
    return _taken(code, result)


def estimate(answers):
    """The worksheet of one room as a dict; see :func:`estimate_json` for ``answers``.

    A run that ends in an error such as Overflow, or whose lines end before the last answer
    (a break), is a worksheet too: its ``end`` tells how it ended.
    """
    return json.loads(estimate_json(answers))


def _rooms_text(path_or_text):
    """The bytes of the rooms and the name the messages give them."""
    if isinstance(path_or_text, (str, os.PathLike)) and not (
            isinstance(path_or_text, str) and "\n" in path_or_text):
        with open(path_or_text, "rb") as file:
            return file.read(), os.fsencode(path_or_text)
    return _utf8(path_or_text), None


def records(path_or_text, output="json"):
    """The records of a batch of rooms, each as bytes, as ``brisalven --rooms`` writes them.

    ``path_or_text`` is a CSV file's path, or the CSV text itself (a str holding a line end,
    or bytes); ``output`` is "json", "csv" or "worksheet". Returns the list of records (for
    CSV the header line first) and the batch's status: 0 when every room was computed, 1
    when some failed. Raises BrisalvenError when the header does not name the answers.
    """
    text, name = _rooms_text(path_or_text)
    made = []

    def take(_context, record, length):
        made.append(ctypes.string_at(record, length))
        return 0

    callback = _RECORD(take)
    result = ctypes.c_void_p()
    code = _lib.brisalven_rooms(text, len(text), name, _FORMATS[output], callback, None,
                                ctypes.byref(result))
    status = _lib.brisalven_result_status(result) if code == OK else None
    _taken(code, result)
    return made, status


def rooms(path_or_text):
    """Each room of a batch as a dict, then the house: the JSON records of ``--rooms``.

    See :func:`records` for ``path_or_text``. Each room's dict holds its name, line, status
    ("done" or "error"), message and worksheet; the last is the house's total.
    """
    made, _status = records(path_or_text, "json")
    for record in made:
        yield json.loads(record)
