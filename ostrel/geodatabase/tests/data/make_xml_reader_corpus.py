#!/usr/bin/env python3
"""Writes xml_reader_corpus.txt: random documents inside the definition
reader's subset (elements, attributes in either quote, the five named
entities, comments and processing instructions between elements, UTF-8
text; no CDATA, no document type, no character references, no carriage
returns) with what Python's xml.sax (expat) reads from each: every
element in document order with its depth, its attributes and, for an
element without child elements, its decoded text.

Run: python3 make_xml_reader_corpus.py > xml_reader_corpus.txt

Lines: "D <hex document>" starts a document; "E <depth> <hex name> <hex
text>" is one element (text "-" for an element with child elements, "="
for empty text); "A <name> <hex value>" (value "=" when empty) is one
attribute of the element before it."""
import io
import random
import xml.sax

rng = random.Random(20261227)
NAMES = ["a", "b", "Field", "typens:Names", "x-y", "_u", "DEWorkspace", "Name", "n1.2", "\u00e9l"]
TEXTS = ["", "plain", " 42 ", "a<b&\"c\"", "it's", "\u00e9t\u00e9 \u65e5\u672c", "1 > 0",
         "tab\there", "line\nbreak", "&amp; twice", "  "]
ESCAPE = {"<": "&lt;", ">": "&gt;", "&": "&amp;", "'": "&apos;", '"': "&quot;"}


def escape(text, keep=""):
    return "".join(c if c in keep else ESCAPE.get(c, c) for c in text)


def attribute_value():
    # Attribute values: no whitespace but blanks (expat normalises the rest),
    # never a raw "<" or ">" (the reader does not look at quotes).
    return rng.choice(["", "v", "typens:ArrayOfDomain", "true", "a&b", "say \"hi\"", "it's",
                       "\u00e9", "x y"])


def element(depth):
    name = rng.choice(NAMES)
    attrs = {}
    for _ in range(rng.randint(0, 3)):
        attrs[rng.choice(["xsi:type", "xsi:nil", "k", "xmlns:typens", "n"])] = attribute_value()
    parts = ["<" + name]
    for key, value in attrs.items():
        if rng.random() < 0.5:
            parts.append(' %s="%s"' % (key, escape(value, "'")))
        else:
            parts.append(" %s%s=%s'%s'" % (key, rng.choice(["", " "]), rng.choice(["", " "]),
                                           escape(value, '"')))
    if rng.random() < 0.3:
        parts.append(rng.choice(["", " "]))
    kind = rng.random()
    if kind < 0.2:
        parts.append("/>" if rng.random() < 0.5 else " />")
        return "".join(parts)
    parts.append(">")
    if kind < 0.55 or depth >= 4:
        parts.append(escape(rng.choice(TEXTS), rng.choice(["", "'\"", ">"])))
    else:
        for _ in range(rng.randint(1, 4)):
            filler = rng.random()
            if filler < 0.2:
                parts.append("<!-- a comment - with -->")
            elif filler < 0.3:
                parts.append("<?pi some data?>")
            elif filler < 0.5:
                parts.append(rng.choice([" ", "\n  ", "text between "]))
            parts.append(element(depth + 1))
    end_space = rng.choice(["", "", " "])
    parts.append("</%s%s>" % (name, end_space))
    return "".join(parts)


class Recorder(xml.sax.handler.ContentHandler):
    def __init__(self):
        super().__init__()
        self.rows = []
        self.stack = []

    def startElement(self, name, attrs):
        if self.stack:
            self.stack[-1]["children"] = True
        row = {"depth": len(self.stack), "name": name, "attrs": dict(attrs.items()),
               "text": [], "children": False}
        self.rows.append(row)
        self.stack.append(row)

    def characters(self, content):
        self.stack[-1]["text"].append(content)

    def endElement(self, name):
        self.stack.pop()


def main():
    out = []
    for _ in range(300):
        prolog = rng.choice(["", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "\ufeff", "  \n"])
        document = prolog + element(0) + rng.choice(["", "\n"])
        recorder = Recorder()
        parser = xml.sax.make_parser()
        parser.setFeature(xml.sax.handler.feature_namespaces, False)
        parser.setContentHandler(recorder)
        parser.parse(io.BytesIO(document.encode("utf-8")))
        out.append("D " + document.encode("utf-8").hex())
        for row in recorder.rows:
            text = "-" if row["children"] else "".join(row["text"]).encode("utf-8").hex()
            out.append("E %d %s %s" % (row["depth"], row["name"].encode("utf-8").hex(), text or "="))
            for key, value in row["attrs"].items():
                out.append("A %s %s" % (key, value.encode("utf-8").hex() or "="))
    print("\n".join(out))


main()
