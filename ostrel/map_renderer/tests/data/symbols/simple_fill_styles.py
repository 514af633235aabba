# Writes simple_fill_styles.jsonl (service-shaped fill symbols, one per line,
# one per style) and simple_fill_styles.expected.jsonl (the text written back:
# members in the services' order, compact, widths with '%.3g'), using
# Python's json module: python3 simple_fill_styles.py
import json

styles = ["BackwardDiagonal", "Cross", "DiagonalCross", "ForwardDiagonal", "Horizontal", "Null", "Solid", "Vertical"]
lines = ["DashDot", "Solid", "Dot", "Null", "Dash", "DashDotDot", "Solid", "Solid"]
widths = [0.4, 1, 1.5, 0.75, 2.25, 1.33333, 12.345, 0]
compact = dict(separators=(",", ":"))
inp, exp = [], []
for i, s in enumerate(styles):
    d = {"type": "wexoSFS", "style": "wexoSFS" + s, "color": [i * 30, 255 - i * 20, (i * 77) % 256, 64 + i * 25],
         "outline": {"type": "wexoSLS", "style": "wexoSLS" + lines[i], "color": [110, 110, 110, 255], "width": widths[i]}}
    if i == 7:
        d["outline"] = None  # null members are passed over
    if i == 5:  # "type" last, and an unknown member with children
        d = {"color": d["color"], "outline": d["outline"], "style": d["style"], "type": "wexoSFS",
             "extra": {"a": [1, {"b": 2}]}}
    inp.append(json.dumps(d))
    out = '{"type":"wexoSFS","style":%s,"color":%s' % (json.dumps(d["style"]), json.dumps(d["color"], **compact))
    if d["outline"]:
        o = d["outline"]
        out += ',"outline":{"type":"wexoSLS","style":%s,"color":%s,"width":%s}' % (
            json.dumps(o["style"]), json.dumps(o["color"], **compact), "%.3g" % o["width"])
    out += "}"
    assert list(json.loads(out).keys())[:3] == ["type", "style", "color"]
    exp.append(out)
open("simple_fill_styles.jsonl", "w").write("\n".join(inp) + "\n")
open("simple_fill_styles.expected.jsonl", "w").write("\n".join(exp) + "\n")
