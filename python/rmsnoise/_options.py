"""Python keyword arguments as modhost's option words, checked for their types here; their
values are checked by modhost's own parser, which gives its wording to every refusal."""

import numbers
import os

from . import _module_path


def module_path():
    """The module that the engine loads: $RMSNOISE_MODULE, else the one beside this package."""
    return os.environ.get("RMSNOISE_MODULE") or _module_path.MODULE_PATH


def number(name, value):
    """The text of a real number, exactly (repr of a float reads back as the same double)."""
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a number, not {type(value).__name__}")
    return repr(float(value))


def integer(name, value):
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{name} must be a whole number, not {type(value).__name__}")
    return str(int(value))


def word(name, value):
    if not isinstance(value, str):
        raise TypeError(f"{name} must be a str, not {type(value).__name__}")
    return value


def channel(name, value):
    """A channel as modhost names it: a number from 1, or a label."""
    if isinstance(value, str):
        return value
    return integer(name, value)


def channel_list(name, value):
    """One channel or a sequence of them."""
    if isinstance(value, (str, numbers.Integral)) and not isinstance(value, bool):
        return [channel(name, value)]
    try:
        return [channel(name, v) for v in value]
    except TypeError:
        raise TypeError(f"{name} must be a channel (a number from 1 or a label) or a list of "
                        f"them, not {type(value).__name__}") from None


def settings_words(function, window, window_choice, mode, align, data, source_function,
                   output_kind, block_length):
    """The words of the function's settings; None leaves a setting at modhost's default."""
    words = [("module", module_path()), ("function", word("function", function))]
    if window_choice is not None:
        words.append(("window-choice", integer("window_choice", window_choice)))
    # A menu choice of a fixed length has no custom window to set.
    if window is not None and (window_choice is None or int(window_choice) >= 8):
        words.append(("window", number("window", window)))
    words.append(("mode", word("mode", mode)))
    if align is not None:
        words.append(("align", word("align", align)))
    words.append(("data", word("data", data)))
    if source_function is not None:
        words.append(("source-function", word("source_function", source_function)))
    if output_kind is not None:
        words.append(("output-kind", word("output", output_kind)))
    words.append(("block-length", integer("block_length", block_length)))
    return words
