# Writes text_symbol.expected.jsonl: the text a new text symbol writes, then
# the one with angle 123.456, offsets 1.2345 and -0.5, a named font and a
# text; compact, in the services' member order, angle and offsets with
# '%.3g', sizes in full. Python's json module: python3 text_symbol.py
import json
from collections import OrderedDict

compact = dict(separators=(",", ":"))


def symbol(angle, xoff, yoff, font, text=None, valign="middle", halign="center", rtl=False):
    d = OrderedDict([("type", "wexoTS"), ("color", [0, 0, 0, 255]), ("backgroundColor", [0, 0, 0, 0]),
                     ("borderLineSize", 0), ("borderLineColor", [255, 255, 255, 255]),
                     ("verticalAlignment", valign), ("horizontalAlignment", halign), ("rightToLeft", rtl),
                     ("angle", float("%.3g" % angle)), ("xoffset", float("%.3g" % xoff)),
                     ("yoffset", float("%.3g" % yoff)), ("font", font)])
    if text:
        d["text"] = text
    out = json.dumps(d, **compact)
    # Whole numbers are written without a fraction.
    return out.replace(".0,", ",").replace(".0}", "}")


lines = [
    symbol(0, 0, 0, OrderedDict([("size", 15), ("style", "normal"), ("weight", "normal"), ("decoration", "none")])),
    symbol(123.456, 1.2345, -0.5,
           OrderedDict([("family", "DejaVu Sans"), ("size", 10.5), ("style", "italic"), ("weight", "bold"),
                        ("decoration", "underline")]), "Main St", "baseline", "justify", True),
]
open("text_symbol.expected.jsonl", "w").write("\n".join(lines) + "\n")
